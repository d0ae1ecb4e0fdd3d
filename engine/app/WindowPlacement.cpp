// SPDX-License-Identifier: MIT
#include "engine/app/WindowPlacement.h"

#include <algorithm>
#include <climits>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace zv {

namespace {
// Sizes a remembered window may have; anything else is not one of ours.
constexpr int MAX_SIDE = 16384;

// Length shared by the half-open spans a0..a1 and b0..b1. Spans that only touch or lie apart give
// 0, not a negative length.
int Overlap(int a0, int a1, int b0, int b1) {
    return std::max(0, std::min(a1, b1) - std::max(a0, b0));
}
}  // namespace

WindowRect WindowPlacements::First(const WindowRect& usable) {
    // Multiplying before dividing keeps the integer loss under one point. A 1920x1080 area gives h
    // = 945 and w = 531, placed at 694, 67 from the area's corner.
    int h = std::max(usable.h, 1) * HEIGHT_EIGHTHS / 8;
    int w = h * ASPECT_W / ASPECT_H;
    const int widest = std::max(usable.w, 1) * HEIGHT_EIGHTHS / 8;
    // A tall, narrow area is limited by its width instead: 600x1200 first gives 590x1050, but
    // widest is 525, so the window becomes 525x933.
    if (w > widest) {
        w = widest;
        h = w * ASPECT_H / ASPECT_W;
    }
    // Tiny areas truncate to 0 (a usable height of 1 gives h = 0), so both sides are held to at
    // least 1, the smallest size FromJson accepts.
    w = std::max(w, 1);
    h = std::max(h, 1);
    return {usable.x + (usable.w - w) / 2, usable.y + (usable.h - h) / 2, w, h};
}

WindowRect WindowPlacements::Place(const WindowRect& remembered, const std::vector<WindowRect>& usableAreas) {
    if (usableAreas.empty())
        return remembered;
    // The display holding most of the window's top strip, where its title bar is.
    const WindowRect* best = nullptr;
    int bestOverlap = 0;
    for (const WindowRect& area : usableAreas) {
        int across = Overlap(remembered.x, remembered.x + remembered.w, area.x, area.x + area.w);
        bool topOn = remembered.y >= area.y && remembered.y < area.y + area.h;
        // The strict comparison gives a tie to the earlier area and leaves best null when the top
        // edge is on no area.
        if (topOn && across > bestOverlap) {
            best = &area;
            bestOverlap = across;
        }
    }
    if (!best)
        return First(usableAreas.front());
    // A 500-wide window needs 64 points on the display, while a 40-wide one needs all 40, since it
    // can never show 64.
    if (bestOverlap < std::min(MIN_VISIBLE, remembered.w) || remembered.w > best->w || remembered.h > best->h)
        return First(*best);
    return remembered;
}

std::string WindowPlacements::ToJson(const WindowPlacement& placement) {
    nlohmann::ordered_json doc;
    doc["x"] = placement.rect.x;
    doc["y"] = placement.rect.y;
    doc["width"] = placement.rect.w;
    doc["height"] = placement.rect.h;
    doc["fullscreen"] = placement.fullscreen;
    return doc.dump();
}

std::optional<WindowPlacement> WindowPlacements::FromJson(const std::string& text) {
    std::string error;
    auto doc = ParseJsonText(text, error);
    auto number = [&](const char* key, int low, int high, int& out) {
        if (!doc || !doc->is_object())
            return false;
        auto it = doc->find(key);
        if (it == doc->end() || !it->is_number_integer())
            return false;
        // Compared as long long, so a number too big for int is refused before the cast could
        // change it.
        long long value = it->get<long long>();
        if (value < low || value > high)
            return false;
        out = static_cast<int>(value);
        return true;
    };
    WindowPlacement placement;
    bool ok = number("x", -MAX_SIDE * 4, MAX_SIDE * 4, placement.rect.x) &&
              number("y", -MAX_SIDE * 4, MAX_SIDE * 4, placement.rect.y) &&
              number("width", 1, MAX_SIDE, placement.rect.w) &&
              number("height", 1, MAX_SIDE, placement.rect.h);
    // Here ok already proves that doc parsed and is an object, so it can be searched directly.
    if (ok) {
        auto it = doc->find("fullscreen");
        ok = it != doc->end() && it->is_boolean();
        if (ok)
            placement.fullscreen = it->get<bool>();
    }
    if (!ok) {
        Log::Warning("Window: the remembered window \"", text.substr(0, 200),
                     "\" is not a place and size; opening a window fitted to the screen");
        return std::nullopt;
    }
    return placement;
}

}  // namespace zv
