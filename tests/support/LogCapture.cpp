// SPDX-License-Identifier: MIT
#include "tests/support/LogCapture.h"

namespace zvtest {

// Registers a log sink that appends to a list; the queries copy from or scan that list. One mutex
// guards it, so lines may arrive from other threads.
LogCapture::LogCapture() {
    sink_ = zv::Log::AddSink([this](zv::LogLevel level, const std::string& text) {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, text});
    });
}

// The sink holds a pointer to this object, so it is removed before the members go.
LogCapture::~LogCapture() {
    zv::Log::RemoveSink(sink_);
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& l : lines_)
        out.push_back(l.text);
    return out;
}

std::vector<std::string> LogCapture::Errors() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& l : lines_) {
        if (l.level == zv::LogLevel::ERROR)
            out.push_back(l.text);
    }
    return out;
}

bool LogCapture::Contains(const std::string& text) const {
    // Takes no lock here: Count locks the mutex, which is not recursive.
    return Count(text) > 0;
}

int LogCapture::Count(const std::string& text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    // Counts matching lines, not occurrences: a line holding the text twice adds one.
    for (auto& l : lines_)
        n += l.text.find(text) != std::string::npos ? 1 : 0;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace zvtest
