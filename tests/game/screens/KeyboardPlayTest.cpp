// SPDX-License-Identifier: MIT
// The game played without a pointer: the focus over the real screens (its
// order, where it may go, the ring), the keys of play (number keys in the
// order the player sees the electromagnets, the shutdown key, the hints),
// and the first level won from the menu with the keyboard alone and with a
// game controller alone (SDL's virtual joystick, polled by the engine as a
// real one is).
#include "engine/app/Gamepads.h"
#include "engine/ui/FocusTarget.h"
#include "engine/ui/UIFocus.h"
#include "engine/ui/UIInputSystem.h"
#include "game/rewards/UISkinButton.h"
#include "game/screens/PlayKeys.h"
#include "game/screens/SolutionPlayer.h"
#include "tests/game/screens/ScreenTest.h"
#include "tests/support/VirtualPad.h"

namespace zvtest {
namespace {

using game::UISTATE;
using zv::Key;
using zv::PadButton;

class KeyboardPlayTest : public ScreenTest {
protected:
    zv::UIFocus& focus() { return engine->scene().GetSystem<zv::UIInputSystem>().focus(); }

    // A key pressed and let go, then the frames to act on it.
    void Hit(Key key) {
        zv::Input::KeyDown(key);
        zv::Input::KeyUp(key);
        Step(2);
    }
    void ShiftTab() {
        zv::Input::KeyDown(Key::SHIFT);
        Hit(Key::TAB);
        zv::Input::KeyUp(Key::SHIFT);
        Step();
    }
    // The controls the focus can reach now, in its order.
    std::vector<zv::Component*> Order() {
        std::vector<zv::Component*> out;
        for (const auto& item : focus().Collect())
            out.push_back(item.control());
        return out;
    }
    // Tabs until `control` has the focus; false if a whole round missed it.
    bool TabTo(zv::Component* control) {
        for (size_t i = 0; i <= Order().size() && focus().focused() != control; ++i)
            Hit(Key::TAB);
        return focus().focused() == control;
    }
    game::PlayKeys& playKeys() { return *engine->scene().FindObjectOfType<game::PlayKeys>(); }
};

TEST_F(KeyboardPlayTest, FocusFollowsTheMenuLayoutInPortraitAndLandscape) {
    WaitForMenu();
    game::UIMainMenu& menu = *ui->uiMainMenu;
    std::vector<zv::Component*> expected = {menu.play.Get(), menu.skin.Get(), menu.settings.Get()};
    for (auto [width, height] : {std::pair{1080, 1920}, std::pair{1280, 720}, std::pair{540, 960}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        zv::Screen::width = width;
        zv::Screen::height = height;
        Step();
        EXPECT_EQ(Order(), expected);
    }
    zv::Screen::Reset();
    Step();

    // The first key only shows the ring, on the first control.
    EXPECT_FALSE(focus().ringVisible());
    Hit(Key::TAB);
    EXPECT_TRUE(focus().ringVisible());
    EXPECT_EQ(focus().focused(), menu.play.Get());
    ASSERT_NE(focus().ring(), nullptr);
    EXPECT_TRUE(focus().ring()->activeSelf());
    Hit(Key::TAB);
    EXPECT_EQ(focus().focused(), menu.skin.Get());
    Hit(Key::TAB);
    EXPECT_EQ(focus().focused(), menu.settings.Get());
    Hit(Key::TAB);
    EXPECT_EQ(focus().focused(), menu.play.Get()) << "Tab wraps round";
    ShiftTab();
    EXPECT_EQ(focus().focused(), menu.settings.Get());

    // The arrows go to the nearest control that way, and stop at the edge.
    const std::pair<Key, zv::Component*> moves[] = {
        {Key::LEFT, menu.skin.Get()},     {Key::LEFT, menu.skin.Get()}, {Key::UP, menu.play.Get()},
        {Key::UP, menu.play.Get()},       {Key::DOWN, menu.skin.Get()}, {Key::RIGHT, menu.settings.Get()},
        {Key::DOWN, menu.settings.Get()},
    };
    for (auto [key, after] : moves) {
        Hit(key);
        EXPECT_EQ(focus().focused(), after);
    }
    EXPECT_EQ(ui->currState, UISTATE::MAINMENU) << "moving the focus presses nothing";

    // A tap hides the ring; the next key brings it back where it was.
    zv::Input::Tap({5.0f, 5.0f});
    Step(2);
    EXPECT_FALSE(focus().ringVisible());
    EXPECT_FALSE(focus().ring()->activeSelf());
    Hit(Key::LEFT);
    EXPECT_TRUE(focus().ringVisible());
    EXPECT_EQ(focus().focused(), menu.settings.Get());
}

TEST_F(KeyboardPlayTest, FocusStaysInTheTopmostScreen) {
    WaitForMenu();
    Hit(Key::TAB);
    // The settings dialog over the menu, which stays visible beneath it.
    ASSERT_TRUE(TabTo(ui->uiMainMenu->settings.Get()));
    Hit(Key::RETURN);
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::SETTING);
    ASSERT_TRUE(ui->UIMainMenu->activeInHierarchy());
    game::UISetting& setting = *ui->uiSetting;
    std::vector<zv::Component*> dialog = {setting.sound.Get(), setting.vibrate.Get(), setting.confirm.Get()};
    EXPECT_EQ(Order(), dialog);
    EXPECT_EQ(focus().focused(), setting.sound.Get()) << "a new screen starts at its first control";

    // While a transition's blocker is up there is nothing to focus.
    ASSERT_TRUE(TabTo(setting.confirm.Get()));
    Hit(Key::SPACE);
    ASSERT_TRUE(ui->IsInputBlocked());
    EXPECT_TRUE(Order().empty());
    EXPECT_FALSE(focus().ringVisible());
    WaitUntilSettled();
    EXPECT_EQ(ui->currState, UISTATE::MAINMENU);
    EXPECT_EQ(focus().focused(), ui->uiMainMenu->play.Get());

    // The shop: its back button first, the skins row by row, its buy button last.
    ASSERT_TRUE(TabTo(ui->uiMainMenu->skin.Get()));
    Hit(Key::RETURN);
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::SHOP);
    std::vector<zv::Component*> order = Order();
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order.front(), ui->uiShop->back.Get());
    zv::Component* last = order.back();
    EXPECT_TRUE(last == ui->uiShop->unlock.Get() || last == ui->uiShop->equip.Get());
    std::vector<zv::Button*> cells;
    for (auto& cell : ui->uiShop->uiSkinButton) {
        auto* button = cell->GetComponent<zv::Button>();
        if (std::find(order.begin(), order.end(), button) != order.end())
            cells.push_back(button);
    }
    ASSERT_GE(cells.size(), 2u);
    for (size_t i = 1; i < cells.size(); ++i) {
        // Each skin after the one before it: to its right, or on a lower row.
        auto at = [&](zv::Button* b) { return std::find(order.begin(), order.end(), b) - order.begin(); };
        EXPECT_LT(at(cells[i - 1]), at(cells[i])) << "skin " << i;
    }
    // Esc is still back.
    PressBack();
    WaitUntilSettled();
    EXPECT_EQ(ui->currState, UISTATE::MAINMENU);
}

