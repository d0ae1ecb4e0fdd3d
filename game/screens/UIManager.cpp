// SPDX-License-Identifier: MIT
#include "game/screens/UIManager.h"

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
#include "game/data/CoinMath.h"
#include "game/data/SoundManager.h"
#include "game/play/GameManager.h"
#include "game/play/Kibbo.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UILose.h"
#include "game/rewards/UIReward.h"
#include "game/rewards/UIShop.h"
#include "game/screens/UITutorial.h"
#include "game/rewards/UIWin.h"
#include "game/screens/ScreenFeedback.h"
#include "game/screens/ScreenServices.h"
#include "game/screens/UICoin.h"
#include "game/screens/UIFade.h"
#include "game/screens/UILeaveConfirm.h"
#include "game/screens/UILoading.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UIPause.h"
#include "game/screens/UISetting.h"
#include "game/data/Quarvel.h"
#include "game/data/VibrateController.h"

namespace game {

namespace {

template <class T>
void Take(zv::Ref<T>& field, zv::GameObject& object) {
    field = object.GetComponent<T>();
    if (!field)
        Quarvel::LogError("Screen \"" + object.name + "\" has no " + zv::TypeNameOf(typeid(T)) +
                          " component");
}

// The screens in load order: template, object field, and how the
// controlling component is taken from the new object.
struct ScreenRow {
    const char* path;
    zv::Ref<zv::GameObject> UIManager::*object;
    void (*take)(UIManager&, zv::GameObject&);
};

const ScreenRow SCREEN_TABLE[] = {
    {"Prefabs/UI/UIMainMenu", &UIManager::UIMainMenu,
     [](UIManager& ui, zv::GameObject& o) { Take(ui.uiMainMenu, o); }},
    {"Prefabs/UI/UITutorial", &UIManager::UITutorial,
     [](UIManager& ui, zv::GameObject& o) { Take(ui.uiTutorial, o); }},
    {"Prefabs/UI/UIGameplay", &UIManager::UIGameplay,
     [](UIManager& ui, zv::GameObject& o) { Take(ui.uiGameplay, o); }},
    {"Prefabs/UI/UIPause", &UIManager::UIPause,
     [](UIManager& ui, zv::GameObject& o) { Take(ui.uiPause, o); }},
    {"Prefabs/UI/UIWin", &UIManager::UIWin, [](UIManager& ui, zv::GameObject& o) { Take(ui.uiWin, o); }},
    {"Prefabs/UI/UILose", &UIManager::UILose, [](UIManager& ui, zv::GameObject& o) { Take(ui.uiLose, o); }},
    {"Prefabs/UI/UIReward", &UIManager::UIReward,
     [](UIManager& ui, zv::GameObject& o) { Take(ui.uiReward, o); }},
    {"Prefabs/UI/UIShop", &UIManager::UIShop, [](UIManager& ui, zv::GameObject& o) { Take(ui.uiShop, o); }},
    {"Prefabs/UI/UICoin", &UIManager::UICoin, [](UIManager& ui, zv::GameObject& o) { Take(ui.uiCoin, o); }},
    {"Prefabs/UI/UILeave", &UIManager::UILeaveConfirm,
     [](UIManager& ui, zv::GameObject& o) { Take(ui.uiLeaveConfirm, o); }},
    {"Prefabs/UI/UISetting", &UIManager::UISetting,
     [](UIManager& ui, zv::GameObject& o) { Take(ui.uiSetting, o); }},
    {"Prefabs/UI/UIFade", &UIManager::UIFade, [](UIManager& ui, zv::GameObject& o) { Take(ui.uiFade, o); }},
    {"Prefabs/UI/UIRaycast", &UIManager::UIRaycast, nullptr},
};

// Clears a flag when the routine frame holding it goes, however it ends.
struct FlagGuard {
    zv::Ref<UIManager> owner;
    bool* flag;
    ~FlagGuard() {
        if (owner)
            *flag = false;
    }
};

}  // namespace

const std::array<std::pair<UISTATE, UIManager::EntryAction>, 8> UIManager::ENTRY_ACTIONS = {{
    {UISTATE::MAINMENU, &UIManager::EnterMainMenu},
    {UISTATE::GAMEPLAY, &UIManager::EnterGameplay},
    {UISTATE::WIN, &UIManager::EnterWin},
    {UISTATE::LOSE, &UIManager::EnterLose},
    {UISTATE::LEAVECONFIRM, &UIManager::EnterLeaveConfirm},
    {UISTATE::SHOP, &UIManager::EnterShop},
    {UISTATE::PAUSE, &UIManager::EnterPause},
    {UISTATE::SETTING, &UIManager::EnterSetting},
}};

void UIManager::Start() {
    zv::Input::multiTouchEnabled = true;
    zv::Time::targetFrameRate = 30;
    userData = UserData::Load();
    if (designerRun) {
        userData.persistent = false;
        userData.level = testLevel;
    }
}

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
    if ((zv::Input::GetBackDown() || start) && !IsInputBlocked())
        BackKey();
}

