// SPDX-License-Identifier: MIT
// The one way the engine and the game read a whole file. The file is opened
// without blocking (a FIFO in a file's place cannot freeze the game), read
// only when it is a regular file, and refused above a size bound, so a link
// to /dev/zero or a huge file costs no memory. The bounds of every kind of
// file the game reads are stated here, together.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zv {

// Settings, notifications, achievements, templates and data assets: a few kB.
inline constexpr size_t MAX_SETTINGS_FILE_BYTES = size_t{4} << 20;
// The save (PlayerPrefs.json): a record, caches of service answers.
inline constexpr size_t MAX_SAVE_FILE_BYTES = size_t{16} << 20;
// A stage file: at most 256 objects of about a hundred bytes each.
inline constexpr size_t MAX_STAGE_FILE_BYTES = size_t{4} << 20;
// Pictures, sounds, models and fonts.
inline constexpr size_t MAX_ASSET_FILE_BYTES = size_t{128} << 20;

enum class FileReadResult {
    READ,     // `bytes` holds the whole file
    ABSENT,   // there is no file of that name
    REFUSED,  // there is something, but not a readable regular file within the bound; `error` says why
};

// Reads all of `path` into `bytes`. `error` is a phrase to follow the file's
// name: "is a folder, not a file", "is 5000000 bytes, more than the 4194304
// allowed", "cannot be opened (Permission denied)".
FileReadResult ReadWholeFile(const std::string& path, size_t maxBytes, std::string& bytes,
                             std::string& error);
FileReadResult ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes,
                             std::string& error);

}  // namespace zv
