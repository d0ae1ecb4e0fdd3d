// SPDX-License-Identifier: MIT
#include "game/data/CoinMath.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/anim/Animator.h"
#include "engine/core/Catalogue.h"
#include "engine/core/Time.h"
#include "engine/core/TypeNames.h"
#include "engine/input/Input.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/data/PlayerRecord.h"
#include "game/data/Quarvel.h"
#include "game/data/SoundManager.h"
#include "game/data/VibrateController.h"
#include "game/play/AttemptEvents.h"
#include "game/play/GameManager.h"
#include "game/play/Kibbo.h"
#include "game/screens/GameEvents.h"
#include "game/screens/ScreenFeedback.h"
#include "game/screens/ScreenServices.h"
#include "game/screens/UICoin.h"
#include "game/screens/UIFade.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UILeaveConfirm.h"
#include "game/screens/UILoading.h"
#include "game/screens/UILose.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UIManager.h"
#include "game/screens/UIPause.h"
#include "game/screens/UISetting.h"
#include "game/screens/UITutorial.h"

namespace game {

namespace {

// Clears a flag when the routine frame holding it goes, however it ends.
struct FlagGuard {
    // The flag is a member of the owner, so it may be written only while the owner still exists.
    // The reference is tested for that in the destructor.
    zv::Ref<UIManager> owner;
    bool* flag;
    ~FlagGuard() {
        if (owner)
            *flag = false;
    }
};

}  // namespace

// The screens, in the order they are made. A new screen is its class
// (deriving from Screen), its template and one row here.
const std::vector<UIManager::ScreenRow>& UIManager::ScreenTable() {
    using UI = UIManager;
    // Built once on the first call and kept for the whole run. RowOf hands out pointers into it
    // and Preload's callbacks hold references to its rows across waits, so it must not become a
    // temporary or be changed later.
    static const std::vector<ScreenRow> table = {
        // path, component type, object field, component field,
        // state?, state, name, entry, back key, hidden, Init order
        {"Prefabs/UI/UIMainMenu", "UIMainMenu", &UI::UIMainMenu,
         [](UI& ui, Screen* s) { ui.uiMainMenu.SetScreen(s); }, true, UISTATE::MAINMENU, "MAINMENU",
         &UI::EnterMainMenu, &UI::BackFromMainMenu, false, 1},
        {"Prefabs/UI/UITutorial", "UITutorial", &UI::UITutorial,
         [](UI& ui, Screen* s) { ui.uiTutorial.SetScreen(s); }, false, UISTATE::LOADING, nullptr, nullptr,
         nullptr, true, 0},
        {"Prefabs/UI/UIGameplay", "UIGameplay", &UI::UIGameplay,
         [](UI& ui, Screen* s) { ui.uiGameplay.SetScreen(s); }, true, UISTATE::GAMEPLAY, "GAMEPLAY",
         &UI::EnterGameplay, &UI::BackFromGameplay, false, 2},
        {"Prefabs/UI/UIPause", "UIPause", &UI::UIPause, [](UI& ui, Screen* s) { ui.uiPause.SetScreen(s); },
         true, UISTATE::PAUSE, "PAUSE", &UI::EnterPause, &UI::BackFromPause, true, 6},
        {"Prefabs/UI/UIWin", "UIWin", &UI::UIWin, [](UI& ui, Screen* s) { ui.uiWin.SetScreen(s); }, true,
         UISTATE::WIN, "WIN", &UI::EnterWin, &UI::BackFromResult, true, 5},
        {"Prefabs/UI/UILose", "UILose", &UI::UILose, [](UI& ui, Screen* s) { ui.uiLose.SetScreen(s); }, true,
         UISTATE::LOSE, "LOSE", &UI::EnterLose, &UI::BackFromResult, true, 9},
        // Every fourth win opens in the WIN state (EnterWin chooses).
        {"Prefabs/UI/UIReward", "UIReward", &UI::UIReward,
         [](UI& ui, Screen* s) { ui.uiReward.SetScreen(s); }, false, UISTATE::LOADING, nullptr, nullptr,
         nullptr, true, 4},
        {"Prefabs/UI/UIShop", "UIShop", &UI::UIShop, [](UI& ui, Screen* s) { ui.uiShop.SetScreen(s); }, true,
         UISTATE::SHOP, "SHOP", &UI::EnterShop, &UI::BackFromShop, false, 8},
        {"Prefabs/UI/UICoin", "UICoin", &UI::UICoin, [](UI& ui, Screen* s) { ui.uiCoin.SetScreen(s); }, false,
         UISTATE::LOADING, nullptr, nullptr, nullptr, false, 0},
        {"Prefabs/UI/UILeave", "UILeaveConfirm", &UI::UILeaveConfirm,
         [](UI& ui, Screen* s) { ui.uiLeaveConfirm.SetScreen(s); }, true, UISTATE::LEAVECONFIRM,
         "LEAVECONFIRM", &UI::EnterLeaveConfirm, &UI::BackFromLeaveConfirm, true, 3},
        {"Prefabs/UI/UISetting", "UISetting", &UI::UISetting,
         [](UI& ui, Screen* s) { ui.uiSetting.SetScreen(s); }, true, UISTATE::SETTING, "SETTING",
         &UI::EnterSetting, &UI::BackFromSetting, true, 7},
        {"Prefabs/UI/UIFade", "UIFade", &UI::UIFade, [](UI& ui, Screen* s) { ui.uiFade.SetScreen(s); }, false,
         UISTATE::LOADING, nullptr, nullptr, nullptr, false, 0},
        // The transition blocker: an object without a screen component.
        {"Prefabs/UI/UIRaycast", nullptr, &UI::UIRaycast, nullptr, false, UISTATE::LOADING, nullptr, nullptr,
         nullptr, false, 0},
    };
    return table;
}

// Rows without a state carry LOADING as a filler, so hasState has to be tested as well. LOADING
// itself therefore gives null, and callers must check for that.
const UIManager::ScreenRow* UIManager::RowOf(UISTATE state) {
    for (const ScreenRow& row : ScreenTable()) {
        if (row.hasState && row.state == state)
            return &row;
    }
    return nullptr;
}

// Publishes the record and the attempt under the scene, where other code can reach them. Both are
// published by address, so OnDestroy has to withdraw them before this object goes.
void UIManager::Awake() {
    SingletonComponent::Awake();
    PlayerRecord::Publish(gameObject().scene(), &userData);
    // The answers hold a reference, not a bare this, and test it on each call, so one that arrives
    // after the manager is gone does nothing.
    zv::Ref<UIManager> self = this;
    // The attempt's events, answered here for the screens.
    AttemptEvents::Answers answers;
    answers.lastCharacterArrived = [self] {
        if (self)
            self->EndGame();
    };
    answers.bombReachedFinish = [self] {
        if (self)
            self->LoseGame(true);
    };
    answers.electromagnetSwitched = [self] {
        // Only a tutorial that is on screen reacts; on other levels the switch goes unanswered
        // here.
        if (self && IsActive(self->UITutorial) && self->uiTutorial)
            self->uiTutorial->LastTutorial();
    };
    answers.countdownFrame = [self] {
        if (self && self->uiGameplay)
            self->uiGameplay->UpdateTimer();
    };
    answers.stageWired = [self] {
        if (self && self->uiGameplay)
            self->uiGameplay->ResetTimer();
    };
    AttemptEvents::Publish(gameObject().scene(), &attempt, std::move(answers));
}

// Undoes Awake in reverse order, with the base class last.
void UIManager::OnDestroy() {
    AttemptEvents::Withdraw(gameObject().scene(), &attempt);
    PlayerRecord::Withdraw(gameObject().scene(), &userData);
    SingletonComponent::OnDestroy();
}

void UIManager::Start() {
    zv::Input::multiTouchEnabled = true;
    zv::Time::targetFrameRate = FRAME_RATE;
    // Overwrites the record in place, so the address published in Awake stays good. Code that
    // reads the record before Start sees the defaults.
    userData = UserData::Load();
    if (designerRun) {
        // These go straight into the fields, since SetLevel would also call Save.
        userData.persistent = false;
        userData.level = testLevel;
    }
}

// A player sees the translated "Level 7". A designer's run shows the stage's own name if it has
// one, else the file name without folder and extension: "stages/bridge.json" gives "bridge".
// Without a game manager that run's label is empty.
std::string UIManager::LevelLabel() const {
    if (!designerRun)
        return zv::Format(zv::Tr("Level {}"), {std::to_string(Level())});
    GameManager* gm = GameManager::Instance();
    if (gm && gm->e_environment && !gm->e_environment->Level().empty())
        return gm->e_environment->Level();
    return gm ? std::filesystem::path(gm->stageFile).stem().string() : std::string();
}

void UIManager::Update() {
    // B on a pad is the back key; Start pauses play and resumes it, as the
    // back key does there.
    bool start = zv::Input::GetPadDown(zv::PadButton::START) &&
                 (currState == UISTATE::GAMEPLAY || currState == UISTATE::PAUSE);
    // Start counts only in play and pause, while back counts in every state. Neither gets through
    // during a transition or fade, so a second press cannot start a competing one.
    if ((zv::Input::GetBackDown() || start) && !IsInputBlocked())
        BackKey();
}

// Enters PAUSE directly, with no exit animation, so the gameplay screen stays active under the
// pause screen.
void UIManager::OnApplicationPause(bool paused) {
    if (paused && currState == UISTATE::GAMEPLAY)
        SetUIState(UISTATE::PAUSE);
}

// This setter and those below it save on every call, so a change made through them is stored at
// once. Writing a userData field directly skips that.
void UIManager::SetLevel(int value) {
    userData.level = value;
    userData.Save();
}

void UIManager::SetGiftCounter(int value) {
    userData.giftCounter = value;
    userData.Save();
}

void UIManager::SetCoins(int value) {
    userData.coin = value;
    // The coin label is refreshed here, so callers need not do it.
    if (uiCoin)
        uiCoin->SetTextCoins();
    userData.Save();
}

void UIManager::SetCollectedSkin(std::vector<std::string> value) {
    userData.collectedSkin = std::move(value);
    userData.Save();
}

void UIManager::SetEquippedSkin(std::string value) {
    userData.equippedSkin = std::move(value);
    userData.Save();
}

void UIManager::SetSkinCounter(int value) {
    userData.skinCounter = value;
    userData.Save();
}

void UIManager::SetSkinTheme(int value) {
    userData.skintheme = value;
    userData.Save();
}

void UIManager::SetSkyCounter(int value) {
    userData.skyCounter = value;
    userData.Save();
}

void UIManager::SetSkyTheme(int value) {
    userData.skyTheme = value;
    userData.Save();
}

void UIManager::SetActive(const zv::Ref<zv::GameObject>& object, bool value) {
    if (object)
        object->SetActive(value);
}

// Looks at the whole parent chain: an object switched on under an inactive parent counts as
// inactive, and so does an unset one.
bool UIManager::IsActive(const zv::Ref<zv::GameObject>& object) {
    return object && object->activeInHierarchy();
}

bool UIManager::IsInputBlocked() const {
    // UITransition raises the blocker object, while a fade raises only fading_, so both have to be
    // asked.
    return IsActive(UIRaycast) || fading_;
}

void UIManager::SetCoinAnim(const std::string& name) {
    if (uiCoin)
        uiCoin->SetAnim(name);
}

// The one place where the state changes. It first brings everything to a common ground (no play,
// overlays hidden, pause button usable), then runs the new state's entry method, which switches on
// what it needs. Asking for the current state again runs the entry again.
void UIManager::SetUIState(UISTATE nextState) {
    ScreenServices& services = ScreenServices::Get();
    services.HideCPVideo();
    services.ShowBanner();
    if (uiCoin)
        uiCoin->SetTextCoins();
    if (GameManager* gm = GameManager::Instance())
        gm->isGameplay = false;
    // Only rows marked hidden are switched off. The menu, gameplay, shop, coin and fade screens
    // must be hidden by whoever leaves them, usually through UITransition.
    for (const ScreenRow& row : ScreenTable()) {
        if (row.hidden)
            SetActive(this->*row.object, false);
    }
    if (uiGameplay && uiGameplay->pause)
        uiGameplay->pause->interactable = true;

    // Remembers how many rewarded videos had been shown on arrival, so AskForInterstitial can tell
    // whether one was watched on the result screen.
    if (nextState == UISTATE::WIN || nextState == UISTATE::LOSE)
        rewardedAtResult_ = services.rewardedShown();
    // The win or reward screen shows and pays the amount it opens with.
    attempt.coinsSettled = nextState == UISTATE::WIN;
    if (const ScreenRow* row = RowOf(nextState); row && row->enter)
        (this->*row->enter)();
    // Assigned last on purpose of order: the entry methods read currState as the state being left,
    // for example to tell a resume from a new attempt.
    currState = nextState;
}

void UIManager::EnterMainMenu() {
    ScreenServices::Get().ShowCPVideo();
    // A pause in the background followed by Home arrives here with the
    // gameplay screen still up; it must not stay drawn over the menu.
    SetActive(UIGameplay, false);
    SetActive(UIMainMenu, true);
    if (uiMainMenu) {
        uiMainMenu->ResetUIMainMenu();
        // Only the shop's way in played the menu's "Exit", leaves the menu and comes back to it
        // here, so only then is "Enter" needed.
        if (currState == UISTATE::SHOP && uiMainMenu->anim)
            uiMainMenu->anim->Play("Enter");
    }
    SetCoinAnim("Enter");
}

void UIManager::EnterGameplay() {
    GameManager* gm = GameManager::Instance();
    // Coming from pause resumes the countdown at once. From any other state it is held at false
    // here, to be started elsewhere.
    if (currState == UISTATE::PAUSE) {
        if (uiGameplay)
            uiGameplay->boolTimer = true;
        if (gm)
            gm->startTimer = true;
    } else if (gm) {
        gm->startTimer = false;
    }
    if (Level() == 1 && !designerRun) {
        SetActive(UITutorial, true);
        if (uiTutorial)
            uiTutorial->SetTutorial();
    }
    isWin = false;
    isLose = false;
    isCheckLose = false;
    SetActive(UIGameplay, true);
    if (gm)
        gm->isGameplay = true;
    if (uiGameplay) {
        uiGameplay->ResetUIGameplay();
        // Skipped when GAMEPLAY is entered from itself, where the box bar and the level text are
        // already in place.
        if (currState != UISTATE::GAMEPLAY) {
            uiGameplay->SetSection(GiftCounter());
            uiGameplay->SetText();
        }
    }
    // A return from LOSE may be the same attempt with extra time, so its used-up offer must not be
    // restored here. The retries restore it themselves through ResetAttempt.
    if (currState != UISTATE::LOSE) {
        if (uiLose)
            uiLose->isExtraTime = true;
    } else if (kibboWinCounter == kibboLength) {
        // Covers extra time granted after every character had already arrived: no further arrival
        // would come to report the win, so it is started here.
        EndGame();
    }
}

void UIManager::EnterWin() {
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->MuteTimer();
        sound->PlaySFX(SFX::WIN);
    }
    if (GameManager* gm = GameManager::Instance(); gm && gm->vibration)
        gm->vibration->Vib(300);
    // Raised before the choice of screen: with 3 stored, this win makes it 4, the reward screen
    // opens and the count returns to 0. With 0 to 2 stored, the normal win screen opens.
    SetGiftCounter(GiftCounter() + 1);
    SetCoinAnim("Enter");
    if (GiftCounter() == 4) {
        SetGiftCounter(0);
        SetActive(UIReward, true);
        if (uiReward)
            uiReward.screen()->Entered();
    } else {
        SetActive(UIWin, true);
        if (uiWin)
            uiWin.screen()->Entered();
    }
    // The record never goes past its highest level. A designer's run plays
    // its file at the same level again.
    if (!designerRun)
        SetLevel(Level() < UserData::MAX_LEVEL ? Level() + 1 : UserData::MAX_LEVEL);
}

