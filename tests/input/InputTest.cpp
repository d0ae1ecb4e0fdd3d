// SPDX-License-Identifier: MIT
// Touch phases frame by frame, held and moved touches, multi-touch off, keys.
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/EngineTest.h"

namespace {

using zv::Input;
using zv::TouchPhase;

// Feeds touches, keys, pad buttons and stick positions into the static Input state and checks what
// one frame makes of them. The tests follow one pattern: queue input, call Step to run a frame,
// then read Input, because what is queued between frames shows up only once the next frame has
// run. Tap, PressKey, Step and scene come from the base fixture, and Phases reduces the current
// touches to the phases of one finger. Input is shared static state, so the order of the calls
// within a test matters.
class InputTest : public zvtest::EngineTest {
protected:
    // The phase of a finger this frame, or nothing when it is not touching.
    static std::vector<TouchPhase> Phases(int finger = 0) {
        // A list rather than a single phase, so comparing it with a one-element Phase also fails
        // when the finger is reported twice in one frame.
        std::vector<TouchPhase> out;
        for (const zv::Touch& t : Input::touches()) {
            if (t.fingerId == finger)
                out.push_back(t.phase);
        }
        return out;
    }
    using Phase = std::vector<TouchPhase>;
};

TEST_F(InputTest, TapBeginsNextFrameAndEndsTheFrameAfter) {
    Tap({100, 200});
    // The tap is only queued here, so no touch may show before a frame has run.
    EXPECT_EQ(Input::touchCount(), 0);
    Step();
    // ASSERT stops the test here if there is no touch, before GetTouch(0) reads one.
    ASSERT_EQ(Phases(), (Phase{TouchPhase::BEGAN}));
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(100, 200));
    Step();
    EXPECT_EQ(Phases(), (Phase{TouchPhase::ENDED}));
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TapsOnConsecutiveFramesWithOneFingerAreAllSeen) {
    int began = 0, ended = 0;
    // One tap takes a frame for BEGAN and another for ENDED, so three taps with the same finger
    // need about six frames while this loop runs three. Later taps have to wait in the queue
    // without being merged or lost.
    for (int i = 0; i < 3; ++i) {
        Tap({10.0f * static_cast<float>(i), 0});
        Step();
        for (TouchPhase p : Phases()) {
            // The comparison adds 1 when true and 0 when false.
            began += p == TouchPhase::BEGAN;
            ended += p == TouchPhase::ENDED;
        }
    }
    // Extra frames to drain the taps still waiting, with room to show that nothing more arrives
    // after the third.
    for (int i = 0; i < 6; ++i) {
        Step();
        for (TouchPhase p : Phases()) {
            began += p == TouchPhase::BEGAN;
            ended += p == TouchPhase::ENDED;
        }
    }
    EXPECT_EQ(began, 3);
    EXPECT_EQ(ended, 3);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, HeldTouchStandsStillMovesAndEnds) {
    Input::PressTouch(0, {10, 10});
    Step();
    EXPECT_EQ(Phases(), (Phase{TouchPhase::BEGAN}));
    Step(2);
    EXPECT_EQ(Phases(), (Phase{TouchPhase::STATIONARY}));
    // Two moves in one frame merge into one MOVED phase. The delta covers the whole frame: (20,
    // 14) - (10, 10) = (10, 4), not just the last hop of (5, 2).
    Input::MoveTouch(0, {15, 12});
    Input::MoveTouch(0, {20, 14});
    Step();
    ASSERT_EQ(Phases(), (Phase{TouchPhase::MOVED}));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(10, 4));
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(20, 14));
    Step();
    EXPECT_EQ(Phases(), (Phase{TouchPhase::STATIONARY}));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0, 0));
    // The release point differs from the last position, yet the frame must report ENDED and not
    // another MOVED.
    Input::ReleaseTouch(0, {21, 14});
    Step();
    EXPECT_EQ(Phases(), (Phase{TouchPhase::ENDED}));
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, PressAndReleaseInOneFrameStillShowsBegan) {
    Input::PressTouch(3, {1, 1});
    // Both events are queued before the frame, so the release has to be held back one frame or
    // BEGAN would be lost.
    Input::ReleaseTouch(3, {1, 1});
    Step();
    EXPECT_EQ(Phases(3), (Phase{TouchPhase::BEGAN}));
    Step();
    EXPECT_EQ(Phases(3), (Phase{TouchPhase::ENDED}));
}

TEST_F(InputTest, CanceledTouchIsReportedOnceThenGone) {
    Input::PressTouch(0, {1, 1});
    Step();
    Input::CancelTouch(0);
    Step();
    EXPECT_EQ(Phases(), (Phase{TouchPhase::CANCELED}));
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MultiTouchOnReportsEveryFinger) {
    Input::PressTouch(0, {1, 1});
    Input::PressTouch(1, {2, 2});
    Step();
    EXPECT_EQ(Input::touchCount(), 2);
}

