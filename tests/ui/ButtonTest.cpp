// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/resources/Template.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIInputSystem.h"
#include "tests/support/EngineTest.h"

namespace {

// Bound by name from a template; counts touches the game itself sees.
class ClickProbe : public zv::Component {
public:
    // Both handlers raise this, so the count alone can't tell which one ran; lastArgument, set
    // only by OnClickedWith, can.
    int clicks = 0;
    std::string lastArgument;
    int touchesSeen = 0;
    void OnClicked() { ++clicks; }
    void OnClickedWith(const std::string& arg) {
        ++clicks;
        lastArgument = arg;
    }
    void Update() override {
        for (const auto& t : zv::Input::touches()) {
            // Counting only BEGAN makes a touch that lasts several frames count once.
            if (t.phase == zv::TouchPhase::BEGAN)
                ++touchesSeen;
        }
    }
};

// A template finds the type and its handlers through these strings, so they must stay the same as
// the names in the JSON of ATemplateBindsItsHandlerByName.
ZV_REGISTER_TYPE(ClickProbe) {
    type.Operation("OnClicked", &ClickProbe::OnClicked)
        .Operation("OnClickedWith", &ClickProbe::OnClickedWith);
}

// Gives each test a fresh canvas to put buttons on. Buttons are placed in reference units but taps
// are in pixels, and the tests use the same numbers for both, which holds only while the canvas
// scale is 1.
class ButtonTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvasObject = scene().CreateGameObject("Canvas");
        canvasObject->AddComponent<zv::Canvas>();
        canvasObject->AddComponent<zv::RectTransform>();
    }

    // A button with an image, centred at `center` (reference units from bottom-left).
    zv::Button* MakeButton(const char* name, glm::vec2 center, glm::vec2 size, int* clicks,
                           zv::Transform* parent = nullptr) {
        // Without a parent the button goes directly under the canvas. Creation order is then
        // sibling order, which decides who is on top where buttons overlap.
        auto* object = scene().CreateGameObject(name, parent ? parent : &canvasObject->transform());
        auto* rt = object->AddComponent<zv::RectTransform>();
        // With both anchors on one point, sizeDelta is the whole size, not a margin added to the
        // parent's. Centre 500 and size 300 cover 350 to 650.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = center;
        rt->sizeDelta = size;
        object->AddComponent<zv::Image>();
        auto* button = object->AddComponent<zv::Button>();
        // The listener keeps the pointer, so the caller's counter must live as long as the button
        // can still be clicked.
        button->AddListener([clicks] { ++*clicks; });
        return button;
    }

    // Covers the whole canvas: the anchors span the parent and sizeDelta adds nothing. Being
    // created last among its siblings, it lies above the buttons made before it.
    zv::GameObject* MakeBlocker() {
        auto* object = scene().CreateGameObject("Blocker", &canvasObject->transform());
        auto* rt = object->AddComponent<zv::RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        // Fully transparent, to show that a graphic stops presses by its rectangle and not by what
        // can be seen of it.
        object->AddComponent<zv::Image>()->color = {0, 0, 0, 0};
        return object;
    }

    // Two frames pass after the tap, so callers can check counters straight away without stepping
    // themselves.
    void TapAndRelease(glm::vec2 pixel) {
        Tap(pixel);
        Step(2);
    }

    zv::GameObject* canvasObject = nullptr;
};

TEST_F(ButtonTest, TheTopmostSiblingTakesThePressAndABlockerStopsEverything) {
    int back = 0, front = 0;
    MakeButton("Back", {500, 500}, {300, 300}, &back);
    MakeButton("Front", {600, 600}, {300, 300}, &front);

    // Back covers 350 to 650 on both axes and Front 450 to 750, so 400 lies in Back alone while
    // 620 lies in both.
    TapAndRelease({400, 400});  // only the back button is here
    TapAndRelease({620, 620});  // both overlap; the later sibling is on top
    EXPECT_EQ(back, 1);
    EXPECT_EQ(front, 1);

    zv::GameObject* blocker = MakeBlocker();
    TapAndRelease({400, 400});
    TapAndRelease({620, 620});
    // Unchanged counts mean the blocker took both taps, over one button as well as over two.
    EXPECT_EQ(back, 1);
    EXPECT_EQ(front, 1);

    // Deactivating is enough to let presses through again; the blocker need not be destroyed.
    blocker->SetActive(false);
    TapAndRelease({620, 620});
    EXPECT_EQ(front, 2);
}