void UIManager::EnterLose() {
    if (SoundManager* sound = SoundManager::Instance())
        sound->MuteTimer();
    SetActive(UILose, true);
    // The object is activated first, then its buttons and signs are chosen from isBomb and the
    // video's readiness.
    if (uiLose)
        uiLose->ResetUILose();
    SetCoinAnim("Enter");
}

void UIManager::EnterLeaveConfirm() {
    SetActive(UILeaveConfirm, true);
}

void UIManager::EnterShop() {
    SetActive(UIShop, true);
    SetCoinAnim("Enter");
    // Entered runs after activation, as for the win and reward screens.
    if (uiShop)
        uiShop.screen()->Entered();
}

void UIManager::EnterPause() {
    SetActive(UIPause, true);
    if (SoundManager* sound = SoundManager::Instance())
        sound->MuteTimer();
}

void UIManager::EnterSetting() {
    SetActive(UISetting, true);
}

// Leaves a screen by its animation: blocks input, plays strAnim, waits, hides thisObj and enters
// nextState. It returns at once, so code after a call runs while the old state is still current. A
// null animator or object is allowed; the wait still happens.
void UIManager::UITransition(zv::Ref<zv::Animator> anim, std::string strAnim, zv::Ref<zv::GameObject> thisObj,
                             UISTATE nextState, float duration) {
    SetActive(UIRaycast, true);
    StartRoutine(
        TransitionRoutine(std::move(anim), std::move(strAnim), std::move(thisObj), nextState, duration));
}