TEST_F(InputTest, MultiTouchOffReportsOnlyTheFirstFingerDown) {
    Input::multiTouchEnabled = false;
    Input::PressTouch(0, {1, 1});
    Step();
    // Finger 0 is still down, so both this press and the tap of finger 2 must be ignored.
    Input::PressTouch(1, {2, 2});
    Tap({3, 3}, 2);
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // Moving and lifting an ignored finger must not leak into the touch being tracked: finger 0
    // stays STATIONARY.
    Input::MoveTouch(1, {5, 5});
    Input::ReleaseTouch(1, {5, 5});
    Step(3);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Phases(), (Phase{TouchPhase::STATIONARY}));
    // Once the first finger is up, a new press is reported.
    Input::ReleaseTouch(0, {1, 1});
    // One frame reports finger 0 as ENDED and the next clears it, so the new tap starts from no
    // touches.
    Step(2);
    Tap({7, 7}, 4);
    Step();
    EXPECT_EQ(Phases(4), (Phase{TouchPhase::BEGAN}));
}

TEST_F(InputTest, KeysAreDownForOneFrameAndHeldUntilReleased) {
    PressKey(zv::Key::ESCAPE);
    EXPECT_FALSE(Input::GetKeyDown(zv::Key::ESCAPE));
    Step();
    EXPECT_TRUE(Input::GetKeyDown(zv::Key::ESCAPE));
    EXPECT_TRUE(Input::GetKey(zv::Key::ESCAPE));
    EXPECT_FALSE(Input::GetKeyDown(zv::Key::A));
    Step();
    EXPECT_FALSE(Input::GetKeyDown(zv::Key::ESCAPE));
    EXPECT_TRUE(Input::GetKey(zv::Key::ESCAPE));
    Input::KeyUp(zv::Key::ESCAPE);
    Step();
    EXPECT_FALSE(Input::GetKey(zv::Key::ESCAPE));

    // Down and up inside one frame: seen as down that frame, not held.
    Input::KeyDown(zv::Key::LEFT);
    // Queued in the same frame as the press, so the press must still count as down although the
    // key is no longer held.
    Input::KeyUp(zv::Key::LEFT);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(zv::Key::LEFT));
    EXPECT_FALSE(Input::GetKey(zv::Key::LEFT));
}

TEST_F(InputTest, InputIsSeenByUpdateInTheSameFrame) {
    struct Reader : zv::Component {
        int began = 0;
        bool back = false;
        void Update() override {
            for (const zv::Touch& t : Input::touches())
                began += t.phase == TouchPhase::BEGAN;
            // GetKeyDown is true for one frame only, so the result is latched instead of
            // overwritten by later updates.
            back = back || Input::GetKeyDown(zv::Key::ESCAPE);
        }
    };
    auto* reader = scene().CreateGameObject("r")->AddComponent<Reader>();
    Tap({1, 1});
    PressKey(zv::Key::ESCAPE);
    Step();
    // Exactly 1 shows that the queued tap was applied before Update ran in that Step.
    EXPECT_EQ(reader->began, 1);
    EXPECT_TRUE(reader->back);
}

}  // namespace

namespace {

using zv::InputDevice;
using zv::PadButton;

TEST_F(InputTest, PadButtonsAndTheStickPressOnceAndTheLastDeviceFollowsThePlayer) {
    EXPECT_EQ(Input::lastDevice(), InputDevice::POINTER);
    Input::PadDown(PadButton::A);
    Step();
    EXPECT_TRUE(Input::GetPadDown(PadButton::A));
    EXPECT_TRUE(Input::GetPad(PadButton::A));
    EXPECT_EQ(Input::lastDevice(), InputDevice::GAMEPAD);
    Step();
    EXPECT_FALSE(Input::GetPadDown(PadButton::A));
    EXPECT_TRUE(Input::GetPad(PadButton::A));
    Input::PadUp(PadButton::A);
    Step();
    EXPECT_FALSE(Input::GetPad(PadButton::A));

    // B and Escape are both the back key.
    Input::PadDown(PadButton::B);
    Step();
    EXPECT_TRUE(Input::GetBackDown());
    // The pad release and the Escape press share a frame; the back key still reads as pressed, and
    // the keyboard becomes the last device.
    Input::PadUp(PadButton::B);
    PressKey(zv::Key::ESCAPE);
    Step();
    EXPECT_TRUE(Input::GetBackDown());
    EXPECT_EQ(Input::lastDevice(), InputDevice::KEYBOARD);
    Tap({10, 10});
    Step();
    EXPECT_EQ(Input::lastDevice(), InputDevice::POINTER);

    // The stick: down past half its travel, up again below a third, and a
    // stick wavering between the two does not press again.
    const struct {
        glm::vec2 stick;
        bool down;
        bool held;
    } steps[] = {
        {{0.0f, -0.45f}, false, false}, {{0.0f, -0.6f}, true, true},   {{0.0f, -0.4f}, false, true},
        {{0.0f, -0.55f}, false, true},  {{0.0f, -0.2f}, false, false}, {{0.0f, -0.7f}, true, true},
    };
    // Row by row: -0.45 is short of half, -0.6 presses, -0.4 and -0.55 keep it held without a
    // second press, -0.2 releases, and -0.7 presses anew. The rows depend on each other, so their
    // order matters.
    for (size_t i = 0; i < std::size(steps); ++i) {
        Input::SetStick(steps[i].stick);
        Step();
        EXPECT_EQ(Input::GetPadDown(PadButton::STICK_DOWN), steps[i].down) << "step " << i;
        EXPECT_EQ(Input::GetPad(PadButton::STICK_DOWN), steps[i].held) << "step " << i;
        // Negative y is down, so the opposite direction must stay off throughout.
        EXPECT_FALSE(Input::GetPad(PadButton::STICK_UP));
    }
    EXPECT_EQ(Input::lastDevice(), InputDevice::GAMEPAD);
}

}  // namespace
