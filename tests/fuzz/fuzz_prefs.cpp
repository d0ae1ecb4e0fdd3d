// SPDX-License-Identifier: MIT
// The preference store's file: read, written back and read again unchanged.
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Paths.h"
#include "engine/platform/PlayerPrefs.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        zvfuzz::QuietLog();
        zv::Paths::SetUserDataFolder((zvfuzz::Scratch() / "user").string());
        return true;
    }();
    (void)ready;
    // A fresh folder for each input: copies set aside by the last one go.
    std::error_code ec;
    std::filesystem::remove_all(zvfuzz::Scratch() / "user", ec);
    zv::FilePlayerPrefsStorage storage;
    zvfuzz::WriteFile(storage.FilePath(), data, size);
    std::map<std::string, std::string> values;
    storage.Read(values);
    if (values.empty())
        return 0;
    ZV_FUZZ_CHECK(storage.Write(values));
    std::map<std::string, std::string> back;
    storage.Read(back);
    ZV_FUZZ_CHECK(back == values);
    return 0;
}
