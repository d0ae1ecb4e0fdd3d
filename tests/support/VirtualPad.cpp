// SPDX-License-Identifier: MIT
#include "tests/support/VirtualPad.h"

#include <algorithm>

#include <SDL.h>

namespace zvtest {

namespace {

// Drives an SDL virtual joystick so that tests can press buttons and move the left stick. Attach
// creates the device, makes sure SDL treats it as a game controller, and opens it; Set and
// SetStick then write to the open handle and do nothing without one. Both use SDL's game
// controller enum values directly as joystick indexes, so the device layout and the mapping must
// keep that numbering. The destructor calls Detach, which also allows for an earlier explicit
// call.
int SdlButton(zv::PadButton button) {
    switch (button) {
        case zv::PadButton::A:
            return SDL_CONTROLLER_BUTTON_A;
        case zv::PadButton::B:
            return SDL_CONTROLLER_BUTTON_B;
        case zv::PadButton::X:
            return SDL_CONTROLLER_BUTTON_X;
        case zv::PadButton::Y:
            return SDL_CONTROLLER_BUTTON_Y;
        case zv::PadButton::BACK:
            return SDL_CONTROLLER_BUTTON_BACK;
        case zv::PadButton::START:
            return SDL_CONTROLLER_BUTTON_START;
        case zv::PadButton::DPAD_UP:
            return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case zv::PadButton::DPAD_DOWN:
            return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case zv::PadButton::DPAD_LEFT:
            return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case zv::PadButton::DPAD_RIGHT:
            return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        default:
            return -1;
    }
}

Sint16 AxisValue(float v) {
    // The clamp keeps the product within Sint16: 1.5 gives 32767 rather than an out-of-range
    // 49150, and -1 gives -32767. The cast truncates, so 0.5 becomes 16383.
    return static_cast<Sint16>(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
}

}  // namespace

VirtualPad::~VirtualPad() {
    Detach();
}

bool VirtualPad::Attach(std::string& why) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Full counts give every controller enum value an index of its own on the device.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Zorvane test pad";
    deviceIndex_ = SDL_JoystickAttachVirtualEx(&desc);
    if (deviceIndex_ < 0) {
        why = SDL_GetError();
        return false;
    }
    if (!SDL_IsGameController(deviceIndex_)) {
        // Without SDL's own mapping for it: buttons and axes by the game
        // controller's numbering.
        char guid[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex_), guid, sizeof guid);
        // The b and a numbers equal SDL's enum values: START is 6, hence start:b6, and the D-pad
        // runs from 11 to 14.
        std::string mapping = std::string(guid) +
                              ",Zorvane test pad,a:b0,b:b1,x:b2,y:b3,back:b4,start:b6,"
                              "dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,leftx:a0,lefty:a1,";
        if (SDL_GameControllerAddMapping(mapping.c_str()) < 0) {
            why = SDL_GetError();
            return false;
        }
    }
    joystick_ = SDL_JoystickOpen(deviceIndex_);
    if (!joystick_) {
        why = SDL_GetError();
        SDL_JoystickDetachVirtual(deviceIndex_);
        // With the index back at -1 and no handle, a later Detach has nothing to do.
        deviceIndex_ = -1;
        return false;
    }
    return true;
}

void VirtualPad::Detach() {
    if (joystick_) {
        SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
        joystick_ = nullptr;
    }
    if (deviceIndex_ >= 0) {
        // The index may have moved if other devices went; find ours again.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickIsVirtual(i)) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
        deviceIndex_ = -1;
    }
}

void VirtualPad::Set(zv::PadButton button, bool down) {
    // Buttons outside the switch come back as -1 and are ignored without an error.
    int index = SdlButton(button);
    if (joystick_ && index >= 0)
        SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(joystick_), index, down ? 1 : 0);
}

void VirtualPad::SetStick(float x, float y) {
    if (!joystick_)
        return;
    auto* joystick = static_cast<SDL_Joystick*>(joystick_);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, AxisValue(x));
    // SDL's y axis points down.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, AxisValue(-y));
}

}  // namespace zvtest
