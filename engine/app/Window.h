// SPDX-License-Identifier: MIT
// The desktop window: an SDL2 window with an OpenGL 3.3 core context
// (through libepoxy), high-DPI aware, resizable, F11 for fullscreen. It turns
// SDL events into the engine's input (mouse as touch 0, real touches as
// further fingers, keys, Escape as the back key) and into pause and resume
// when the window loses or regains focus or is minimised and restored.
//
// The size used for drawing is the window's surface as the display server
// has it, read after every batch of events, so a resize or a fullscreen
// change shows as soon as it has really happened and never before (with no
// window manager to answer, F11 changes nothing and the picture stays whole).
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>

#include <glm/glm.hpp>

#include "engine/app/WindowPlacement.h"

struct SDL_Window;

namespace zv {

class Engine;

struct WindowOptions {
    std::string title = "Zorvane";
    // PNG bytes of the window's icon; empty keeps the desktop's default. An
    // icon that does not decode is logged and left out.
    std::span<const unsigned char> iconPng;
    // X11 window class and Wayland app id, so the desktop matches the window
    // to its desktop entry; empty keeps SDL's default (the program's name).
    std::string appId;
    int width = 540;
    int height = 960;
    // The player's window: opened where, as large as and as fullscreen as
    // it was left (WindowPlacements), or fitted to the display's usable area
    // the first time; `width` and `height` are then not used. What it was
    // left as is stored when the window closes.
    bool remember = false;
    // Tests and benchmarks draw into a window nobody sees.
    bool hidden = false;
    bool vsync = true;
    // Multisampling for smooth edges; 0 turns it off.
    int samples = 4;
    // A software rasteriser (Mesa's llvmpipe, as under Xvfb) pays for every
    // sample on the CPU and would miss the frame budget; it gets none unless
    // this is set.
    bool samplesOnSoftware = false;
};

// A point SDL reports in window coordinates (points from the top-left) as
// drawable pixels from the bottom-left, the engine's touch space. On a HiDPI
// display the drawable is larger than the window by the display's scale;
// the picture, the UI scale and the touches all use the drawable's pixels.
inline glm::vec2 WindowPointToPixels(glm::vec2 point, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    glm::vec2 scale = glm::vec2(drawableSize) / glm::max(glm::vec2(windowSize), glm::vec2(1.0f));
    return {point.x * scale.x, static_cast<float>(drawableSize.y) - point.y * scale.y};
}

class Window {
public:
    // nullptr (logged) when SDL cannot open a display or a GL 3.3 core context.
    static std::unique_ptr<Window> Open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Feeds the pending events to Input (and pause changes to the engine, if
    // given); false once the window has been asked to close.
    bool PollEvents(Engine* engine);
    // Reads the surface's size in pixels and sets Screen::width/height to it.
    void UpdateScreenSize();
    void Swap();
    void ToggleFullscreen();
    // The surface's size as last read.
    glm::ivec2 drawableSize() const { return surface_; }
    bool paused() const { return paused_; }
    bool fullscreen() const { return fullscreen_; }
    // The place and state that would be remembered now.
    WindowPlacement placement() const;
    SDL_Window* sdlWindow() const { return window_; }

private:
    Window() = default;
    glm::vec2 ToPixels(float x, float y) const;
    glm::vec2 PixelsPerPoint() const;
    // Where the window is and how large, out of fullscreen.
    WindowRect CurrentWindowed() const;
    void SetPaused(Engine* engine, bool paused);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool mouseDown_ = false;
    bool focused_ = true;
    bool minimized_ = false;
    bool paused_ = false;
    bool fullscreen_ = false;
    bool remember_ = false;
    glm::ivec2 surface_{1, 1};
    // The window's place and size out of fullscreen.
    WindowRect windowed_;
    // SDL finger ids to ours (1 and up; 0 is the mouse).
    std::map<long long, int> fingers_;
};

}  // namespace zv
