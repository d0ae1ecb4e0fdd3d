// SPDX-License-Identifier: MIT
// Touches and keys as the game sees them in one frame. Front ends (the
// window, tests, tools) feed raw events with the Press/Move/Release and
// KeyDown calls; BeginFrame turns them into this frame's touch phases.
// Without multi-touch only the first finger down is reported.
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

class Input {
public:
    static inline bool multiTouchEnabled = true;

    static int touchCount() { return static_cast<int>(touches_.size()); }
    // An index outside 0..touchCount()-1 reads as an ended touch at the origin.
    static const Touch& GetTouch(int index);
    static const std::vector<Touch>& touches() { return touches_; }
    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);

    // Raw events, applied at the next BeginFrame.
    static void PressTouch(int fingerId, glm::vec2 position);
    static void MoveTouch(int fingerId, glm::vec2 position);
    static void ReleaseTouch(int fingerId, glm::vec2 position);
    static void CancelTouch(int fingerId);
    static void KeyDown(Key key);
    static void KeyUp(Key key);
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
};

}  // namespace zv
