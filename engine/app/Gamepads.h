// SPDX-License-Identifier: MIT
// Game controllers through SDL's game controller API: opened as SDL reports
// them (SDL_CONTROLLERDEVICEADDED, which SDL also sends for those already
// plugged in when the subsystem starts), closed as they go, their buttons
// and left stick fed to Input as the one pad. The window passes its SDL
// events to HandleEvent; without a window (headless) Poll pumps SDL itself
// and takes the controller events. The engine polls once a frame, before
// Input::BeginFrame; both are no-ops until Open.
#pragma once

union SDL_Event;

namespace zv {

class Gamepads {
public:
    // Starts SDL's game controller subsystem; false (logged) if it cannot.
    static bool Open();
    static void Close();
    static bool isOpen() { return open_; }
    // Pumps SDL's events and handles the controller ones, leaving the rest queued.
    static void Poll();
    // One SDL event; true if it was a controller's.
    static bool HandleEvent(const SDL_Event& event);
    // Controllers open now.
    static int count();

private:
    static inline bool open_ = false;
};

}  // namespace zv