TEST_F(KeyboardPlayTest, ReturnClicksAsTheKeyComesUpLikeATapOnRelease) {
    WaitForMenu();
    Hit(Key::TAB);
    ASSERT_TRUE(TabTo(ui->uiMainMenu->skin.Get()));
    zv::Input::KeyDown(Key::RETURN);
    Step(3);
    EXPECT_TRUE(ui->uiMainMenu->skin->pressed());
    EXPECT_EQ(ui->currState, UISTATE::MAINMENU) << "nothing happens while the key is held";
    zv::Input::KeyUp(Key::RETURN);
    Step();
    EXPECT_FALSE(ui->uiMainMenu->skin->pressed());
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::SHOP; }, 60));
    EXPECT_EQ(vibrator->requests.size(), 1u) << "the button's own feedback, as for a tap";
}

TEST_F(KeyboardPlayTest, NumberKeysFollowTheElectromagnetsOnScreenAndSPressesTheShutdown) {
    WaitForMenu();
    EnterGameplay();
    PlayLevel(12);
    auto electros = ElectroMagnets();
    ASSERT_EQ(electros.size(), 2u);
    // The one further up the screen is 1.
    std::sort(electros.begin(), electros.end(), [this](auto* a, auto* b) {
        return ScreenPointOf(a->transform().position()).y > ScreenPointOf(b->transform().position()).y;
    });
    EXPECT_EQ(playKeys().ScreenOrder(), electros);
    EXPECT_EQ(playKeys().visibleHints(), 0) << "no hints before a key is used";

    Hit(Key::DIGIT_2);
    EXPECT_TRUE(AllOn(*electros[1]));
    EXPECT_TRUE(AllOff(*electros[0]));
    EXPECT_TRUE(gm->startTimer) << "a key starts the countdown as a tap does";
    Hit(Key::DIGIT_1);
    EXPECT_TRUE(AllOn(*electros[0]));
    Hit(Key::DIGIT_3);  // no third electromagnet: nothing
    EXPECT_TRUE(AllOn(*electros[0]) && AllOn(*electros[1]));
    EXPECT_EQ(playKeys().visibleHints(), 3) << "two electromagnets and the shutdown button";

    Hit(game::PlayKeys::SHUTDOWN_KEY);
    EXPECT_EQ(ui->uiGameplay->limitShutdown, 1);
    EXPECT_TRUE(AllOff(*electros[0]) && AllOff(*electros[1]));

    // Space switches the electromagnet in focus: the first, as play begins.
    EXPECT_EQ(focus().focused(), electros[0]->GetComponent<zv::FocusTarget>());
    Hit(Key::SPACE);
    EXPECT_TRUE(AllOn(*electros[0]));
    Hit(Key::DOWN);
    EXPECT_EQ(focus().focused(), electros[1]->GetComponent<zv::FocusTarget>());

    // Paused, the keys of play do nothing and the hints go.
    PressBack();
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::PAUSE);
    Hit(Key::DIGIT_2);
    Hit(game::PlayKeys::SHUTDOWN_KEY);
    EXPECT_TRUE(AllOff(*electros[1]));
    EXPECT_EQ(ui->uiGameplay->limitShutdown, 1);
    EXPECT_EQ(playKeys().visibleHints(), 0);
    std::vector<zv::Component*> pause = {ui->uiPause->resume.Get(), ui->uiPause->home.Get()};
    EXPECT_EQ(Order(), pause);
    // A tap hides the hints as it hides the ring.
    PressBack();
    WaitUntilSettled();
    Hit(Key::DIGIT_1);
    EXPECT_GT(playKeys().visibleHints(), 0);
    zv::Input::Tap({5.0f, 5.0f});
    Step(2);
    EXPECT_EQ(playKeys().visibleHints(), 0);
}

