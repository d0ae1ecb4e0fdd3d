// SPDX-License-Identifier: MIT
// The screen controller: the current screen state, every screen's object and
// controlling component, the player record for the whole run and the outcome
// flags of the attempt being played. Every change of screen ends in
// SetUIState; UITransition and the fade routine delay it until an exit
// animation or a fade has played. EndGame and LoseGame turn the last
// character's arrival, a bomb at the finish or the countdown running out
// into the win and lose screens. The back key and the application going to
// the background are handled here too, and the boot's screen loading
// (Preload, LoadUIInit, LoadingComplete) lives here because the screens'
// fields do. Every screen class and the gameplay components reach it
// through Instance().
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingletonComponent.h"
#include "game/data/UserData.h"
#include "game/play/Attempt.h"
#include "game/screens/Screen.h"
#include "game/screens/UISTATE.h"

namespace zv {
class Animator;
class RectTransform;
}  // namespace zv

namespace game {

class UIMainMenu;
class UILoading;
class UITutorial;
class UIGameplay;
class UILose;
class UIWin;
class UILeaveConfirm;
class UIPause;
class UISetting;
class UIReward;
class UIFade;
class UICoin;
class UIShop;

class UIManager : public zv::SingletonComponent<UIManager, zv::Creation::Published> {
public:
    static constexpr const char* UI_PATH = "Prefabs/UI/";
    // Time between the last character's arrival and the win screen.
    static constexpr float WIN_DELAY = 1.5f;
    static constexpr float SCREEN_EXIT_SECONDS = 0.5f;
    static constexpr float DIALOG_EXIT_SECONDS = 0.3f;
    // Each half of a fade: cover, then uncover.
    static constexpr float FADE_SECONDS = 0.3f;
    // The game's frame rate: set at start here, and again by the services
    // controller when it wakes (SDKController::FRAME_RATE is this one).
    static constexpr int FRAME_RATE = 30;

    bool useTestLevel = false;
    int32_t testLevel = 1;
    // A designer's run (a stage file from any path): the player's record is
    // read but never saved, the attempt follows the rules of `testLevel`
    // (the countdown runs unless it is 1), no tutorial is shown and the
    // screens name the file's stage instead of a level.
    bool designerRun = false;
    // The UI root; every screen is created under it.
    zv::Ref<zv::GameObject> canvas;
    zv::Ref<zv::RectTransform> canvasRT;

    zv::Ref<zv::GameObject> UILoading;
    zv::Ref<zv::GameObject> UIMainMenu;
    zv::Ref<zv::GameObject> UITutorial;
    zv::Ref<zv::GameObject> UIGameplay;
    zv::Ref<zv::GameObject> UILose;
    zv::Ref<zv::GameObject> UIWin;
    zv::Ref<zv::GameObject> UILeaveConfirm;
    zv::Ref<zv::GameObject> UIPause;
    zv::Ref<zv::GameObject> UISetting;
    zv::Ref<zv::GameObject> UIShop;
    zv::Ref<zv::GameObject> UIReward;
    zv::Ref<zv::GameObject> UIFade;
    zv::Ref<zv::GameObject> UIRaycast;
    zv::Ref<zv::GameObject> UICoin;

    zv::Ref<game::UILoading> uiLoading;
    // The screens made from the screen table (UIManager.cpp).
    ScreenRef<game::UIMainMenu> uiMainMenu;
    ScreenRef<game::UITutorial> uiTutorial;
    ScreenRef<game::UIGameplay> uiGameplay;
    ScreenRef<game::UILose> uiLose;
    ScreenRef<game::UIWin> uiWin;
    ScreenRef<game::UILeaveConfirm> uiLeaveConfirm;
    ScreenRef<game::UIPause> uiPause;
    ScreenRef<game::UISetting> uiSetting;
    ScreenRef<game::UIReward> uiReward;
    ScreenRef<game::UIFade> uiFade;
    ScreenRef<game::UICoin> uiCoin;
    ScreenRef<game::UIShop> uiShop;

    UserData userData;
    // The attempt in play; the fields after it are its values under their
    // own names. The pending coins are read here and changed only through
    // the attempt's operations.
    Attempt attempt;
    const int32_t& tempCoins = attempt.tempCoins();
    int32_t& kibboWinCounter = attempt.kibboWinCounter;
    int32_t& kibboLength = attempt.kibboLength;
    float& timer = attempt.timer;
    bool& isWin = attempt.isWin;
    bool& isLose = attempt.isLose;
    bool& isCheckLose = attempt.isCheckLose;
    UISTATE currState = UISTATE::LOADING;

