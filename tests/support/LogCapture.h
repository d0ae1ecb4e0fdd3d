// SPDX-License-Identifier: MIT
// Records every log line while alive, for tests that check what was said.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace zvtest {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> Lines() const;
    std::vector<std::string> Errors() const;
    // True when some line contains the text.
    bool Contains(const std::string& text) const;
    int Count(const std::string& text) const;
    void Clear();

private:
    struct Line {
        zv::LogLevel level;
        std::string text;
    };
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    int sink_ = 0;
};

}  // namespace zvtest
