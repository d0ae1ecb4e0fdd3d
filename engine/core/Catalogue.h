// SPDX-License-Identifier: MIT
// The game's translations: a gettext catalogue (a .mo file compiled by
// msgfmt from po/<language>.po) for one language, looked up by the English
// text as the key. The language is the --lang switch, else the first of
// LANGUAGE (a colon-separated list), LC_ALL, LC_MESSAGES and LANG that is
// set, tried as written and then without its territory ("de_AT" then "de").
// Unlike gettext itself, LANGUAGE counts under the C locale too, so a player
// needs no installed system locale to pick the game's language. "C",
// "POSIX" and "en" mean the English texts. The catalogue is chosen once at
// start, before other threads run; lookups only read it.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zv {

class Catalogue {
public:
    using Environment = std::function<const char*(const char*)>;

    // Language names to try, most wanted first; empty for English.
    static std::vector<std::string> Languages(const std::string& option, const Environment& environment);
    // Reads a .mo file's messages; false with the reason on a missing or
    // malformed file.
    static bool ReadMo(const std::string& file, std::unordered_map<std::string, std::string>& messages,
                       std::string& error);
    // Uses <folder>/<language>/LC_MESSAGES/zorvane.mo for the first language
    // that has one; English (the texts as written) when none does.
    static void Choose(const std::string& folder, const std::vector<std::string>& languages);
    // Every text of the chosen catalogue, translated (none for English).
    static std::vector<std::string> Texts();
    // The language in use ("" for English).
    static const std::string& Language();
    // The text in the chosen language, or the text itself when the
    // catalogue has none for it.
    static const std::string& Translate(const std::string& text);
};

// Translate, and Format for texts with numbers: each "{}" in the translated
// pattern takes the next argument ("Level {}").
// N_ marks a text for the catalogue where it is written down (a constant)
// and translated later, where it is shown.
constexpr const char* N_(const char* text) {
    return text;
}
inline std::string Tr(const std::string& text) {
    return Catalogue::Translate(text);
}
std::string Format(const std::string& pattern, const std::vector<std::string>& arguments);

}  // namespace zv
