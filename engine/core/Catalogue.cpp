// SPDX-License-Identifier: MIT
#include "engine/core/Catalogue.h"

#include <cstring>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace zv {

namespace {
// Works out which languages to try, loads the first message file that reads well and answers
// lookups from it. Languages turns the option or the environment into an ordered list; Choose
// hands each name to ReadMo and keeps the first table that loads in the file-wide map, which
// Translate and Texts then read. Nothing locks that map, and a reference Translate returned from
// it does not survive the next Choose.
constexpr const char* DOMAIN = "zorvane";
std::unordered_map<std::string, std::string> messages;
std::string language;

// "de_DE.UTF-8@euro" gives "de_DE" and "de".
void AddCandidates(std::string name, std::vector<std::string>& out) {
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty())
        return;
    // Skips names already listed, so the first mention keeps its place: "de_AT:de_DE" gives de_AT,
    // de, de_DE.
    auto add = [&](const std::string& n) {
        for (const std::string& have : out) {
            if (have == n)
                return;
        }
        out.push_back(n);
    };
    add(name);
    if (size_t underscore = name.find('_'); underscore != std::string::npos && underscore > 0)
        add(name.substr(0, underscore));
}

// Gets the name before AddCandidates cuts its encoding, hence the forms with a dot or @. The
// separator keeps a longer language code that merely starts with "en" from matching.
bool English(const std::string& name) {
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 || name == "en" ||
           name.rfind("en_", 0) == 0 || name.rfind("en.", 0) == 0 || name.rfind("en@", 0) == 0;
}
}  // namespace

std::vector<std::string> Catalogue::Languages(const std::string& option, const Environment& environment) {
    std::vector<std::string> out;
    auto take = [&](const std::string& list) {
        size_t start = 0;
        // The start may equal the size after a trailing colon, as in "fr:"; the empty name read
        // then adds nothing.
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            std::string name = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // English stops the list: the texts as written come before any
            // later choice.
            if (English(name))
                return;
            AddCandidates(name, out);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    };
    // A given option replaces the environment entirely, even when it names English and the list
    // stays empty.
    if (!option.empty()) {
        take(option);
        return out;
    }
    // The first variable that is set and not empty decides alone: with LANGUAGE=en and LANG=de_DE
    // the list is empty and LANG is not looked at.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = environment ? environment(variable) : nullptr;
        if (value && *value) {
            take(value);
            return out;
        }
    }
    return out;
}

bool Catalogue::ReadMo(const std::string& file, std::unordered_map<std::string, std::string>& out,
                       std::string& error) {
    std::vector<unsigned char> bytes;
    FileReadResult result = ReadWholeFile(file, MAX_SETTINGS_FILE_BYTES, bytes, error);
    // ReadWholeFile sets no reason for an absent file. Choose compares against this exact phrase
    // to skip such a file without a warning, so both must change together.
    if (result == FileReadResult::ABSENT)
        error = "is missing";
    if (result != FileReadResult::READ)
        return false;
    // The fixed header is seven 32-bit words; with that much present, the reads at offsets 0 to 16
    // below need no check of their own.
    if (bytes.size() < 28) {
        error = "is too short for a message catalogue";
        return false;
    }
    auto word = [&](size_t at, bool swap) {
        uint32_t w = 0;
        std::memcpy(&w, bytes.data() + at, 4);
        return swap ? __builtin_bswap32(w) : w;
    };
    uint32_t magic = word(0, false);
    // The magic number with its bytes reversed means the file was written in the other byte order,
    // so every later word is swapped.
    bool swap = magic == 0xde120495u;
    if (magic != 0x950412deu && !swap) {
        error = "is not a message catalogue";
        return false;
    }
    // The upper half is the major revision; a differing minor one is accepted.
    if ((word(4, swap) >> 16) != 0) {
        error = "has an unknown catalogue revision";
        return false;
    }
    // Held in 64 bits so that the sums in the bounds checks cannot wrap. Each table row is a
    // length and an offset, 8 bytes: 3 messages with a table at 28 need the file to reach byte 52.
    uint64_t count = word(8, swap);
    uint64_t originals = word(12, swap);
    uint64_t translations = word(16, swap);
    if (originals + count * 8 > bytes.size() || translations + count * 8 > bytes.size()) {
        error = "has a message table past its end";
        return false;
    }
    // Filled apart from `out`, which stays untouched if a later message turns out malformed.
    std::unordered_map<std::string, std::string> read;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t keyLength = word(static_cast<size_t>(originals + i * 8), swap);
        uint64_t keyAt = word(static_cast<size_t>(originals + i * 8 + 4), swap);
        uint64_t valueLength = word(static_cast<size_t>(translations + i * 8), swap);
        uint64_t valueAt = word(static_cast<size_t>(translations + i * 8 + 4), swap);
        if (keyAt + keyLength > bytes.size() || valueAt + valueLength > bytes.size()) {
            error = "has a message past its end";
            return false;
        }
        std::string key(reinterpret_cast<const char*>(bytes.data() + keyAt), keyLength);
        std::string value(reinterpret_cast<const char*>(bytes.data() + valueAt), valueLength);
        // The empty key holds the header; plural forms keep their first.
        if (key.empty())
            continue;
        key = key.substr(0, key.find('\0'));
        value = value.substr(0, value.find('\0'));
        // An entry without a translation is left out, so Translate falls back to the text itself
        // rather than returning an empty one.
        if (!value.empty())
            read[key] = value;
    }
    out = std::move(read);
    return true;
}

void Catalogue::Choose(const std::string& folder, const std::vector<std::string>& languages) {
    // Cleared first, so when no language loads the texts stay as written.
    messages.clear();
    language.clear();
    for (const std::string& name : languages) {
        std::string file = folder + "/" + name + "/LC_MESSAGES/" + DOMAIN + ".mo";
        std::string error;
        std::unordered_map<std::string, std::string> read;
        if (ReadMo(file, read, error)) {
            messages = std::move(read);
            language = name;
            Log::Info("Catalogue: ", name, " (", messages.size(), " texts)");
            return;
        }
        if (error != "is missing")
            Log::Warning("Catalogue: ", file, " ", error, "; skipped");
    }
    if (!languages.empty())
        Log::Info("Catalogue: no translation for ", languages.front(), "; the texts stay in English");
}

std::vector<std::string> Catalogue::Texts() {
    std::vector<std::string> out;
    out.reserve(messages.size());
    for (const auto& [key, value] : messages)
        out.push_back(value);
    return out;
}

const std::string& Catalogue::Language() {
    return language;
}

// The result may be the argument itself, so a reference kept from a call with a temporary string
// would dangle; Tr returns a copy instead.
const std::string& Catalogue::Translate(const std::string& text) {
    if (messages.empty())
        return text;
    auto it = messages.find(text);
    return it != messages.end() ? it->second : text;
}

// Goes over the pattern once, so a "{}" inside an argument is not filled in. A placeholder with no
// argument left vanishes and spare arguments are ignored: "Level {}/{}" with only "3" gives "Level
// 3/".
std::string Format(const std::string& pattern, const std::vector<std::string>& arguments) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            if (next < arguments.size())
                out += arguments[next++];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace zv
