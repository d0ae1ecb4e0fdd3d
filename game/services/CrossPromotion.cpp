// SPDX-License-Identifier: MIT
#include "game/services/CrossPromotion.h"

#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"

namespace game {

namespace {

void TakeString(const nlohmann::json& object, const char* key, std::string& out) {
    auto it = object.find(key);
    if (it != object.end() && it->is_string())
        out = it->get<std::string>();
}

// Leaves `out` as it was for a missing key, a value that is not a number, or one that does not
// fit; a fraction is cut towards zero, so 2.9 gives 2.
void TakeInt(const nlohmann::json& object, const char* key, int32_t& out) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return;
    double v = it->get<double>();
    // Converting a double outside the int32_t range is undefined behaviour, so the range is tested
    // before the cast: 3000000000 is passed over and the field keeps its 0.
    if (std::isfinite(v) && v >= std::numeric_limits<int32_t>::min() &&
        v <= std::numeric_limits<int32_t>::max())
        out = static_cast<int32_t>(v);
}

// Returns false so that a caller can store the reason and leave in one statement; a null `error`
// just drops the text.
bool Fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

}  // namespace

// Pastes the body in unchecked: `[]` becomes {"apps":[]}, and a body that is no JSON is only
// noticed by ParseCrossPromotion.
std::string WrapCrossPromotionBody(const std::string& body) {
    return "{\"apps\":" + body + "}";
}

bool ParseCrossPromotion(const std::string& wrapped, B_Apps& out, std::string* error) {
    std::string parseError;
    std::optional<nlohmann::json> text = zv::ParseJsonText(wrapped, parseError);
    if (!text)
        return Fail(error, "not JSON: " + parseError);
    const nlohmann::json& doc = *text;
    if (!doc.is_object())
        return Fail(error, "not a JSON object");
    auto apps = doc.find("apps");
    if (apps == doc.end() || !apps->is_array())
        return Fail(error, "the answer is not a JSON array");
    // Filled apart from `out` and moved over at the end, so a bad third element does not leave the
    // caller with the first two.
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
