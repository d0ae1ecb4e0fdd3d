// SPDX-License-Identifier: MIT
#include "engine/input/Input.h"

#include <algorithm>
#include <utility>

namespace zv {

const Touch& Input::GetTouch(int index) {
    static const Touch none{-1, TouchPhase::ENDED, {}, {}};
    if (index < 0 || index >= touchCount())
        return none;
    return touches_[static_cast<size_t>(index)];
}

bool Input::GetKeyDown(Key key) {
    return keysDown_[static_cast<int>(key)];
}
bool Input::GetKey(Key key) {
    return keysHeld_[static_cast<int>(key)];
}

bool Input::GetPadDown(PadButton button) {
    return padDown_[static_cast<int>(button)];
}
bool Input::GetPad(PadButton button) {
    return padHeld_[static_cast<int>(button)];
}
bool Input::GetBackDown() {
    return GetKeyDown(Key::ESCAPE) || GetPadDown(PadButton::B);
}

void Input::PadDown(PadButton button) {
    padEvents_.push_back(button);
}
void Input::PadUp(PadButton button) {
    padUpEvents_.push_back(button);
}

void Input::SetStick(glm::vec2 value) {
    stick_ = value;
}

void Input::PressTouch(int fingerId, glm::vec2 position) {
    events_.push_back({Event::PRESS, fingerId, position});
}
void Input::MoveTouch(int fingerId, glm::vec2 position) {
    events_.push_back({Event::MOVE, fingerId, position});
}
void Input::ReleaseTouch(int fingerId, glm::vec2 position) {
    events_.push_back({Event::RELEASE, fingerId, position});
}
void Input::CancelTouch(int fingerId) {
    events_.push_back({Event::CANCEL, fingerId, {}});
}
void Input::KeyDown(Key key) {
    keyEvents_.push_back(key);
}
void Input::KeyUp(Key key) {
    keyUpEvents_.push_back(key);
}

void Input::Tap(glm::vec2 position, int fingerId) {
    PressTouch(fingerId, position);
    pendingTaps_.push_back(fingerId);
}

void Input::BeginFrame() {
    // Touches that ended last frame are gone; the rest stand still unless moved.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::ENDED || t.phase == TouchPhase::CANCELED;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::STATIONARY;
        t.deltaPosition = glm::vec2(0.0f);
    }
    auto live = [](const Touch& t) {
        return t.phase != TouchPhase::ENDED && t.phase != TouchPhase::CANCELED;
    };
    // A finger reports one phase per frame: once it ends (or a press and
    // release of it share this frame) its later events wait for the next
    // frame, so a tap right after a tap is not lost.
    std::vector<int> closing;
    std::vector<Event> carried;
    // Fingers whose press and release fell in this frame, released in the next.
    std::vector<int> taps;
    auto takePendingTap = [](int finger) {
        auto tap = std::find(pendingTaps_.begin(), pendingTaps_.end(), finger);
        if (tap == pendingTaps_.end())
            return false;
        pendingTaps_.erase(tap);
        return true;
    };
    for (const Event& e : events_) {
        if (std::find(closing.begin(), closing.end(), e.fingerId) != closing.end()) {
            carried.push_back(e);
            continue;
        }
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.fingerId == e.fingerId; });
        switch (e.kind) {
            case Event::PRESS:
                if (it == touches_.end()) {
                    if (!multiTouchEnabled && !touches_.empty()) {
                        // Without multi-touch a second finger is ignored
                        // while the first is down; once the first is only
                        // ending, the press waits a frame for it to clear.
                        if (std::none_of(touches_.begin(), touches_.end(), live)) {
                            carried.push_back(e);
                        } else {
                            takePendingTap(e.fingerId);
                        }
                        break;
                    }
                    touches_.push_back({e.fingerId, TouchPhase::BEGAN, e.position, {}});
                    if (takePendingTap(e.fingerId)) {
                        taps.push_back(e.fingerId);
                        closing.push_back(e.fingerId);
                    }
                } else {
                    // Already down: nothing begins, and no tap release may end it.
                    takePendingTap(e.fingerId);
                }
                break;
            case Event::MOVE:
                if (it != touches_.end()) {
                    it->deltaPosition += e.position - it->position;
                    it->position = e.position;
                    if (it->phase != TouchPhase::BEGAN)
                        it->phase = TouchPhase::MOVED;
                }
                break;
            case Event::RELEASE:
                if (it != touches_.end()) {
                    it->position = e.position;
                    // A press and release in one frame still shows as began.
                    if (it->phase != TouchPhase::BEGAN) {
                        it->phase = TouchPhase::ENDED;
                    } else {
                        taps.push_back(e.fingerId);
                    }
                    closing.push_back(e.fingerId);
                }
                break;
            case Event::CANCEL:
                if (it != touches_.end()) {
                    it->phase = TouchPhase::CANCELED;
                    closing.push_back(e.fingerId);
                }
                break;
        }
    }
    events_.clear();
    for (int finger : taps) {
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.fingerId == finger; });
        if (it != touches_.end())
            events_.push_back({Event::RELEASE, finger, it->position});
    }
    events_.insert(events_.end(), carried.begin(), carried.end());
    std::fill(std::begin(keysDown_), std::end(keysDown_), false);
    for (Key k : keyEvents_) {
        keysDown_[static_cast<int>(k)] = true;
        keysHeld_[static_cast<int>(k)] = true;
    }
    for (Key k : keyUpEvents_)
        keysHeld_[static_cast<int>(k)] = false;
    if (!keyEvents_.empty())
        lastDevice_ = InputDevice::KEYBOARD;
    keyEvents_.clear();
    keyUpEvents_.clear();

    // The stick's directions press and release like buttons, with a gap
    // between the two thresholds so a stick resting near one does not chatter.
    const std::pair<PadButton, float> directions[] = {{PadButton::STICK_RIGHT, stick_.x},
                                                      {PadButton::STICK_LEFT, -stick_.x},
                                                      {PadButton::STICK_UP, stick_.y},
                                                      {PadButton::STICK_DOWN, -stick_.y}};
    for (auto [button, along] : directions) {
        bool held = padHeld_[static_cast<int>(button)];
        if (!held && along > STICK_PRESS)
            padEvents_.push_back(button);
        else if (held && along < STICK_RELEASE)
            padUpEvents_.push_back(button);
    }
    std::fill(std::begin(padDown_), std::end(padDown_), false);
    for (PadButton b : padEvents_) {
        padDown_[static_cast<int>(b)] = true;
        padHeld_[static_cast<int>(b)] = true;
    }
    for (PadButton b : padUpEvents_) {
        // A press and release in one frame still counts as down this frame.
        padHeld_[static_cast<int>(b)] = false;
    }
    if (!padEvents_.empty())
        lastDevice_ = InputDevice::GAMEPAD;
    padEvents_.clear();
    padUpEvents_.clear();
    // Any finger or the mouse going down makes the pointer the latest device.
    if (std::any_of(touches_.begin(), touches_.end(),
                    [](const Touch& t) { return t.phase == TouchPhase::BEGAN; }))
        lastDevice_ = InputDevice::POINTER;
}

void Input::Reset() {
    touches_.clear();
    events_.clear();
    pendingTaps_.clear();
    keyEvents_.clear();
    keyUpEvents_.clear();
    std::fill(std::begin(keysDown_), std::end(keysDown_), false);
    std::fill(std::begin(keysHeld_), std::end(keysHeld_), false);
    padEvents_.clear();
    padUpEvents_.clear();
    std::fill(std::begin(padDown_), std::end(padDown_), false);
    std::fill(std::begin(padHeld_), std::end(padHeld_), false);
    stick_ = glm::vec2(0.0f);
    lastDevice_ = InputDevice::POINTER;
    multiTouchEnabled = true;
}

}  // namespace zv
