// SPDX-License-Identifier: MIT
#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace zv {

namespace {
// Writes log lines to stderr and hands them to the sinks in order of their ids. One mutex guards
// the sinks, the id counter and the console level, so lines from several threads reach them one at
// a time.
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
std::map<int, Log::Sink>& Sinks() {
    static std::map<int, Log::Sink> sinks;
    return sinks;
}
int nextSinkId = 1;
LogLevel consoleLevel = LogLevel::INFO;
const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::INFO:
            return "info";
        case LogLevel::WARNING:
            return "warning";
        case LogLevel::ERROR:
            return "error";
    }
    return "?";
}
}  // namespace

void Log::Write(LogLevel level, const std::string& line) {
    std::lock_guard lock(LogMutex());
    if (level >= consoleLevel) {
        std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
    }
    // Sinks run with the mutex held, so a sink must not call Log itself: one thread cannot lock a
    // std::mutex twice.
    for (auto& [id, sink] : Sinks())
        sink(level, line);
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    int id = nextSinkId++;
    Sinks()[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(LogMutex());
    Sinks().erase(id);
}

void Log::SetConsoleLevel(LogLevel level) {
    std::lock_guard lock(LogMutex());
    consoleLevel = level;
}

}  // namespace zv
