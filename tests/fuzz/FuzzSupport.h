// SPDX-License-Identifier: MIT
// Shared by the fuzz targets: a quiet log and a private folder per process.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/Log.h"

namespace zvfuzz {

// Refusals are the point of most inputs; printing each one would cost more
// than reading it. A level above ERROR keeps the console silent (sinks still
// see every line).
inline void QuietLog() {
    zv::Log::SetConsoleLevel(static_cast<zv::LogLevel>(static_cast<int>(zv::LogLevel::ERROR) + 1));
}

// A folder of this process's own, removed at exit.
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("zorvane-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Scratch(), ec);
        });
        return p;
    }();
    return folder;
}

inline void WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A copy of the real asset folder whose folders are links to the real ones,
// with room for files of the fuzzer's own (under Resources/Fuzz, Data/Map).
inline std::string AssetsView() {
    namespace fs = std::filesystem;
    fs::path view = Scratch() / "assets";
    if (!fs::exists(view)) {
        fs::path real = ZV_FUZZ_ASSETS;
        fs::create_directories(view / "Resources" / "Fuzz");
        fs::create_directories(view / "Data" / "Map" / "default");
        fs::create_directories(view / "Settings");
        for (auto& entry : fs::directory_iterator(real / "Resources"))
            fs::create_directory_symlink(entry.path(), view / "Resources" / entry.path().filename());
        for (auto& entry : fs::directory_iterator(real / "Settings"))
            fs::copy_file(entry.path(), view / "Settings" / entry.path().filename());
    }
    return view.string();
}

// Aborts with a message: an invariant the reader promises was broken.
#define ZV_FUZZ_CHECK(cond)                                                                     \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

}  // namespace zvfuzz