// The parameters are taken by value because the routine goes on after its caller has returned;
// references to the caller's arguments would dangle.
zv::Routine UIManager::TransitionRoutine(zv::Ref<zv::Animator> anim, std::string strAnim,
                                         zv::Ref<zv::GameObject> thisObj, UISTATE nextState, float duration) {
    if (anim)
        anim->Play(strAnim);
    // Leaving play for pause sets timeScale to 0 first, and a scaled wait would then never end.
    // Real time is used in that case.
    if (zv::Time::timeScale != 0.0f) {
        co_await zv::WaitForSeconds{duration};
    } else {
        co_await zv::WaitForSecondsRealtime{duration};
    }
    SetActive(thisObj, false);
    SetUIState(nextState);
    // The blocker drops only after the new state is in place, so no press can land between the
    // two.
    SetActive(UIRaycast, false);
}

void UIManager::FadeTransition(UISTATE nextState) {
    StartRoutine(FadeRoutine(nextState));
}

// Restarts through a black-out: cover, change state, load the stage, uncover. Input stays blocked
// by fading_ for the whole run.
zv::Routine UIManager::FadeRoutine(UISTATE nextState) {
    if (fading_) {
        Quarvel::Log("Fade asked for while one runs; ignored");
        co_return;
    }
    fading_ = true;
    // Made after the early return above, so an ignored request cannot clear the flag of the fade
    // that is running. From here on the flag falls however the routine ends, even if it is stopped
    // during a wait.
    FlagGuard guard{this, &fading_};
    // Must come before SetUIState, because it decides by the result state that is still current.
    AskForInterstitial(nextState);
    if (uiFade)
        uiFade->PlayFade("Enter");
    // A scaled wait: timeScale must not be 0 when a fade begins, or it stays here with input
    // blocked.
    co_await zv::WaitForSeconds{FADE_SECONDS};
    SetUIState(nextState);
    bool loaded = false;
    if (GameManager* gm = GameManager::Instance()) {
        // The result is shared between this routine and the load, and stays false unless the load
        // sets it. Without a game manager the outcome also counts as not loaded.
        auto ok = std::make_shared<bool>(false);
        zv::Routine load = gm->_LoadStage(userData.level, ok);
        co_await load;
        loaded = *ok;
    }
    if (loaded) {
        GameEvents::ProgressionStart(Level());
    } else {
        Quarvel::LogError("Level " + std::to_string(Level()) + " did not load; the fade clears without it");
    }
    co_await zv::WaitForFixedUpdate{};
    if (uiFade)
        uiFade->PlayFade("Exit");
    co_await zv::WaitForSeconds{FADE_SECONDS};
    if (uiFade)
        uiFade->InactiveObj();
}

