#include "game/screens/UIManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/resources/TypeRegistry.h"
#include "game/data/SoundManager.h"
#include "game/play/GameManager.h"
#include "game/play/UIGameplay.h"
#include "game/services/Quarvel.h"
#include "game/services/VibrateController.h"

namespace game {

void UIManager::Start() {
    zv::Input::multiTouchEnabled = true;
    zv::Time::targetFrameRate = 30;
    userData = UserData::Load();
}

void UIManager::SetLevel(int value) {
    userData.level = value;
    userData.Save();
}

void UIManager::SetCoins(int value) {
    userData.coin = value;
    if (uiCoin && !zv::TypeRegistry::Get().Invoke(*uiCoin, "SetTextCoins"))
        Quarvel::LogError("UIManager: the coin counter " + uiCoin->gameObject().name +
                          " has no SetTextCoins; its label is not refreshed");
    userData.Save();
}

void UIManager::SetGiftCounter(int value) {
    userData.giftCounter = value;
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

void UIManager::SetUIState(UISTATE nextState) {
    GameManager* gm = GameManager::Instance();
    SoundManager* sound = SoundManager::Instance();
    if (gm)
        gm->isGameplay = false;
    SetActive(UIWin, false);
    SetActive(UIPause, false);
    SetActive(UILose, false);
    SetActive(UITutorial, false);

    switch (nextState) {
        case UISTATE::GAMEPLAY:
            if (currState == UISTATE::PAUSE) {
                if (uiGameplay)
                    uiGameplay->boolTimer = true;
                if (gm)
                    gm->startTimer = true;
            } else if (gm) {
                gm->startTimer = false;
            }
            if (Level() == 1) {
                SetActive(UITutorial, true);
                if (uiTutorial)
                    zv::TypeRegistry::Get().Invoke(*uiTutorial, "SetTutorial");
            }
            isWin = false;
            isLose = false;
            isCheckLose = false;
            SetActive(UIGameplay, true);
            if (gm)
                gm->isGameplay = true;
            if (currState == UISTATE::LOSE && kibboWinCounter == kibboLength)
                EndGame();
            break;
        case UISTATE::WIN:
            if (sound) {
                sound->MuteTimer();
                sound->PlaySFX(SFX::WIN);
            }
            if (gm && gm->vibration)
                gm->vibration->Vib(300);
            SetGiftCounter(GiftCounter() + 1);
            if (GiftCounter() == 4)
                SetGiftCounter(0);
            SetActive(UIWin, true);
            // The record never goes past its highest level.
            SetLevel(Level() < UserData::MAX_LEVEL ? Level() + 1 : UserData::MAX_LEVEL);
            break;
        case UISTATE::LOSE:
            if (sound)
                sound->MuteTimer();
            SetActive(UILose, true);
            break;
        case UISTATE::PAUSE:
            SetActive(UIPause, true);
            if (sound)
                sound->MuteTimer();
            break;
        default:
            break;
    }
    currState = nextState;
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

void UIManager::EndGame() {
    if (GameManager* gm = GameManager::Instance())
        gm->startTimer = false;
    if (IsActive(UILose) || isLose)
        return;
    isWin = true;
    StartRoutine(WinRoutine());
}

zv::Routine UIManager::WinRoutine() {
    co_await zv::WaitForSeconds{WIN_DELAY};
    if (!IsActive(UIMainMenu) && isWin && !isLose) {
        UITransition(gameplayAnim, "Exit", UIGameplay, UISTATE::WIN, SCREEN_EXIT_SECONDS);
    }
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
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlaySFX(SFX::LOSE);
    UITransition(gameplayAnim, "Exit", UIGameplay, UISTATE::LOSE, SCREEN_EXIT_SECONDS);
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
        .Field("UIMainMenu", &UIManager::UIMainMenu)
        .Field("UITutorial", &UIManager::UITutorial)
        .Field("UIGameplay", &UIManager::UIGameplay)
        .Field("UILose", &UIManager::UILose)
        .Field("UIWin", &UIManager::UIWin)
        .Field("UIPause", &UIManager::UIPause)
        .Field("UIRaycast", &UIManager::UIRaycast)
        .Field("uiGameplay", &UIManager::uiGameplay)
        .Field("uiCoin", &UIManager::uiCoin)
        .Operation("EndGame", &UIManager::EndGame)
        .Operation("LoseGame", &UIManager::LoseGame);
}

}  // namespace game
