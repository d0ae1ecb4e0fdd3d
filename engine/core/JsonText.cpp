// SPDX-License-Identifier: MIT
#include "engine/core/JsonText.h"

namespace zv {

namespace {

std::string Position(const std::string& text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + " (byte " +
           std::to_string(byte + 1) + ")";
}

// The byte where nesting first goes deeper than MAX_JSON_DEPTH, or npos.
// Brackets inside strings do not count.
size_t TooDeepAt(const std::string& text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Steps over the escaped character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 64, the 65th bracket open at once is the one reported.
            if (++depth > MAX_JSON_DEPTH)
                return i;
        } else if (c == ']' || c == '}') {
            // Surplus closing brackets can take this below zero; such text is left for the parser
            // to reject.
            --depth;
        }
    }
    return std::string::npos;
}

}  // namespace

std::optional<nlohmann::json> ParseJsonText(const std::string& text, std::string& error) {
    size_t deep = TooDeepAt(text);
    if (deep != std::string::npos) {
        error = Position(text, deep) + ": nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
        return std::nullopt;
    }
    // nlohmann reports failures by exception only; none leaves this function.
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        auto colon = what.rfind(": ");
        // e.byte counts from 1 while Position counts from 0; a byte of 0 stays 0 so the
        // subtraction cannot wrap around.
        error = Position(text, e.byte == 0 ? 0 : e.byte - 1) + ": " +
                (colon == std::string::npos ? what : what.substr(colon + 2));
    } catch (const nlohmann::json::exception& e) {
        // A number beyond double range (out_of_range 406) and the like: no byte position.
        std::string what = e.what();
        auto bracket = what.find("] ");
        error = bracket == std::string::npos ? what : what.substr(bracket + 2);
    } catch (const std::exception& e) {
        error = std::string("cannot be parsed: ") + e.what();
    }
    return std::nullopt;
}

std::optional<nlohmann::json> ParseJsonFile(const std::string& path, std::string& error, size_t maxBytes,
                                            bool* absent) {
    // Cleared first, so it ends up true only for a missing file and not for a refused or
    // unparsable one.
    if (absent)
        *absent = false;
    std::string text;
    switch (ReadWholeFile(path, maxBytes, text, error)) {
        case FileReadResult::ABSENT:
            if (absent)
                *absent = true;
            error = "there is no such file";
            return std::nullopt;
        case FileReadResult::REFUSED:
            return std::nullopt;
        case FileReadResult::READ:
            break;
    }
    return ParseJsonText(text, error);
}

}  // namespace zv
