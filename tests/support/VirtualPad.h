// SPDX-License-Identifier: MIT
// A game controller that exists only in SDL (its virtual joystick, with the
// game controller buttons and axes), for tests that play with a pad and no
// hardware. Setting a button or the stick changes the joystick's state; SDL
// turns that into controller events at its next event pump, which the
// engine's frame does through Gamepads::Poll. Gamepads must be open.
#pragma once

#include <string>

#include "engine/input/Input.h"

namespace zvtest {

class VirtualPad {
public:
    VirtualPad() = default;
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // False, with SDL's reason in `why`, when SDL cannot make one.
    bool Attach(std::string& why);
    void Detach();
    // A, B, X, Y, BACK, START and the D-pad.
    void Set(zv::PadButton button, bool down);
    // The left stick, each axis -1..1, y up.
    void SetStick(float x, float y);

private:
    void* joystick_ = nullptr;
    int deviceIndex_ = -1;
};

}  // namespace zvtest