TEST_F(ButtonTest, ALabelInsideTheButtonPassesThePressToIt) {
    int clicks = 0;
    zv::Button* button = MakeButton("Play", {540, 960}, {400, 200}, &clicks);
    auto* label = scene().CreateGameObject("Label", &button->transform());
    auto* rt = label->AddComponent<zv::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    // As a raycast target the label, which fills the button and is drawn over it, is what the
    // touch meets first. The click then has to find its way to the parent's Button.
    label->AddComponent<zv::Text>()->raycastTarget = true;
    TapAndRelease({540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ANonInteractableButtonIgnoresClicksAndIsTinted) {
    int clicks = 0, beneath = 0;
    // Made first, so it lies under Pause. Both are centred on the tap, so a click leaking through
    // the disabled button would show up in this counter.
    MakeButton("Beneath", {540, 960}, {400, 400}, &beneath);
    zv::Button* button = MakeButton("Pause", {540, 960}, {200, 200}, &clicks);
    button->interactable = false;
    TapAndRelease({540, 960});
    EXPECT_EQ(clicks, 0);
    // It still covers what lies beneath it.
    EXPECT_EQ(beneath, 0);
    EXPECT_EQ(button->GetComponent<zv::Image>()->tint, button->disabledColor);

    // Setting the flag back restores both the clicks and the normal tint, with no other call
    // needed.
    button->interactable = true;
    TapAndRelease({540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->GetComponent<zv::Image>()->tint, button->normalColor);
}

TEST_F(ButtonTest, AClickNeedsTheReleaseOverTheSameButton) {
    int a = 0, b = 0;
    zv::Button* first = MakeButton("A", {300, 300}, {200, 200}, &a);
    MakeButton("B", {800, 300}, {200, 200}, &b);

    // The touch is driven by hand, with a frame after each change, so that the button meets press,
    // drag and release one at a time. A covers x 200 to 400 and B 700 to 900, so the release lands
    // on B, which never had the press.
    zv::Input::PressTouch(0, {300, 300});
    Step();
    EXPECT_TRUE(first->pressed());
    EXPECT_EQ(first->GetComponent<zv::Image>()->tint, first->pressedColor);
    zv::Input::MoveTouch(0, {800, 300});
    Step();
    zv::Input::ReleaseTouch(0, {800, 300});
    Step();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(first->pressed());

    // Dragging off and back on still clicks.
    zv::Input::PressTouch(0, {300, 300});
    Step();
    zv::Input::MoveTouch(0, {900, 900});
    Step();
    // The release point differs from the press point but is still within A (200 to 400 on both
    // axes). Only the button under the release matters, not the path or the exact spot.
    zv::Input::ReleaseTouch(0, {310, 290});
    Step();
    EXPECT_EQ(a, 1);
}

TEST_F(ButtonTest, TouchesTheButtonTakesStayVisibleToTheGame) {
    int clicks = 0;
    MakeButton("Retry", {540, 960}, {300, 300}, &clicks);
    // The probe sits on an object outside the canvas and reads the touches in its own Update, as
    // game code would.
    auto* probe = scene().CreateGameObject("Game")->AddComponent<ClickProbe>();
    TapAndRelease({540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->touchesSeen, 1);
}

TEST_F(ButtonTest, AListenerThatDeactivatesItsScreenIsSafe) {
    int clicks = 0;
    auto* screen = scene().CreateGameObject("Screen", &canvasObject->transform());
    auto* screenRect = screen->AddComponent<zv::RectTransform>();
    screenRect->anchorMin = {0, 0};
    screenRect->anchorMax = {1, 1};
    screenRect->sizeDelta = {0, 0};
    zv::Button* button = MakeButton("Close", {540, 960}, {300, 300}, &clicks, &screen->transform());
    // Listeners add up: the counter from MakeButton, then one that hides the button's own parent,
    // then one that destroys it. The last must still run although the screen is already inactive.
    button->AddListener([&] { screen->SetActive(false); });
    button->AddListener([&] { scene().Destroy(screen); });
    // Taken before the tap, because the raw pointer can't tell whether its object still exists,
    // while the reference turns false once it is gone.
    zv::Ref<zv::GameObject> screenRef(screen);
    TapAndRelease({540, 960});
    EXPECT_EQ(clicks, 1);
    Step();
    EXPECT_FALSE(screenRef);
}

TEST_F(ButtonTest, ATemplateBindsItsHandlerByName) {
    // The button sits on the child but the probe on the root, so the "." reference has to lead to
    // the template's root for the handler to be found. The button covers 390 to 690 by 900 to
    // 1020, around the tap below.
    const char* text = R"({
      "name": "UIPause",
      "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                      { "type": "ClickProbe" } ],
      "children": [
        { "name": "Resume",
          "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
              "anchoredPosition": [540, 960], "sizeDelta": [300, 120] },
            { "type": "Image", "color": [1, 1, 1, 1] },
            { "type": "Button", "onClickTarget": { "ref": "." },
              "onClickOperation": "OnClickedWith", "onClickArgument": "resume" } ] } ] })";
    auto prefab = zv::Template::Parse("Test/UIPause", text);
    // An assertion that ends the test, since the next line dereferences the result.
    ASSERT_TRUE(prefab);
    zv::GameObject* root = zv::Instantiate(*prefab, &canvasObject->transform());
    ASSERT_TRUE(root);
    auto* probe = root->GetComponent<ClickProbe>();
    TapAndRelease({540, 960});
    EXPECT_EQ(probe->clicks, 1);
    EXPECT_EQ(probe->lastArgument, "resume");
}

TEST_F(ButtonTest, AnUnknownOperationIsLoggedNotFatal) {
    int clicks = 0;
    zv::Button* button = MakeButton("Odd", {540, 960}, {300, 300}, &clicks);
    // The target is a real object, so the operation's name is the only thing that can't be
    // resolved. The listener from MakeButton must be called all the same.
    button->onClickTarget = &button->gameObject();
    button->onClickOperation = "NoSuchThing";
    TapAndRelease({540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log->Contains("NoSuchThing"));
}

}  // namespace
