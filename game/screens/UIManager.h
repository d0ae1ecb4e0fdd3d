// The screen controller: the current screen state, the screens' objects, the
// player record for the whole run and the outcome flags of the attempt being
// played. EndGame and LoseGame turn the last character's arrival, a bomb at
// the finish or the countdown running out into the win and lose screens.
// Every screen class and the gameplay components reach it through Instance().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingletonComponent.h"
#include "game/data/UserData.h"

namespace zv {
class Animator;
}

namespace game {

class UIGameplay;

enum class UISTATE : int32_t {
    LOADING = 0,
    MAINMENU = 1,
    GAMEPLAY = 2,
    WIN = 3,
    LOSE = 4,
    LEAVECONFIRM = 5,
    SHOP = 6,
    PAUSE = 7,
    SETTING = 8,
};

class UIManager : public zv::SingletonComponent<UIManager, zv::Creation::Published> {
public:
    static constexpr const char* UI_PATH = "Prefabs/UI/";
    // Time between the last character's arrival and the win screen.
    static constexpr float WIN_DELAY = 1.5f;
    static constexpr float SCREEN_EXIT_SECONDS = 0.5f;

    bool useTestLevel = false;
    int32_t testLevel = 1;

    zv::Ref<zv::GameObject> UIMainMenu;
    zv::Ref<zv::GameObject> UITutorial;
    zv::Ref<zv::GameObject> UIGameplay;
    zv::Ref<zv::GameObject> UILose;
    zv::Ref<zv::GameObject> UIWin;
    zv::Ref<zv::GameObject> UIPause;
    zv::Ref<zv::GameObject> UIRaycast;
    // The tutorial's component, reached through its named operations
    // ("LastTutorial", "SetTutorial").
    zv::Ref<zv::Component> uiTutorial;
    zv::Ref<game::UIGameplay> uiGameplay;
    // The coin counter's component, reached through its named operation
    // "SetTextCoins" (refreshes the shown balance).
    zv::Ref<zv::Component> uiCoin;
    zv::Ref<zv::Animator> gameplayAnim;

    UserData userData;
    int32_t tempCoins = 0;
    int32_t kibboWinCounter = 0;
    int32_t kibboLength = 0;
    float timer = 0.0f;
    bool isWin = false;
    bool isLose = false;
    bool isCheckLose = false;
    UISTATE currState = UISTATE::LOADING;

    void Start() override;

    // The persisted values of the player record. Every setter stores the
    // value into `userData` and saves the whole record at once.
    int Level() const { return userData.level; }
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
    void EndGame();
    void LoseGame(bool isBomb);

private:
    zv::Routine TransitionRoutine(zv::Ref<zv::Animator> anim, std::string strAnim,
                                  zv::Ref<zv::GameObject> thisObj, UISTATE nextState, float duration);
    zv::Routine WinRoutine();
    static void SetActive(const zv::Ref<zv::GameObject>& object, bool value);
    static bool IsActive(const zv::Ref<zv::GameObject>& object);
};

}  // namespace game