void UIManager::OnApplicationPause(bool paused) {
    if (paused && currState == UISTATE::GAMEPLAY)
        SetUIState(UISTATE::PAUSE);
}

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

bool UIManager::IsActive(const zv::Ref<zv::GameObject>& object) {
    return object && object->activeInHierarchy();
}

bool UIManager::IsInputBlocked() const {
    return IsActive(UIRaycast) || fading_;
}

void UIManager::SetCoinAnim(const std::string& name) {
    if (uiCoin)
        uiCoin->SetAnim(name);
}

void UIManager::SetUIState(UISTATE nextState) {
    ScreenServices& services = ScreenServices::Get();
    services.HideCPVideo();
    services.ShowBanner();
    if (uiCoin)
        uiCoin->SetTextCoins();
    if (GameManager* gm = GameManager::Instance())
        gm->isGameplay = false;
    SetActive(UIWin, false);
    SetActive(UIReward, false);
    SetActive(UISetting, false);
    SetActive(UIPause, false);
    SetActive(UILeaveConfirm, false);
    SetActive(UILose, false);
    SetActive(UITutorial, false);
    if (uiGameplay && uiGameplay->pause)
        uiGameplay->pause->interactable = true;

    if (nextState == UISTATE::WIN || nextState == UISTATE::LOSE)
        rewardedAtResult_ = services.rewardedShown();
    for (const auto& [state, action] : ENTRY_ACTIONS) {
        if (state == nextState) {
            (this->*action)();
            break;
        }
    }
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
        if (currState == UISTATE::SHOP && uiMainMenu->anim)
            uiMainMenu->anim->Play("Enter");
    }
    SetCoinAnim("Enter");
}

