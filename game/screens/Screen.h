// SPDX-License-Identifier: MIT
// What the screen state machine knows of a screen: the controlling
// component of one of the screens made from the screen table
// (UIManager.cpp), with the few calls the state machine makes on every
// screen. A screen of a higher layer (the win, reward and shop screens)
// derives from it, so the state machine drives it without seeing it.
//
// ScreenRef<T> is the state machine's field for one screen's component
// (`uiWin`, `uiShop`, ...): a weak reference to the Screen that reads as
// the T it is, for the code that knows T.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class Animator;
}

namespace game {

class Screen : public zv::Component {
public:
    // Once, after every screen exists, in the table's Init order.
    virtual void Init() {}
    // The screen has just been shown by its state's entry (the win and
    // reward screens reset their payout, the shop refreshes its cells).
    virtual void Entered() {}
    // True while the screen's payout runs: the back key must not leave it,
    // or the coins would never arrive.
    virtual bool IsPayingOut() const { return false; }
    // The animator that plays its "Exit" when a transition leaves it.
    virtual zv::Ref<zv::Animator> ExitAnimator() const { return nullptr; }
};

template <class T>
class ScreenRef {
public:
    ScreenRef() = default;
    ScreenRef(T* screen) : screen_(screen) {}
    ScreenRef(const zv::Ref<T>& screen) : screen_(screen.Get()) {}

    // The table's side: the Screen component of a newly made screen.
    void SetScreen(Screen* screen) { screen_ = screen; }
    Screen* screen() const { return screen_.Get(); }

    T* Get() const { return static_cast<T*>(screen_.Get()); }
    T* operator->() const { return static_cast<T*>(screen_.operator->()); }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return static_cast<bool>(screen_); }
    operator zv::Ref<T>() const { return Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    zv::Ref<Screen> screen_;
};

}  // namespace game
