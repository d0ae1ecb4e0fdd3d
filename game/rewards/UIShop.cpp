#include "game/rewards/UIShop.h"

#include "engine/anim/Animator.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/play/GameManager.h"
#include "game/play/Kibbo.h"
#include "game/screens/ScreenFeedback.h"
#include "game/screens/UICoin.h"
#include "game/screens/UIManager.h"

namespace game {

void UIShop::Init() {
    if (back)
        back->AddListener([this] { Back(); });
}

void UIShop::RefreshShop() {
    // Without cells there is nothing to buy or wear yet.
    if (unlock)
        unlock->gameObject().SetActive(false);
    if (equip)
        equip->gameObject().SetActive(false);
}

void UIShop::Back() {
    ButtonFeedback(SFX::DECLINE);
    UIManager* ui = UIManager::Instance();
    if (!ui)
        return;
    ui->UITransition(anim, "Exit", &gameObject(), UISTATE::MAINMENU, UIManager::SCREEN_EXIT_SECONDS);
    if (ui->uiCoin)
        ui->uiCoin->SetAnim("Exit");
    if (GameManager* gm = GameManager::Instance()) {
        for (auto& kibbo : gm->kibbos) {
            if (kibbo)
                kibbo->Restart();
        }
        gm->updateNow = true;
    }
}

ZV_REGISTER_TYPE(UIShop) {
    type.Field("back", &UIShop::back)
        .Field("unlock", &UIShop::unlock)
        .Field("equip", &UIShop::equip)
        .Field("anim", &UIShop::anim)
        .Field("skinPanel", &UIShop::skinPanel)
        .Field("text_Coins", &UIShop::text_Coins)
        .Field("preview", &UIShop::preview)
        .Field("text_UnlockCoins", &UIShop::text_UnlockCoins)
        .Operation("Back", &UIShop::Back);
}

}  // namespace game
