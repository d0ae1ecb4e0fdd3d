// SPDX-License-Identifier: MIT
// Peak resident memory of the benchmark process, per case: getrusage's
// figure only ever grows over the whole run, so each case resets the
// kernel's high-water mark first and reads VmHWM after.
#pragma once

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace zvbench {

inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Peak resident memory since the last ResetPeakMemory(), in MB.
inline double PeakMemoryMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace zvbench
