// SPDX-License-Identifier: MIT
// Touches, keys and game controllers as the game sees them in one frame.
// Front ends (the window, tests, tools) feed raw events with the
// Press/Move/Release, KeyDown and PadDown calls; BeginFrame turns them into
// this frame's touch phases and key and pad presses. Without multi-touch
// only the first finger down is reported.
//
// Every controller counts as one pad: its buttons by their position on an
// Xbox-style pad (A the bottom face button), and the left stick as four
// directions that go down past half of its travel and up again below a
// third of it. lastDevice() is what the player used most recently, so the
// UI can show its keyboard cues only to a keyboard or pad player.
#pragma once

#include <glm/glm.hpp>
#include <vector>

namespace zv {

enum class TouchPhase { BEGAN, MOVED, STATIONARY, ENDED, CANCELED };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::BEGAN;
    // Pixels, origin at the bottom-left of the screen, y up.
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};
};

enum class Key {
    ESCAPE,  // the device back key
    SPACE,
    RETURN,
    LEFT,
    RIGHT,
    UP,
    DOWN,
    F11,
    TAB,
    SHIFT,
    // The number row (and keypad) 1 to 9, in order.
    DIGIT_1,
    DIGIT_2,
    DIGIT_3,
    DIGIT_4,
    DIGIT_5,
    DIGIT_6,
    DIGIT_7,
    DIGIT_8,
    DIGIT_9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    COUNT
};

enum class PadButton {
    A,
    B,
    X,
    Y,
    BACK,
    START,
    DPAD_UP,
    DPAD_DOWN,
    DPAD_LEFT,
    DPAD_RIGHT,
    // The left stick pushed past half of its travel.
    STICK_UP,
    STICK_DOWN,
    STICK_LEFT,
    STICK_RIGHT,
    COUNT
};

enum class InputDevice { POINTER, KEYBOARD, GAMEPAD };

class Input {
public:
    static inline bool multiTouchEnabled = true;

    static int touchCount() { return static_cast<int>(touches_.size()); }
    // An index outside 0..touchCount()-1 reads as an ended touch at the origin.
    static const Touch& GetTouch(int index);
    static const std::vector<Touch>& touches() { return touches_; }
    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    static bool GetPadDown(PadButton button);
    static bool GetPad(PadButton button);
    // The device back key: Escape, or B on a pad.
    static bool GetBackDown();
    // The kind of device behind the latest press (POINTER at start).
    static InputDevice lastDevice() { return lastDevice_; }

    // Raw events, applied at the next BeginFrame.
    static void PressTouch(int fingerId, glm::vec2 position);
    static void MoveTouch(int fingerId, glm::vec2 position);
    static void ReleaseTouch(int fingerId, glm::vec2 position);
    static void CancelTouch(int fingerId);
    static void KeyDown(Key key);
    static void KeyUp(Key key);
    static void PadDown(PadButton button);
    static void PadUp(PadButton button);
    // The left stick, each axis -1..1, x right and y up.
    static void SetStick(glm::vec2 value);
    static constexpr float STICK_PRESS = 0.5f;
    static constexpr float STICK_RELEASE = 0.33f;
    // A touch that begins next frame and ends the frame after.
    static void Tap(glm::vec2 position, int fingerId = 0);

    static void BeginFrame();
    static void Reset();

private:
    struct Event {
        enum Kind { PRESS, MOVE, RELEASE, CANCEL } kind;
        int fingerId;
        glm::vec2 position;
    };
    static inline std::vector<Touch> touches_;
    static inline std::vector<Event> events_;
    static inline std::vector<int> pendingTaps_;
    static inline std::vector<Key> keyEvents_;
    static inline std::vector<Key> keyUpEvents_;
    static inline bool keysDown_[static_cast<int>(Key::COUNT)] = {};
    static inline bool keysHeld_[static_cast<int>(Key::COUNT)] = {};
    static inline std::vector<PadButton> padEvents_;
    static inline std::vector<PadButton> padUpEvents_;
    static inline bool padDown_[static_cast<int>(PadButton::COUNT)] = {};
    static inline bool padHeld_[static_cast<int>(PadButton::COUNT)] = {};
    static inline glm::vec2 stick_{0.0f};
    static inline InputDevice lastDevice_ = InputDevice::POINTER;
};

}  // namespace zv
