// SPDX-License-Identifier: MIT
#include "engine/app/Window.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/app/Engine.h"
#include "engine/app/Gamepads.h"
#include "engine/app/ServerSurface.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/GpuContext.h"
#include "engine/render/PngImage.h"

namespace zv {

namespace {
// Opens an SDL window with an OpenGL context, feeds SDL's events to Input and keeps Screen's size
// in step with the real surface. Open settles the placement, makes the window with fallbacks on
// multisampling, then starts the GPU state; the destructor stores the placement and takes it all
// down in reverse. PollEvents converts pointer positions through ToPixels, which relies on the
// size last read by UpdateScreenSize, so that must be called after each batch of events. Focus and
// minimise state are combined into the one pause state passed to the engine.
bool MapKey(SDL_Keycode code, Key& out) {
    // SDL's codes for 1 to 9 are consecutive, and the digits in Key must be too: SDLK_3 is 2 past
    // SDLK_1 and becomes DIGIT_1 + 2. Zero is outside the range and ends up unmapped.
    if (code >= SDLK_1 && code <= SDLK_9) {
        out = static_cast<Key>(static_cast<int>(Key::DIGIT_1) + (code - SDLK_1));
        return true;
    }
    // The keypad has its own run of codes, mapped onto the same digits, so Input cannot tell
    // keypad 3 from the 3 in the top row.
    if (code >= SDLK_KP_1 && code <= SDLK_KP_9) {
        out = static_cast<Key>(static_cast<int>(Key::DIGIT_1) + (code - SDLK_KP_1));
        return true;
    }
    if (code >= SDLK_a && code <= SDLK_z) {
        out = static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
        return true;
    }
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            out = Key::ESCAPE;
            return true;
        case SDLK_SPACE:
            out = Key::SPACE;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            out = Key::RETURN;
            return true;
        case SDLK_LEFT:
            out = Key::LEFT;
            return true;
        case SDLK_RIGHT:
            out = Key::RIGHT;
            return true;
        case SDLK_UP:
            out = Key::UP;
            return true;
        case SDLK_DOWN:
            out = Key::DOWN;
            return true;
        case SDLK_F11:
            out = Key::F11;
            return true;
        case SDLK_TAB:
            out = Key::TAB;
            return true;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            out = Key::SHIFT;
            return true;
        default:
            return false;
    }
}

// Returns a window with its context in `context`, or nullptr with nothing left to clean up. The
// attributes have to be set before SDL_CreateWindow, because the window's pixel format is chosen
// from them; that is why a change of sample count needs a new window.
SDL_Window* MakeWindow(const WindowOptions& options, const WindowRect& rect, int samples,
                       SDL_GLContext& context) {
#ifdef __EMSCRIPTEN__
    // WebGL 2, which SDL asks the page's canvas for as GL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), rect.x, rect.y, std::max(rect.w, 1),
                                          std::max(rect.h, 1), flags);
    if (!window)
        return nullptr;
    context = SDL_GL_CreateContext(window);
    if (!context) {
        // The caller sees just nullptr and could not destroy this window itself.
        SDL_DestroyWindow(window);
        return nullptr;
    }
    return window;
}
void SetIcon(SDL_Window* window, std::span<const unsigned char> png) {
    if (png.empty())
        return;
    PngImage icon;
    std::string error;
    if (!DecodePng(png.data(), png.size(), icon, error)) {
        Log::Error("Window: the icon does not decode (", error, "); no icon");
        return;
    }
    // The surface borrows the pixels of `icon` without copying them, so `icon` must outlive it. A
    // row is width * 4 bytes: 256 for an icon 64 pixels wide. SDL_SetWindowIcon takes its own
    // copy, so both can go when this method ends.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                              icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    } else {
        Log::Error("Window: no surface for the icon (", SDL_GetError(), ")");
    }
}

// The usable area (less panels and docks) of every display, the primary first.
std::vector<WindowRect> UsableAreas() {
    std::vector<WindowRect> areas;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect r;
        // A display that cannot be read or has no usable area is skipped, so the list may be empty
        // and its positions need not match SDL's display indexes.
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
            areas.push_back({r.x, r.y, r.w, r.h});
    }
    return areas;
}

// Where the window opens and whether fullscreen.
WindowPlacement OpeningPlacement(const WindowOptions& options) {
    // The fallback: centred at the size in the options. It stands when nothing is to be
    // remembered, or when there is no stored placement and no display area to fit the window to.
    WindowPlacement placement{{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height},
                              false};
    if (!options.remember)
        return placement;
    std::vector<WindowRect> areas = UsableAreas();
    std::string stored = PlayerPrefs::GetString(WindowPlacements::PREFS_KEY);
    std::optional<WindowPlacement> remembered;
    if (!stored.empty())
        remembered = WindowPlacements::FromJson(stored);
    // The stored rectangle goes through Place with today's displays, since they may differ from
    // those it was saved on. Stored text that yields no placement is treated like a first start.
    if (remembered) {
        placement.rect = WindowPlacements::Place(remembered->rect, areas);
        placement.fullscreen = remembered->fullscreen;
    } else if (!areas.empty()) {
        placement.rect = WindowPlacements::First(areas.front());
    }
    return placement;
}