void UIManager::EnterGameplay() {
    GameManager* gm = GameManager::Instance();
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
        if (currState != UISTATE::GAMEPLAY) {
            uiGameplay->SetSection(GiftCounter());
            uiGameplay->SetText();
        }
    }
    if (currState != UISTATE::LOSE) {
        if (uiLose)
            uiLose->isExtraTime = true;
    } else if (kibboWinCounter == kibboLength) {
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
    SetGiftCounter(GiftCounter() + 1);
    SetCoinAnim("Enter");
    if (GiftCounter() == 4) {
        SetGiftCounter(0);
        SetActive(UIReward, true);
        if (uiReward)
            uiReward->ResetUIWin();
    } else {
        SetActive(UIWin, true);
        if (uiWin)
            uiWin->ResetUIWin();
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
    if (uiShop)
        uiShop->RefreshShop();
}

void UIManager::EnterPause() {
    SetActive(UIPause, true);
    if (SoundManager* sound = SoundManager::Instance())
        sound->MuteTimer();
}

void UIManager::EnterSetting() {
    SetActive(UISetting, true);
}

void UIManager::UITransition(zv::Ref<zv::Animator> anim, std::string strAnim, zv::Ref<zv::GameObject> thisObj,
                             UISTATE nextState, float duration) {
    SetActive(UIRaycast, true);
    StartRoutine(
        TransitionRoutine(std::move(anim), std::move(strAnim), std::move(thisObj), nextState, duration));
}

zv::Routine UIManager::TransitionRoutine(zv::Ref<zv::Animator> anim, std::string strAnim,
                                         zv::Ref<zv::GameObject> thisObj, UISTATE nextState, float duration) {
    if (anim)
        anim->Play(strAnim);
    if (zv::Time::timeScale != 0.0f) {
        co_await zv::WaitForSeconds{duration};
    } else {
        co_await zv::WaitForSecondsRealtime{duration};
    }
    SetActive(thisObj, false);
    SetUIState(nextState);
    SetActive(UIRaycast, false);
}

void UIManager::FadeTransition(UISTATE nextState) {
    StartRoutine(FadeRoutine(nextState));
}

zv::Routine UIManager::FadeRoutine(UISTATE nextState) {
    if (fading_) {
        Quarvel::Log("Fade asked for while one runs; ignored");
        co_return;
    }
    fading_ = true;
    FlagGuard guard{this, &fading_};
    AskForInterstitial(nextState);
    if (uiFade)
        uiFade->PlayFade("Enter");
    co_await zv::WaitForSeconds{FADE_SECONDS};
    SetUIState(nextState);
    bool loaded = false;
    if (GameManager* gm = GameManager::Instance()) {
        auto ok = std::make_shared<bool>(false);
        zv::Routine load = gm->_LoadStage(userData.level, ok);
        co_await load;
        loaded = *ok;
    }
    if (loaded) {
        ScreenServices::Get().SendProgressionEvent(ProgressionStatus::START,
                                                   {ScreenServices::Level5(Level())});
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

void UIManager::EndGame() {
    if (GameManager* gm = GameManager::Instance())
        gm->startTimer = false;
    if (IsActive(UILose) || isLose)
        return;
    isWin = true;
    if (uiGameplay && uiGameplay->pause)
        uiGameplay->pause->interactable = false;
    StartRoutine(WinRoutine());
}

zv::Routine UIManager::WinRoutine() {
    co_await zv::WaitForSeconds{WIN_DELAY};
    if (!IsActive(UIMainMenu) && isWin && !isLose) {
        UITransition(uiGameplay ? uiGameplay->anim : nullptr, "Exit", UIGameplay, UISTATE::WIN,
                     SCREEN_EXIT_SECONDS);
    }
    float left = uiGameplay ? uiGameplay->timer : 0.0f;
    ScreenServices& services = ScreenServices::Get();
    services.SendProgressionEvent(
        ProgressionStatus::COMPLETE,
        {ScreenServices::Level5(Level()), ScreenServices::Level5(static_cast<int>(std::lround(left)))});
    services.SendAnalyticEvent("GameCompleted", "Level", Level());
}

void UIManager::LoseGame(bool isBomb) {
    if (isWin || !isLose || isCheckLose)
        return;
    isCheckLose = true;
    if (GameManager* gm = GameManager::Instance()) {
        gm->startTimer = false;
        gm->isBomb = isBomb;
        gm->isGameplay = false;
    }
    PlaySound(SFX::LOSE);
    UITransition(uiGameplay ? uiGameplay->anim : nullptr, "Exit", UIGameplay, UISTATE::LOSE,
                 SCREEN_EXIT_SECONDS);
    ScreenServices& services = ScreenServices::Get();
    services.SendProgressionEvent(ProgressionStatus::FAIL, {ScreenServices::Level5(Level())});
    services.SendAnalyticEvent("GameFailed", "Level", Level());
}

void UIManager::AddCoins() {
    // Summed in 64 bits; the balance stops at its limit rather than wrapping.
    SetCoins(SumCoins(Coins(), tempCoins));
    tempCoins = 0;
}

void UIManager::BackKey() {
    // A win or reward screen whose payout has begun must be left by the
    // payout itself, or the coins would never arrive.
    if (currState == UISTATE::WIN && ((IsActive(UIWin) && uiWin && uiWin->IsPayingOut()) ||
                                      (IsActive(UIReward) && uiReward && uiReward->IsPayingOut())))
        return;
    PlaySound(SFX::DECLINE);
    switch (currState) {
        case UISTATE::MAINMENU:
            SetUIState(UISTATE::LEAVECONFIRM);
            break;
        case UISTATE::LEAVECONFIRM:
            UITransition(uiLeaveConfirm ? uiLeaveConfirm->anim : nullptr, "Exit", UILeaveConfirm,
                         UISTATE::MAINMENU, DIALOG_EXIT_SECONDS);
            break;
        case UISTATE::SHOP:
            UITransition(uiShop ? uiShop->anim : nullptr, "Exit", UIShop, UISTATE::MAINMENU,
                         SCREEN_EXIT_SECONDS);
            SetCoinAnim("Exit");
            if (GameManager* gm = GameManager::Instance()) {
                for (auto& kibbo : gm->kibbos) {
                    if (kibbo)
                        kibbo->Restart();
                }
                gm->updateNow = true;
            }
            break;
        case UISTATE::SETTING:
            UITransition(uiSetting ? uiSetting->anim : nullptr, "Exit", UISetting, UISTATE::MAINMENU,
                         SCREEN_EXIT_SECONDS);
            break;
        default:
            break;
    }
    if (currState == UISTATE::PAUSE) {
        UITransition(uiPause ? uiPause->anim : nullptr, "Exit", UIPause, UISTATE::GAMEPLAY,
                     SCREEN_EXIT_SECONDS);
        zv::Time::timeScale = 1.0f;
    } else if (currState == UISTATE::GAMEPLAY) {
        zv::Time::timeScale = 0.0f;
        UITransition(uiGameplay ? uiGameplay->anim : nullptr, "Exit", UIGameplay, UISTATE::PAUSE,
                     SCREEN_EXIT_SECONDS);
    }
    if (currState == UISTATE::WIN || currState == UISTATE::LOSE) {
        // Leaving a loss this way is a retry like the screen's own decline:
        // without its resets a bomb loss in which every character also
        // arrived would come back as a win.
        if (currState == UISTATE::LOSE && uiLose)
            uiLose->ResetAttempt();
        FadeTransition(UISTATE::GAMEPLAY);
        SetCoinAnim("Exit");
    }
}

zv::Routine UIManager::Preload() {
    if (UILoading && canvas)
        UILoading->transform().SetSiblingIndex(1);
    zv::Ref<UIManager> self = this;
    for (const ScreenRow& row : SCREEN_TABLE) {
        zv::Routine load = Load(
            row.path,
            [self, &row](zv::GameObject* made) {
                if (!self || !made)
                    return;
                self.Get()->*row.object = made;
                if (row.take)
                    row.take(*self, *made);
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
    while (!request->IsDone())
        co_await zv::WaitForFixedUpdate{};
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

zv::Routine UIManager::LoadUIInit() {
    co_await zv::WaitForFixedUpdate{};
    if (uiMainMenu)
        uiMainMenu->Init();
    if (uiGameplay)
        uiGameplay->Init();
    if (uiLeaveConfirm)
        uiLeaveConfirm->Init();
    if (uiReward)
        uiReward->Init();
    if (uiWin)
        uiWin->Init();
    if (uiPause)
        uiPause->Init();
    if (uiSetting)
        uiSetting->Init();
    if (uiShop)
        uiShop->Init();
    if (uiLose)
        uiLose->Init();
}

void UIManager::LoadingComplete() {
    if (uiLoading)
        uiLoading->StartAnimationExit();
    ScreenServices::Get().ShowBanner();
}

ZV_REGISTER_TYPE(UIManager) {
    zv::TypeRegistry::Get().RegisterEnum<UISTATE>({{"LOADING", UISTATE::LOADING},
                                                   {"MAINMENU", UISTATE::MAINMENU},
                                                   {"GAMEPLAY", UISTATE::GAMEPLAY},
                                                   {"WIN", UISTATE::WIN},
                                                   {"LOSE", UISTATE::LOSE},
                                                   {"LEAVECONFIRM", UISTATE::LEAVECONFIRM},
                                                   {"SHOP", UISTATE::SHOP},
                                                   {"PAUSE", UISTATE::PAUSE},
                                                   {"SETTING", UISTATE::SETTING}});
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
