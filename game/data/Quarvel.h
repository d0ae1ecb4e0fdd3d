// SPDX-License-Identifier: MIT
// The game's logger. Information and warning lines are written only while
// isDebugBuild is true (release builds switch it off once the services have
// started); errors are always written. The text is exactly the object's
// text form. Callable from any thread: the advertising SDK logs from its own.
#pragma once

#include <atomic>
#include <sstream>
#include <string>
#include <type_traits>

#include "engine/core/Log.h"

namespace game {

class Quarvel {
public:
    // Starts true so that everything is logged from the very first moment.
    static inline std::atomic<bool> isDebugBuild{true};

    template <class T>
    static void Log(const T& obj) {
        if (isDebugBuild.load(std::memory_order_relaxed))
            zv::Log::Write(zv::LogLevel::INFO, Text(obj));
    }
    template <class T>
    static void LogWarning(const T& obj) {
        if (isDebugBuild.load(std::memory_order_relaxed))
            zv::Log::Write(zv::LogLevel::WARNING, Text(obj));
    }
    template <class T>
    static void LogError(const T& obj) {
        zv::Log::Write(zv::LogLevel::ERROR, Text(obj));
    }

    template <class T>
    static std::string Text(const T& obj) {
        if constexpr (std::is_convertible_v<const T&, std::string>) {
            return std::string(obj);
        } else {
            std::ostringstream out;
            out << obj;
            return out.str();
        }
    }
};

}  // namespace game