// Asks for the advert only when a result screen is left for play, no rewarded video was shown
// since that screen opened, and the level played was above 1.
void UIManager::AskForInterstitial(UISTATE nextState) {
    if (nextState != UISTATE::GAMEPLAY || (currState != UISTATE::WIN && currState != UISTATE::LOSE))
        return;
    ScreenServices& services = ScreenServices::Get();
    if (services.rewardedShown() != rewardedAtResult_)
        return;
    // The win screen opens with the level already moved on.
    int played = currState == UISTATE::WIN ? Level() - 1 : Level();
    if (played <= 1)
        return;
    services.ShowInterstitial();
}

// Starts the win. The countdown stops even when a loss is already under way, in which case nothing
// else happens. Setting isWin makes LoseGame refuse from now on.
void UIManager::EndGame() {
    if (GameManager* gm = GameManager::Instance())
        gm->startTimer = false;
    if (IsActive(UILose) || isLose)
        return;
    isWin = true;
    // Pausing is barred during the delay before the win screen; the next SetUIState makes the
    // button usable again.
    if (uiGameplay && uiGameplay->pause)
        uiGameplay->pause->interactable = false;
    StartRoutine(WinRoutine());
}

zv::Routine UIManager::WinRoutine() {
    co_await zv::WaitForSeconds{WIN_DELAY};
    // Much can change during the delay: the player may be back on the menu, or a new entry to play
    // may have cleared isWin. The win screen opens only if the win still stands.
    if (!IsActive(UIMainMenu) && isWin && !isLose) {
        UITransition(uiGameplay ? uiGameplay->anim : nullptr, "Exit", UIGameplay, UISTATE::WIN,
                     SCREEN_EXIT_SECONDS);
    }
    float left = uiGameplay ? uiGameplay->timer : 0.0f;
    // The transition is still waiting at this point, so Level() is the level just played; EnterWin
    // raises it later.
    GameEvents::ProgressionComplete(Level(), left);
    GameEvents::GameCompleted(Level());
}

