// SPDX-License-Identifier: MIT
// Facts about the build the program was compiled as. A development build is
// one compiled without NDEBUG (the debug, asan and tsan presets); release
// builds use it to keep information and warning lines out of the log.
// Test runs count as development runs whatever the preset (as a game played
// inside an editor does): their fixtures switch the run-time flag on.
#pragma once

#include <atomic>

namespace zv {

struct BuildInfo {
#ifdef NDEBUG
    static constexpr bool isDevelopmentBuild = false;
#else
    static constexpr bool isDevelopmentBuild = true;
#endif
    // The flag the game reads: the compiled one unless a run set its own.
    static bool developmentBuild() {
        return runFlag().load(std::memory_order_relaxed);
    }
    static void SetDevelopmentBuild(bool value) {
        runFlag().store(value, std::memory_order_relaxed);
    }

private:
    static std::atomic<bool>& runFlag() {
        static std::atomic<bool> flag{isDevelopmentBuild};
        return flag;
    }
};

}  // namespace zv
