// SPDX-License-Identifier: MIT
// The desktop window under a display server with no window manager (as
// under xvfb-run): the first window fitted to the screen, the window coming
// back as the player left it, F11, and the focus pausing the application.
#include <memory>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/app/Window.h"
#include "engine/app/WindowPlacement.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Screen.h"
#include "engine/platform/PlayerPrefs.h"
#include "tests/app/XWindowSize.h"
#include "tests/support/EngineTest.h"

namespace {

using zv::WindowPlacements;
using zv::WindowRect;

class WindowTest : public zvtest::EngineTest {
protected:
    void Open(bool remember = true) {
        zv::WindowOptions options;
        options.remember = remember;
        options.vsync = false;
        options.samples = 0;
        window = zv::Window::Open(options);
        if (!window)
            GTEST_SKIP() << "SDL cannot open a display with OpenGL 3.3 here; run under xvfb-run";
        Pump();
    }
    void TearDown() override {
        engine.reset();
        window.reset();
        zv::AudioMixer::Get().Reset();
        EngineTest::TearDown();
    }
    // A few frames' worth of events, as the front end reads them.
    void Pump() {
        for (int i = 0; i < 10; ++i) {
            window->PollEvents(engine.get());
            window->UpdateScreenSize();
            SDL_Delay(10);
        }
    }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    WindowRect SdlRect() const {
        WindowRect r;
        SDL_GetWindowPosition(window->sdlWindow(), &r.x, &r.y);
        SDL_GetWindowSize(window->sdlWindow(), &r.w, &r.h);
        return r;
    }

    std::unique_ptr<zv::Window> window;
};

TEST_F(WindowTest, TheFirstWindowFitsTheScreenAndComesBackAsItWasLeft) {
    Open();
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    EXPECT_EQ(SdlRect(), WindowPlacements::First({usable.x, usable.y, usable.w, usable.h}));

    // The player moves and resizes it, and quits.
    SDL_SetWindowPosition(window->sdlWindow(), 30, 40);
    SDL_SetWindowSize(window->sdlWindow(), 300, 540);
    Pump();
    window.reset();
    Open();
    EXPECT_EQ(SdlRect(), (WindowRect{30, 40, 300, 540}));
    EXPECT_FALSE(window->fullscreen());
    EXPECT_EQ(zv::Screen::width, 300);

    // Left fullscreen: fullscreen again, and out of it at the old place.
    window->ToggleFullscreen();
    window.reset();
    Open();
    EXPECT_TRUE(window->fullscreen());
    EXPECT_TRUE(SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_EQ(window->placement().rect, (WindowRect{30, 40, 300, 540}));

    // A window of fixed size (tools, --width/--height) leaves the memory alone.
    window.reset();
    Open(false);
    window.reset();
    EXPECT_TRUE(
        zv::WindowPlacements::FromJson(zv::PlayerPrefs::GetString(WindowPlacements::PREFS_KEY))->fullscreen);
}

// With nobody to carry the request out the window keeps its size, and the
// picture must be drawn at that size: SDL alone reports the screen's.
TEST_F(WindowTest, F11WithoutAWindowManagerLeavesThePictureWhole) {
    Open();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(window->sdlWindow());
    key.key.keysym.sym = SDLK_F11;
    key.key.keysym.scancode = SDL_SCANCODE_F11;
    Push(key);
    window->PollEvents(engine.get());
    window->UpdateScreenSize();
    int w = 0;
    int h = 0;
    ASSERT_TRUE(zvtest::XWindowSize(window->sdlWindow(), w, h)) << "not an X11 window";
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(zv::Screen::width, w);
    EXPECT_EQ(zv::Screen::height, h);
    // Whatever the window manager (if any) makes of it later, the picture follows.
    Pump();
    ASSERT_TRUE(zvtest::XWindowSize(window->sdlWindow(), w, h));
    EXPECT_EQ(zv::Screen::width, w);
    EXPECT_EQ(zv::Screen::height, h);
}

TEST_F(WindowTest, LosingFocusPausesTheApplicationAndItsSoundUntilFocusReturns) {
    struct Pauses : zv::Component {
        void OnApplicationPause(bool paused) override { last = paused ? 1 : 0; }
        int last = -1;
    };
    auto* pauses = scene().CreateGameObject("Pauses")->AddComponent<Pauses>();
    Open();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.windowID = SDL_GetWindowID(window->sdlWindow());
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    window->PollEvents(engine.get());
    EXPECT_EQ(pauses->last, 1);
    EXPECT_TRUE(zv::AudioMixer::Get().applicationPaused());
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(focus);
    window->PollEvents(engine.get());
    EXPECT_EQ(pauses->last, 0);
    EXPECT_FALSE(zv::AudioMixer::Get().applicationPaused());
}

}  // namespace