// Acts only if isLose is already set, no win is under way and no loss has been handled yet.
// isCheckLose lets one loss through per entry to play, so a second report cannot start another
// transition; EnterGameplay clears it.
void UIManager::LoseGame(bool isBomb) {
    if (isWin || !isLose || isCheckLose)
        return;
    isCheckLose = true;
    if (GameManager* gm = GameManager::Instance()) {
        gm->startTimer = false;
        // Stored before the transition, since ResetUILose reads it on entering LOSE to choose the
        // sign and the offer.
        gm->isBomb = isBomb;
        gm->isGameplay = false;
    }
    PlaySound(SFX::LOSE);
    UITransition(uiGameplay ? uiGameplay->anim : nullptr, "Exit", UIGameplay, UISTATE::LOSE,
                 SCREEN_EXIT_SECONDS);
    GameEvents::ProgressionFail(Level());
    GameEvents::GameFailed(Level());
}

void UIManager::AddCoins() {
    // Takes the attempt's coins and credits them in one step; SetCoins then refreshes the label
    // and saves.
    CreditCoins(attempt.TakeCoins());
}

void UIManager::CreditCoins(int64_t amount) {
    SetCoins(SumCoins(Coins(), amount));
}

void UIManager::BackKey() {
    // A win or reward screen whose payout has begun must be left by the
    // payout itself, or the coins would never arrive.
    if (currState == UISTATE::WIN && ((IsActive(UIWin) && uiWin && uiWin.screen()->IsPayingOut()) ||
                                      (IsActive(UIReward) && uiReward && uiReward.screen()->IsPayingOut())))
        return;
    PlaySound(SFX::DECLINE);
    // The table names what back does in each state. LOADING has no row, so there the key only
    // makes its sound.
    if (const ScreenRow* row = RowOf(currState); row && row->back)
        (this->*row->back)();
}