TEST_F(KeyboardPlayTest, FirstLevelWonFromTheMenuWithTheKeyboardOnly) {
    WaitForMenu();
    Hit(Key::RETURN);  // shows the ring, on Play
    ASSERT_EQ(focus().focused(), ui->uiMainMenu->play.Get());
    Hit(Key::RETURN);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::GAMEPLAY; }, 60));
    WaitUntilSettled();
    ASSERT_EQ(ui->Level(), 1);
    // The tutorial's button, then the electromagnet by its number.
    ASSERT_EQ(focus().focused(), ui->uiTutorial->nextStep.Get());
    Hit(Key::RETURN);
    StepSeconds(4.5);
    std::string error;
    std::optional<game::Solution> solution = game::StoredSolution(1, error);
    ASSERT_TRUE(solution) << error;
    for (const game::SolutionStep& step : *solution) {
        ASSERT_EQ(step.magnet, 0);
        Hit(Key::DIGIT_1);
        StepSeconds(step.wait);
    }
    ASSERT_TRUE(StepUntil([this] { return ui->isWin; }, 30 * 30));
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::WIN; }, 90));
    WaitUntilSettled();
    ASSERT_TRUE(TabTo(ui->uiWin->next.Get()));
    Hit(Key::RETURN);
    ASSERT_TRUE(StepUntil([this] { return ui->isFading(); }, 300));
    WaitUntilSettled();
    EXPECT_EQ(ui->currState, UISTATE::GAMEPLAY);
    EXPECT_EQ(ui->Level(), 2);
    EXPECT_EQ(zv::Input::lastDevice(), zv::InputDevice::KEYBOARD) << "no pointer was used";
    EXPECT_TRUE(ErrorLines().empty()) << (ErrorLines().empty() ? "" : ErrorLines().front());
}

