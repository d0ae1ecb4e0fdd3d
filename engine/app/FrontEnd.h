// SPDX-License-Identifier: MIT
// What drives the engine's frames: the headless loop or the SDL2 window.
#pragma once

#include <span>
#include <string>

namespace zv {

class Engine;
class FrameStats;

struct FrontEndOptions {
    // Stop after this many frames; 0 runs until the game or the player quits.
    int frames = 0;
    // Write the last drawn frame here as PNG (window front end only).
    std::string screenshot;
    // The window's size in points. Both 0: the player's window, where and
    // as large as it was left, or fitted to the screen the first time (see
    // WindowPlacements); one of them 0: the other side at 9:16.
    int width = 0;
    int height = 0;
    // The window's title, and its icon as PNG bytes (none when empty).
    std::string title = "Zorvane";
    std::span<const unsigned char> iconPng;
    // The desktop's name for the program's windows (X11 class, Wayland app
    // id), matching its desktop entry; empty keeps SDL's default.
    std::string appId;
    // When set, the work of every frame (events, the frame, the swap; not
    // the cap's sleep) is added here.
    FrameStats* frameStats = nullptr;
};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Returns the process exit code.
    virtual int Run(Engine& engine, const FrontEndOptions& options) = 0;
};

}  // namespace zv
