// SPDX-License-Identifier: MIT
#include "game/play/E_Environment.h"

#include <cctype>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"

namespace game {

namespace {

using Json = nlohmann::json;

// Turns the text of a stage file into a checked E_Environment, or into an error message that says
// which member was wrong. FromJson validates the document and its objects but only stores `ds` as
// text. ParseDictionary must then run before PathFor can find a template, as `dicts` is empty
// until it does. Coordinates stay in file units throughout, and object keys are not compared with
// the dictionary here.
bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Largest coordinate a stage may use, in file units (thousandths of a world
// unit): far beyond any board, and well inside what floats and the physics
// can carry without overflowing.
constexpr double MAX_STAGE_VALUE = 1e9;

// An absent vector reads as zero; a present one needs number members x, y, z
// (each may be absent and then reads 0) that are finite and within
// MAX_STAGE_VALUE; a scale may not have a zero axis.
bool ReadVector(const Json& record, const char* key, glm::vec3& out, std::string& error,
                bool isScale = false) {
    out = glm::vec3(0.0f);
    if (!record.contains(key) || record[key].is_null())
        return true;
    const Json& v = record[key];
    if (!v.is_object()) {
        error = std::string("\"") + key + "\" is not an object with x, y and z";
        return false;
    }
    const char* axes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        if (!v.contains(axes[i]))
            continue;
        if (!v[axes[i]].is_number()) {
            error = std::string("\"") + key + "." + axes[i] + "\" is not a number";
            return false;
        }
        double value = v[axes[i]].get<double>();
        // Checked as a double, before the narrowing to float below. The limit itself is allowed,
        // so 1e9 passes.
        if (!std::isfinite(value) || std::abs(value) > MAX_STAGE_VALUE) {
            error = std::string("\"") + key + "." + axes[i] + "\" is " + v[axes[i]].dump() +
                    ", outside [-1e9, 1e9]";
            return false;
        }
        if (isScale && value == 0.0) {
            error = std::string("\"") + key + "." + axes[i] + "\" is 0; a scale needs every axis";
            return false;
        }
        out[i] = static_cast<float>(value);
    }
    return true;
}

// Returns at least one piece and keeps empty ones: "a||b" gives "a", "" and "b", and an empty text
// gives one empty piece.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace

// Narrows a half-open range from both ends. For a text of nothing but white space, begin reaches
// end, the second loop does not run and the result is empty.
std::string E_Environment::Trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Accepts one optional sign and then digits only, with white space around the whole: " -12 " gives
// -12, while "1 2", "-" and "" give nothing.
std::optional<int32_t> E_Environment::ParseKey(const std::string& text) {
    std::string t = Trim(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    if (i == t.size())
        return std::nullopt;
    int64_t value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
        value = value * 10 + (t[i] - '0');
        // Checking after each digit keeps a long run of digits from overflowing the 64-bit value.
        // The limit is one above the int32 maximum because 2147483648 is still valid with a minus
        // sign; the range check after the sign is applied rejects it without one.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

std::shared_ptr<E_Environment> E_Environment::FromJson(const std::string& text, std::string& error) {
    std::optional<Json> parsed = zv::ParseJsonText(text, error);
    if (!parsed)
        return nullptr;
    if (!parsed->is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    const Json& doc = *parsed;
    auto env = std::make_shared<E_Environment>();
    // The label is optional: absent or null leaves it empty, and only a value of another kind is
    // an error. `ds` and `objs` below have no such leniency.
    if (doc.contains("l") && !doc["l"].is_null()) {
        if (!doc["l"].is_string()) {
            error = "\"l\" is not a string";
            return nullptr;
        }
        env->l = doc["l"].get<std::string>();
    }
    if (!doc.contains("ds") || !doc["ds"].is_string()) {
        error = "\"ds\" is missing or not a string";
        return nullptr;
    }
    env->ds = doc["ds"].get<std::string>();
    if (!doc.contains("objs") || !doc["objs"].is_array()) {
        error = "\"objs\" is missing or not a list";
        return nullptr;
    }
    const Json& objs = doc["objs"];
    // Tested before memory is reserved and objects are read, so an oversized list is refused at
    // little cost.
    if (objs.size() > MAX_OBJECTS) {
        error = "\"objs\" has " + std::to_string(objs.size()) + " objects, more than the " +
                std::to_string(MAX_OBJECTS) + " a stage may have";
        return nullptr;
    }
    env->objs.reserve(objs.size());
    for (size_t i = 0; i < objs.size(); ++i) {
        const Json& o = objs[i];
        std::string where = "objs[" + std::to_string(i) + "]: ";
        if (!o.is_object()) {
            error = where + "not an object";
            return nullptr;
        }
        E_Object record;
        // A number written with a fraction or exponent, such as 1.0, counts as floating point and
        // is refused too.
        if (!o.contains("k") || !o["k"].is_number_integer()) {
            error = where + "\"k\" is missing or not an integer";
            return nullptr;
        }
        // The JSON library keeps non-negative integers as unsigned, so these are compared
        // unsigned. Read as int64_t, 18446744073709551615 would become -1 and seem to fit.
        bool fits = o["k"].is_number_unsigned()
                        ? o["k"].get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                        : o["k"].get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                              o["k"].get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!fits) {
            error = where + "\"k\" does not fit 32 bits";
            return nullptr;
        }
        record.k = static_cast<int32_t>(o["k"].get<int64_t>());
        std::string vectorError;
        // Evaluation stops at the first vector that fails, so vectorError describes that one and
        // is not overwritten by a later read.
        if (!ReadVector(o, "p", record.p, vectorError) || !ReadVector(o, "s", record.s, vectorError, true) ||
            !ReadVector(o, "r", record.r, vectorError)) {
            error = where + vectorError;
            return nullptr;
        }
        env->objs.push_back(record);
    }
    // Looks for a step that is a list starting with "shutdown", as in [["shutdown"]]. Steps of
    // another shape are passed over rather than reported, so an odd solution does not stop the
    // stage from loading.
    if (auto it = doc.find("solution"); it != doc.end() && it->is_array()) {
        for (const Json& step : *it) {
            if (step.is_array() && !step.empty() && step[0] == "shutdown")
                env->solutionUsesShutdown = true;
        }
    }
    return env;
}

bool E_Environment::ParseDictionary(std::string& error) {
    dicts.clear();
    // Entries collect in a local map that replaces `dicts` only when all have parsed. A bad third
    // entry therefore leaves `dicts` empty, not holding the first two.
    std::map<int32_t, std::string> parsed;
    std::vector<std::string> entries = Split(ds, '|');
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        std::string where = "entry " + std::to_string(i + 1) + " \"" + entry + "\"";
        // An empty `ds` or a trailing "|" also ends up here, since Split yields an empty piece for
        // it.
        if (entry.empty()) {
            error = where + " is empty";
            return false;
        }
        std::vector<std::string> parts = Split(entry, ';');
        if (parts.size() < 2) {
            error = where + " has no \";\"";
            return false;
        }
        std::optional<int32_t> key = ParseKey(parts[0]);
        if (!key) {
            error = where + ": the key is not a 32-bit integer";
            return false;
        }
        // Assignment lets a later entry replace an earlier one: "1;A|1;B" maps 1 to "B". The path
        // is stored untrimmed; PathFor trims it.
        parsed[*key] = parts[1];
    }
    dicts = std::move(parsed);
    return true;
}

// An unknown key gives nullopt, but an entry such as "1;" is present with an empty path, so
// callers can receive an empty string.
std::optional<std::string> E_Environment::PathFor(int32_t key) const {
    auto it = dicts.find(key);
    if (it == dicts.end())
        return std::nullopt;
    return Trim(it->second);
}

}  // namespace game
