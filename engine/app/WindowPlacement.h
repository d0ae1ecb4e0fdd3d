// SPDX-License-Identifier: MIT
// Where the game's window opens: a first window fitted to the display's
// usable area (the screen less its panels), and the place, size and
// fullscreen state the player left it in, kept in the player prefs under
// "window" and brought back onto the displays there are at the next start.
// Rectangles are in screen points, the window's inside (without the title
// bar the desktop adds).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zv {

struct WindowRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const WindowRect&) const = default;
};

struct WindowPlacement {
    WindowRect rect;
    bool fullscreen = false;
    bool operator==(const WindowPlacement&) const = default;
};

class WindowPlacements {
public:
    static constexpr const char* PREFS_KEY = "window";
    // The first window's share of the usable height; the rest leaves room
    // for the title bar above it.
    static constexpr int HEIGHT_EIGHTHS = 7;
    // The game is drawn for a 9:16 portrait screen.
    static constexpr int ASPECT_W = 9;
    static constexpr int ASPECT_H = 16;
    // A remembered window comes back where it was only if this much of its
    // top strip lies on a display.
    static constexpr int MIN_VISIBLE = 64;

    // Portrait 9:16, 7/8 of the usable height (or 7/8 of its width where
    // that is narrower), centred in the usable area.
    static WindowRect First(const WindowRect& usable);
    // A remembered window on the displays there are now (their usable
    // areas, the primary first): where it was if its top strip is on one of
    // them and it fits inside that one; otherwise the first window of the
    // display it was on (or of the primary).
    static WindowRect Place(const WindowRect& remembered, const std::vector<WindowRect>& usableAreas);

    static std::string ToJson(const WindowPlacement& placement);
    // Nothing (logged) for a text that is not a placement.
    static std::optional<WindowPlacement> FromJson(const std::string& text);
};

}  // namespace zv