    // Publishes the record and the attempt for the layers below
    // (PlayerRecord, AttemptEvents); OnDestroy withdraws them.
    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    // The persisted values of the player record. Every setter stores the
    // value into `userData` and saves the whole record at once.
    int Level() const { return userData.level; }
    // What the screens call the stage played: "Level N", or in a designer's
    // run the stage file's own label (its file name when it has none).
    std::string LevelLabel() const;
    void SetLevel(int value);
    int Coins() const { return userData.coin; }
    // Refreshes the coin counter's label before it saves.
    void SetCoins(int value);
    int GiftCounter() const { return userData.giftCounter; }
    void SetGiftCounter(int value);
    // The list itself: a purchase appends to it in place and saves through
    // SetEquippedSkin.
    std::vector<std::string>& CollectedSkin() { return userData.collectedSkin; }
    void SetCollectedSkin(std::vector<std::string> value);
    const std::string& EquippedSkin() const { return userData.equippedSkin; }
    void SetEquippedSkin(std::string value);
    int SkinCounter() const { return userData.skinCounter; }
    void SetSkinCounter(int value);
    int SkinTheme() const { return userData.skintheme; }
    void SetSkinTheme(int value);
    int SkyCounter() const { return userData.skyCounter; }
    void SetSkyCounter(int value);
    int SkyTheme() const { return userData.skyTheme; }
    void SetSkyTheme(int value);

    void SetUIState(UISTATE nextState);
    void UITransition(zv::Ref<zv::Animator> anim, std::string strAnim, zv::Ref<zv::GameObject> thisObj,
                      UISTATE nextState, float duration);
    void FadeTransition(UISTATE nextState);
    // The fade as a routine, for screens that start it themselves. A fade
    // asked for while one runs is ignored.
    zv::Routine FadeRoutine(UISTATE nextState);
    bool isFading() const { return fading_; }
    void EndGame();
    void LoseGame(bool isBomb);
    // Pays the attempt's pending coins into the record (Attempt::TakeCoins).
    void AddCoins();
    // The one way coins reach the record: `amount` more, stopping at the
    // limit rather than wrapping; saves once. A coin flight pays each
    // arriving share through it, AddCoins the whole.
    void CreditCoins(int64_t amount);
    // The device back key, as pressed now (Update calls it when the key went down).
    void BackKey();
    // True while a transition's blocker or a fade keeps presses and the back key out.
    bool IsInputBlocked() const;

    // The boot's steps.
    zv::Routine Preload();
    zv::Routine Load(std::string path, std::function<void(zv::GameObject*)> act,
                     zv::Ref<zv::GameObject> parent);
    zv::Routine LoadUIInit();
    void LoadingComplete();

    // One row per screen: everything the state machine does with it.
    struct ScreenRow {
        // The template under Prefabs/UI/, and the registered type of its
        // controlling component (none for the blocker).
        const char* path;
        const char* type;
        zv::Ref<zv::GameObject> UIManager::*object;
        void (*take)(UIManager&, Screen*);
        // The state the screen stands for, if any, with what entering it
        // does beyond the common prologue, and what the back key does in it.
        bool hasState;
        UISTATE state;
        const char* stateName;
        void (UIManager::*enter)();
        void (UIManager::*back)();
        // Hidden by every change of state.
        bool hidden;
        // Its place in the boot's Init calls (0: no Init).
        int initOrder;
    };
    static const std::vector<ScreenRow>& ScreenTable();

private:
    static const ScreenRow* RowOf(UISTATE state);
    void EnterMainMenu();
    void EnterGameplay();
    void EnterWin();
    void EnterLose();
    void EnterLeaveConfirm();
    void EnterShop();
    void EnterPause();
    void EnterSetting();
    void BackFromMainMenu();
    void BackFromLeaveConfirm();
    void BackFromShop();
    void BackFromSetting();
    void BackFromPause();
    void BackFromGameplay();
    void BackFromResult();

    zv::Routine TransitionRoutine(zv::Ref<zv::Animator> anim, std::string strAnim,
                                  zv::Ref<zv::GameObject> thisObj, UISTATE nextState, float duration);
    zv::Routine WinRoutine();
    void SetCoinAnim(const std::string& name);
    // Between levels: a fade from the win, reward or lose screen to the next
    // attempt asks for an interstitial, unless a rewarded video was shown on
    // that screen or the level left was the tutorial's.
    void AskForInterstitial(UISTATE nextState);
    static void SetActive(const zv::Ref<zv::GameObject>& object, bool value);
    static bool IsActive(const zv::Ref<zv::GameObject>& object);

    bool fading_ = false;
    // Rewarded videos shown when the current win or lose screen opened.
    int rewardedAtResult_ = 0;
};

}  // namespace game
