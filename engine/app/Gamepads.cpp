// SPDX-License-Identifier: MIT
#include "engine/app/Gamepads.h"

#include <map>

#include <SDL.h>
#include <glm/glm.hpp>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace zv {

namespace {

// Open controllers by joystick instance id.
std::map<SDL_JoystickID, SDL_GameController*>& Controllers() {
    // Translates SDL controller events into Input calls. Open starts SDL's controller subsystem,
    // and until then Poll does nothing. Poll, which the engine calls each frame just before
    // Input::BeginFrame, drains the queued controller events into HandleEvent, which opens and
    // closes devices and forwards buttons and the left stick. The controller map and the stick are
    // shared by these functions, and input from all controllers merges into one pad, since no
    // device id is passed on.
    static std::map<SDL_JoystickID, SDL_GameController*> controllers;
    return controllers;
}

// Leaves out unset when it returns false, so the caller must test the result before reading it.
// Buttons without a case, such as the shoulder buttons, are dropped.
bool MapButton(Uint8 button, PadButton& out) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            out = PadButton::A;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            out = PadButton::B;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            out = PadButton::X;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            out = PadButton::Y;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            out = PadButton::BACK;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = PadButton::START;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = PadButton::DPAD_UP;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = PadButton::DPAD_DOWN;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = PadButton::DPAD_LEFT;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = PadButton::DPAD_RIGHT;
            return true;
        default:
            return false;
    }
}

float Axis(Sint16 value) {
    // Sint16 goes down to -32768, which divided by 32767 falls just below -1; the clamp brings it
    // back.
    return glm::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
}

glm::vec2& Stick() {
    // An axis event carries a single axis, so the last value of the other one has to be kept
    // between events.
    static glm::vec2 stick{0.0f};
    return stick;
}

}  // namespace

bool Gamepads::Open() {
    // SDL counts subsystem starts, so a repeated Open must not add one that the single quit in
    // Close would leave behind.
    if (open_)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning("Gamepads: SDL's game controller support does not start (", SDL_GetError(),
                     "); playing without a controller");
        return false;
    }
    open_ = true;
    return true;
}

void Gamepads::Close() {
    if (!open_)
        return;
    // Controllers are closed while their subsystem is still running.
    for (auto& [id, controller] : Controllers())
        SDL_GameControllerClose(controller);
    Controllers().clear();
    Stick() = glm::vec2(0.0f);
    // Sends the centred stick, so that Input does not keep the last tilt after the controllers are
    // gone.
    Input::SetStick(Stick());
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    open_ = false;
}

int Gamepads::count() {
    return static_cast<int>(Controllers().size());
}

void Gamepads::Poll() {
    if (!open_)
        return;
    // SDL_PeepEvents does not gather device input itself, so the queue is pumped first.
    SDL_PumpEvents();
    SDL_Event event;
    // The type range takes only joystick and controller events; keyboard, mouse and window events
    // stay in the queue.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE) > 0)
        HandleEvent(event);
}

bool Gamepads::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            int index = event.cdevice.which;
            // The added event carries a device index, which can shift as devices come and go,
            // while the removed event carries the instance id. The map is keyed by the id so that
            // both find the same entry.
            SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
            // SDL counts opens of the same controller, so opening a known one again would call for
            // a second close.
            if (Controllers().count(id))
                return true;
            SDL_GameController* controller = SDL_GameControllerOpen(index);
            if (!controller) {
                Log::Warning("Gamepads: controller ", index, " does not open (", SDL_GetError(), ")");
                return true;
            }
            Controllers()[id] = controller;
            const char* name = SDL_GameControllerName(controller);
            Log::Info("Gamepads: ", name ? name : "a controller", " connected");
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = Controllers().find(event.cdevice.which);
            if (it != Controllers().end()) {
                SDL_GameControllerClose(it->second);
                Controllers().erase(it);
                Log::Info("Gamepads: a controller was disconnected");
                // With no controller left, no axis event will come to bring the stick back to the
                // centre.
                if (Controllers().empty()) {
                    Stick() = glm::vec2(0.0f);
                    Input::SetStick(Stick());
                }
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            PadButton button;
            if (MapButton(event.cbutton.button, button)) {
                if (event.type == SDL_CONTROLLERBUTTONDOWN)
                    Input::PadDown(button);
                else
                    Input::PadUp(button);
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION:
            // SDL's y axis points down; ours up.
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                Stick().x = Axis(event.caxis.value);
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                // With the stick halfway up the value is about -16384, Axis gives -0.5 and y
                // becomes 0.5.
                Stick().y = -Axis(event.caxis.value);
            }
            Input::SetStick(Stick());
            return true;
        default:
            // Other events in the joystick and controller range count as handled though nothing is
            // done with them; false means the event is of another sort.
            return event.type >= SDL_JOYAXISMOTION && event.type <= SDL_CONTROLLERSENSORUPDATE;
    }
}

}  // namespace zv