void UIManager::BackFromMainMenu() {
    SetUIState(UISTATE::LEAVECONFIRM);
}

void UIManager::BackFromLeaveConfirm() {
    UITransition(uiLeaveConfirm ? uiLeaveConfirm->anim : nullptr, "Exit", UILeaveConfirm, UISTATE::MAINMENU,
                 DIALOG_EXIT_SECONDS);
}

void UIManager::BackFromShop() {
    UITransition(uiShop ? uiShop.screen()->ExitAnimator() : nullptr, "Exit", UIShop, UISTATE::MAINMENU,
                 SCREEN_EXIT_SECONDS);
    SetCoinAnim("Exit");
    if (GameManager* gm = GameManager::Instance()) {
        // Each character is restarted as the exit begins, without waiting for the menu to return.
        for (auto& kibbo : gm->kibbos) {
            if (kibbo)
                kibbo->Restart();
        }
        gm->updateNow = true;
    }
}

void UIManager::BackFromSetting() {
    UITransition(uiSetting ? uiSetting->anim : nullptr, "Exit", UISetting, UISTATE::MAINMENU,
                 SCREEN_EXIT_SECONDS);
}

void UIManager::BackFromPause() {
    UITransition(uiPause ? uiPause->anim : nullptr, "Exit", UIPause, UISTATE::GAMEPLAY, SCREEN_EXIT_SECONDS);
    // Undoes the 0 set by BackFromGameplay, so that scaled waits run again once play resumes.
    zv::Time::timeScale = 1.0f;
}

