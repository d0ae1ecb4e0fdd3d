#include "game/services/CrossPromotion.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace game {

namespace {

void TakeString(const nlohmann::json& object, const char* key, std::string& out) {
    auto it = object.find(key);
    if (it != object.end() && it->is_string())
        out = it->get<std::string>();
}

void TakeInt(const nlohmann::json& object, const char* key, int32_t& out) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return;
    double v = it->get<double>();
    if (std::isfinite(v) && v >= std::numeric_limits<int32_t>::min() &&
        v <= std::numeric_limits<int32_t>::max())
        out = static_cast<int32_t>(v);
}

bool Fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

}  // namespace

std::string WrapCrossPromotionBody(const std::string& body) {
    return "{\"apps\":" + body + "}";
}

bool ParseCrossPromotion(const std::string& wrapped, B_Apps& out, std::string* error) {
    // Deep nesting is refused before parsing (the parser recurses).
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char ch : wrapped) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
            continue;
        }
        if (ch == '"')
            inString = true;
        else if (ch == '[' || ch == '{') {
            if (++depth > 64)
                return Fail(error, "nested too deeply");
        } else if (ch == ']' || ch == '}')
            --depth;
    }
    nlohmann::json doc = nlohmann::json::parse(wrapped, nullptr, false);
    if (doc.is_discarded())
        return Fail(error, "not JSON");
    if (!doc.is_object())
        return Fail(error, "not a JSON object");
    auto apps = doc.find("apps");
    if (apps == doc.end() || !apps->is_array())
        return Fail(error, "the answer is not a JSON array");
    B_Apps parsed;
    for (const auto& item : *apps) {
        if (!item.is_object())
            return Fail(error, "an element of the array is not an object");
        B_App app;
        TakeInt(item, "Platform", app.Platform);
        TakeString(item, "Package", app.Package);
        TakeString(item, "Title", app.Title);
        TakeString(item, "Description", app.Description);
        TakeString(item, "URL", app.URL);
        TakeString(item, "VideoURL", app.VideoURL);
        parsed.apps.push_back(std::move(app));
    }
    out = std::move(parsed);
    return true;
}

}  // namespace game
