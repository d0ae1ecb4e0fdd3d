// Facts about the build the program was compiled as. A development build is
// one compiled without NDEBUG (the debug, asan and tsan presets); release
// builds use it to keep information and warning lines out of the log.
#pragma once

namespace zv {

struct BuildInfo {
#ifdef NDEBUG
    static constexpr bool isDevelopmentBuild = false;
#else
    static constexpr bool isDevelopmentBuild = true;
#endif
};

}  // namespace zv