void UIManager::BackFromGameplay() {
    // Set before the transition starts, which makes its wait use real time; the game stands still
    // while the screen leaves.
    zv::Time::timeScale = 0.0f;
    UITransition(uiGameplay ? uiGameplay->anim : nullptr, "Exit", UIGameplay, UISTATE::PAUSE,
                 SCREEN_EXIT_SECONDS);
}

void UIManager::BackFromResult() {
    // Leaving a loss this way is a retry like the screen's own decline:
    // without its resets a bomb loss in which every character also
    // arrived would come back as a win.
    if (currState == UISTATE::LOSE && uiLose)
        uiLose->ResetAttempt();
    FadeTransition(UISTATE::GAMEPLAY);
    SetCoinAnim("Exit");
}

// Makes the screens one after another in table order, each starting out inactive. It has to finish
// before LoadUIInit, which reaches the screens through the fields filled here.
zv::Routine UIManager::Preload() {
    if (UILoading && canvas)
        UILoading->transform().SetSiblingIndex(1);
    zv::Ref<UIManager> self = this;
    for (const ScreenRow& row : ScreenTable()) {
        zv::Routine load = Load(
            row.path,
            [self, &row](zv::GameObject* made) {
                if (!self || !made)
                    return;
                // The object field is set before the component is checked, so a screen can have an
                // object but no component. Users therefore test both.
                self.Get()->*row.object = made;
                if (row.take) {
                    // The component must be the row's type: the field reads it as one.
                    Screen* screen = made->GetComponent<Screen>();
                    if (screen && zv::TypeNameOf(typeid(*screen)) == row.type)
                        row.take(*self, screen);
                    else
                        Quarvel::LogError("Screen \"" + made->name + "\" has no " + row.type + " component");
                }
                // The main menu is moved ahead of its siblings under the canvas, whatever the
                // table order has put there.
                if (row.object == &UIManager::UIMainMenu)
                    made->transform().SetAsFirstSibling();
                made->SetActive(false);
            },
            canvas);
        co_await load;
    }
    SetActive(UIRaycast, false);
}