class GamepadPlayTest : public KeyboardPlayTest {
protected:
    void SetUp() override {
        KeyboardPlayTest::SetUp();
        ASSERT_TRUE(zv::Gamepads::Open());
        std::string why;
        ASSERT_TRUE(pad.Attach(why)) << why;
        ASSERT_TRUE(StepUntil([] { return zv::Gamepads::count() == 1; }, 10)) << "the engine opens the pad";
    }
    void TearDown() override {
        pad.Detach();
        zv::Gamepads::Close();
        KeyboardPlayTest::TearDown();
    }
    void Push(PadButton button) {
        pad.Set(button, true);
        Step();
        pad.Set(button, false);
        Step(2);
    }
    void Nudge(float x, float y) {
        pad.SetStick(x, y);
        Step();
        pad.SetStick(0.0f, 0.0f);
        Step(2);
    }
    VirtualPad pad;
};

TEST_F(GamepadPlayTest, FirstLevelWonFromTheMenuWithAGameControllerOnly) {
    WaitForMenu();
    Push(PadButton::DPAD_DOWN);  // shows the ring, on Play
    ASSERT_EQ(zv::Input::lastDevice(), zv::InputDevice::GAMEPAD);
    ASSERT_EQ(focus().focused(), ui->uiMainMenu->play.Get());
    // The stick moves the focus too; B is back.
    Nudge(0.0f, -0.9f);
    EXPECT_EQ(focus().focused(), ui->uiMainMenu->skin.Get());
    Nudge(0.0f, 0.9f);
    EXPECT_EQ(focus().focused(), ui->uiMainMenu->play.Get());
    Push(PadButton::B);
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::LEAVECONFIRM);
    Push(PadButton::B);
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::MAINMENU);

    Push(PadButton::A);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::GAMEPLAY; }, 60));
    WaitUntilSettled();
    ASSERT_EQ(focus().focused(), ui->uiTutorial->nextStep.Get());
    Push(PadButton::A);
    StepSeconds(4.5);
    game::ElectroMagnet& electro = *ElectroMagnets().at(0);
    EXPECT_EQ(focus().focused(), electro.GetComponent<zv::FocusTarget>());
    // Start pauses and resumes.
    Push(PadButton::START);
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::PAUSE);
    Push(PadButton::START);
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::GAMEPLAY);
    std::string error;
    std::optional<game::Solution> solution = game::StoredSolution(1, error);
    ASSERT_TRUE(solution) << error;
    for (const game::SolutionStep& step : *solution) {
        ASSERT_EQ(step.magnet, 0);
        Push(PadButton::A);
        StepSeconds(step.wait);
    }
    ASSERT_TRUE(StepUntil([this] { return ui->isWin; }, 30 * 30));
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::WIN; }, 90));
    WaitUntilSettled();
    for (int i = 0; i < 4 && focus().focused() != ui->uiWin->next.Get(); ++i)
        Push(PadButton::DPAD_DOWN);
    ASSERT_EQ(focus().focused(), ui->uiWin->next.Get());
    Push(PadButton::A);
    ASSERT_TRUE(StepUntil([this] { return ui->isFading(); }, 300));
    WaitUntilSettled();
    EXPECT_EQ(ui->currState, UISTATE::GAMEPLAY);
    EXPECT_EQ(ui->Level(), 2);
    EXPECT_EQ(zv::Input::lastDevice(), zv::InputDevice::GAMEPAD);
    EXPECT_TRUE(ErrorLines().empty()) << (ErrorLines().empty() ? "" : ErrorLines().front());
}

}  // namespace
}  // namespace zvtest