// Makes the context current, because glGetString answers for the current context. When the name
// cannot be read the answer is false, which keeps multisampling on.
bool IsSoftwareRenderer(SDL_Window* window, SDL_GLContext context) {
    if (SDL_GL_MakeCurrent(window, context) != 0)
        return false;
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!name)
        return false;
    std::string renderer(name);
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        // Matches part of the name, since drivers add details such as the LLVM version after it.
        if (renderer.find(software) != std::string::npos)
            return true;
    }
    return false;
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
    // With both hints off SDL does not turn mouse events into touches or touches into mouse
    // events. Otherwise a single press could reach Input twice, as touch 0 and as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (!options.appId.empty()) {
        // SDL 2.26 reads these from the environment as its video starts; a
        // value the user set stays.
        setenv("SDL_VIDEO_X11_WMCLASS", options.appId.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.appId.c_str(), 0);
    }
    // SDL counts these starts; each is matched by one SDL_QuitSubSystem, on the failure path below
    // or in the destructor.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error("Window: SDL cannot open a display (", SDL_GetError(), ")");
        return nullptr;
    }
    const WindowPlacement opening = OpeningPlacement(options);
    SDL_GLContext context = nullptr;
    SDL_Window* window = MakeWindow(options, opening.rect, options.samples, context);
    if (!window && options.samples > 0)
        window = MakeWindow(options, opening.rect, 0, context);
    // The renderer's name can be read only from a live context, so the window is first made with
    // samples and replaced if the renderer turns out to be software.
    if (window && options.samples > 0 && !options.samplesOnSoftware && IsSoftwareRenderer(window, context)) {
        Log::Info("Window: software renderer; drawing without multisampling");
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        window = MakeWindow(options, opening.rect, 0, context);
    }
    if (!window) {
        Log::Error("Window: no OpenGL 3.3 core window (", SDL_GetError(), ")");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<Window> w(new Window());
    w->window_ = window;
    w->context_ = context;
    w->remember_ = options.remember;
    w->windowed_ = opening.rect;
    SetIcon(window, options.iconPng);
    SDL_GL_MakeCurrent(window, context);
#ifndef __EMSCRIPTEN__
    // (A page's frames come from the browser: its loop sets their pace.)
    if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    if (!options.vsync)
        SDL_GL_SetSwapInterval(0);
#endif
    GpuContext::Begin();
    float ddpi = 0.0f;
    // If SDL does not know the display's density, Screen::dpi keeps the value it had.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f) {
        Screen::dpi = ddpi;
    }
    w->UpdateScreenSize();
    // The window opens at its windowed rectangle first and switches afterwards, so that
    // ToggleFullscreen records a place to return to. It measures through surface_, which
    // UpdateScreenSize has to have filled by then.
    if (options.remember && opening.fullscreen)
        w->ToggleFullscreen();
    Log::Info("Window: OpenGL ", reinterpret_cast<const char*>(glGetString(GL_VERSION)), " on ",
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)), ", ", Screen::width, "x",
              Screen::height, " pixels");
    return w;
}

