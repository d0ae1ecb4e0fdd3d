// SPDX-License-Identifier: MIT
// The platform log: information, warning and error lines, safe to call from
// any thread. Sinks (a test's capture, a file) see every line in order.
#pragma once

#include <functional>
#include <sstream>
#include <string>

namespace zv {

enum class LogLevel { INFO, WARNING, ERROR };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    template <class... Args>
    static void Info(const Args&... args) {
        Write(LogLevel::INFO, Join(args...));
    }
    template <class... Args>
    static void Warning(const Args&... args) {
        Write(LogLevel::WARNING, Join(args...));
    }
    template <class... Args>
    static void Error(const Args&... args) {
        Write(LogLevel::ERROR, Join(args...));
    }

    static void Write(LogLevel level, const std::string& line);
    // Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Lines below this level are not printed to stderr (sinks still see them).
    static void SetConsoleLevel(LogLevel level);

    template <class... Args>
    static std::string Join(const Args&... args) {
        std::ostringstream out;
        (out << ... << args);
        return out.str();
    }
};

}  // namespace zv