zv::Routine UIManager::Load(std::string path, std::function<void(zv::GameObject*)> act,
                            zv::Ref<zv::GameObject> parent) {
    auto request = zv::Resources::LoadAsync(path);
    // Looks again at each fixed update until the request is done, so loading does not hold up the
    // frames.
    while (!request->IsDone())
        co_await zv::WaitForFixedUpdate{};
    // A failed load and an asset of another type both give null here and end in the same log
    // entry.
    auto prefab = std::dynamic_pointer_cast<zv::Template>(request->asset);
    zv::GameObject* made = nullptr;
    if (prefab) {
        made = zv::Instantiate(*prefab, parent ? &parent->transform() : nullptr, false);
    } else {
        Quarvel::LogError("No screen template at \"" + path + "\"");
    }
    if (act)
        act(made);
}

// Calls Init by initOrder rather than table order: the main menu (1) first, then gameplay (2), up
// to the lose screen (9). Rows with 0, such as the tutorial and the fade, are left out. Keep the
// numbers distinct, since std::sort does not keep equal entries in order.
zv::Routine UIManager::LoadUIInit() {
    co_await zv::WaitForFixedUpdate{};
    std::vector<const ScreenRow*> rows;
    for (const ScreenRow& row : ScreenTable()) {
        if (row.initOrder > 0)
            rows.push_back(&row);
    }
    std::sort(rows.begin(), rows.end(),
              [](const ScreenRow* a, const ScreenRow* b) { return a->initOrder < b->initOrder; });
    for (const ScreenRow* row : rows) {
        zv::GameObject* object = (this->*row->object).Get();
        // A screen that failed to load, or has no Screen component, is passed over so the
        // remaining ones still get their Init.
        if (Screen* screen = object ? object->GetComponent<Screen>() : nullptr)
            screen->Init();
    }
}

void UIManager::LoadingComplete() {
    if (uiLoading)
        uiLoading->StartAnimationExit();
    ScreenServices::Get().ShowBanner();
}

ZV_REGISTER_TYPE(UIManager) {
    // The states' names: the loading screen's, then each screen row's.
    std::vector<std::pair<std::string, UISTATE>> states = {{"LOADING", UISTATE::LOADING}};
    for (const UIManager::ScreenRow& row : UIManager::ScreenTable()) {
        // Rows without a state have a null name, which must not be turned into a std::string.
        if (row.hasState)
            states.emplace_back(row.stateName, row.state);
    }
    zv::TypeRegistry::Get().RegisterEnum<UISTATE>(states);
    type.Field("useTestLevel", &UIManager::useTestLevel)
        .Field("testLevel", &UIManager::testLevel)
        .Field("canvas", &UIManager::canvas)
        .Field("canvasRT", &UIManager::canvasRT)
        .Field("UILoading", &UIManager::UILoading)
        .Field("uiLoading", &UIManager::uiLoading)
        .Operation("EndGame", &UIManager::EndGame)
        .Operation("LoseGame", &UIManager::LoseGame)
        .Operation("AddCoins", &UIManager::AddCoins);
}

}  // namespace game