Window::~Window() {
    // placement() asks SDL for the position of the live window, so this must come before the
    // window is destroyed.
    if (remember_) {
        PlayerPrefs::SetString(WindowPlacements::PREFS_KEY, WindowPlacements::ToJson(placement()));
        PlayerPrefs::Save();
    }
    // Comes before the context is deleted, mirroring Open, where Begin follows its creation.
    GpuContext::End();
    if (context_)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::UpdateScreenSize() {
    int w = 0;
    int h = 0;
    if (!ServerSurfaceSize(window_, w, h))
        SDL_GL_GetDrawableSize(window_, &w, &h);
    // Kept at 1 or more, so code that divides by the screen's size never meets a zero.
    surface_ = {std::max(w, 1), std::max(h, 1)};
    Screen::width = surface_.x;
    Screen::height = surface_.y;
}

glm::vec2 Window::PixelsPerPoint() const {
    // SDL's own pair of sizes, which agree with each other even where they
    // are not yet true: how many pixels a point of an event is.
    int ww = 1;
    int wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    int dw = 1;
    int dh = 1;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // A window 800 points wide with a drawable of 1600 pixels gives 2.0. The lower limit of 1
    // prevents a division by zero.
    return {static_cast<float>(std::max(dw, 1)) / static_cast<float>(std::max(ww, 1)),
            static_cast<float>(std::max(dh, 1)) / static_cast<float>(std::max(wh, 1))};
}

glm::vec2 Window::ToPixels(float x, float y) const {
    int ww = 1;
    int wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    int dw = 1;
    int dh = 1;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // SDL's pair of sizes scales the point; it is flipped over the surface's
    // real height, which SDL may not know yet.
    glm::vec2 p = WindowPointToPixels({x, y}, {ww, wh}, {dw, dh});
    // Moves the flipped point from SDL's height to the real one. If SDL says 1000 for both sizes
    // but the surface is 700 high, a point at y = 100 first becomes 900, then 900 + (700 - 1000) =
    // 600, which is still 100 below the surface's top.
    return {p.x, p.y + static_cast<float>(surface_.y - dh)};
}

WindowRect Window::CurrentWindowed() const {
    WindowRect rect;
    SDL_GetWindowPosition(window_, &rect.x, &rect.y);
    glm::vec2 scale = PixelsPerPoint();
    // Back from pixels to points, the unit MakeWindow passes to SDL, rounded to the nearest: 1620
    // pixels at a scale of 1.5 are 1080 points.
    rect.w = static_cast<int>(static_cast<float>(surface_.x) / scale.x + 0.5f);
    rect.h = static_cast<int>(static_cast<float>(surface_.y) / scale.y + 0.5f);
    return rect;
}

WindowPlacement Window::placement() const {
    // In fullscreen the live measurements would describe the whole display, so the rectangle saved
    // on entering it is used.
    return {fullscreen_ ? windowed_ : CurrentWindowed(), fullscreen_};
}

void Window::SetPaused(Engine* engine, bool paused) {
    // PollEvents calls this after every window event; this check lets only real changes through to
    // the engine.
    if (paused == paused_)
        return;
    paused_ = paused;
    if (engine)
        engine->SendApplicationPause(paused);
}

void Window::ToggleFullscreen() {
    // Has to be read before the switch; afterwards the windowed place and size are gone.
    if (!fullscreen_)
        windowed_ = CurrentWindowed();
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The size the surface has now, not the one asked for: a window manager
    // resizes the window later (seen by the next read, as any resize), and
    // without one nothing changes at all.
    UpdateScreenSize();
}

bool Window::PollEvents(Engine* engine) {
    bool open = true;
    SDL_Event e;
    // The queue is emptied even after a request to close, so releases that follow it still reach
    // Input.
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        focused_ = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        focused_ = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimized_ = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        minimized_ = false;
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        open = false;
                        break;
                    default:
                        break;
                }
                // Resuming takes both focus and a window that is not minimised. Losing focus and
                // then being minimised gives one pause, and being restored without focus does not
                // resume.
                SetPaused(engine, !focused_ || minimized_);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    mouseDown_ = true;
                    Input::PressTouch(
                        0, ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                // Movement counts only while the left button is held: a hovering mouse is no
                // touch.
                if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID) {
                    Input::MoveTouch(
                        0, ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                // A release whose press was not seen here is dropped, so Input gets no release of
                // touch 0 without its press.
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown_ && e.button.which != SDL_TOUCH_MOUSEID) {
                    mouseDown_ = false;
                    Input::ReleaseTouch(
                        0, ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int ww = 1;
                int wh = 1;
                SDL_GetWindowSize(window_, &ww, &wh);
                // Touch coordinates are fractions of the window (as SDL sizes it), from the top-left.
                glm::vec2 p =
                    ToPixels(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
                auto id = static_cast<long long>(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN) {
                    // Takes the lowest number not in use, starting at 1 because 0 is the mouse.
                    // With fingers 1 and 2 down, lifting 1 frees that number, and the next finger
                    // to land becomes 1 while the other stays 2.
                    int next = 1;
                    while (true) {
                        bool used = false;
                        for (auto& [sdlId, ours] : fingers_)
                            used = used || ours == next;
                        if (!used)
                            break;
                        ++next;
                    }
                    fingers_[id] = next;
                    Input::PressTouch(next, p);
                } else {
                    auto it = fingers_.find(id);
                    // A finger whose press was not recorded has no number, so its movement and
                    // release are ignored.
                    if (it == fingers_.end())
                        break;
                    if (e.type == SDL_FINGERMOTION) {
                        Input::MoveTouch(it->second, p);
                    } else {
                        Input::ReleaseTouch(it->second, p);
                        fingers_.erase(it);
                    }
                }
                break;
            }
            case SDL_KEYDOWN: {
                // Held arrows and Tab repeat, to run through a screen's controls.
                SDL_Keycode sym = e.key.keysym.sym;
                bool repeats = sym == SDLK_TAB || sym == SDLK_UP || sym == SDLK_DOWN || sym == SDLK_LEFT ||
                               sym == SDLK_RIGHT;
                // Dropping the other repeats also keeps a held F11 from flipping fullscreen back
                // and forth.
                if (e.key.repeat && !repeats)
                    break;
                // F11 is acted on here and still passed to Input below as a key.
                if (e.key.keysym.sym == SDLK_F11)
                    ToggleFullscreen();
                Key key;
                if (MapKey(e.key.keysym.sym, key))
                    Input::KeyDown(key);
                break;
            }
            case SDL_KEYUP: {
                Key key;
                if (MapKey(e.key.keysym.sym, key))
                    Input::KeyUp(key);
                break;
            }
            default:
                Gamepads::HandleEvent(e);
                break;
        }
    }
    return open;
}

void Window::Swap() {
    // With vsync on, this can block until the display's refresh.
    SDL_GL_SwapWindow(window_);
}

}  // namespace zv
