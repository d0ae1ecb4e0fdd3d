// SPDX-License-Identifier: MIT
// The one JSON reader of the engine and the game: every settings file, save,
// template, data asset and stage file is parsed here. It never throws: any
// failure (bad syntax, a number beyond double range, nesting deeper than
// MAX_JSON_DEPTH) comes back as an error text with its position.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/FileRead.h"

namespace zv {

// Deepest nesting of arrays and objects accepted. Our files need a handful of
// levels; deeper text is refused before anything walks it, so no recursive
// walk (a dump, a destructor, a template) can run out of stack.
inline constexpr int MAX_JSON_DEPTH = 64;

// The parsed document, or nullopt with `error` set to "line L, column C: why".
std::optional<nlohmann::json> ParseJsonText(const std::string& text, std::string& error);

// Reads a whole file (through ReadWholeFile: no pipes or devices, at most
// `maxBytes`) and parses it; nullopt with `error` set ("is a folder, not a
// file", "cannot be opened (why)", or the parse error) when that fails.
// When there is no such file, `*absent` (if given) is set and `error` says
// so. Callers name the file.
std::optional<nlohmann::json> ParseJsonFile(const std::string& path, std::string& error,
                                            size_t maxBytes = MAX_SETTINGS_FILE_BYTES,
                                            bool* absent = nullptr);

}  // namespace zv
