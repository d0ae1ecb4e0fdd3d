// SPDX-License-Identifier: MIT
#include "game/screens/UICoin.h"

#include "engine/anim/Animator.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/UIManager.h"

namespace game {

// The label needs both the text and the manager, but the jump does not: it plays on each call,
// even if the balance is the same, as long as the icon is active in the hierarchy.
void UICoin::SetTextCoins() {
    UIManager* ui = UIManager::Instance();
    if (text_coin && ui)
        text_coin->text = std::to_string(ui->Coins());
    if (coinJump && coinJump->gameObject().activeInHierarchy())
        coinJump->Play("CoinJump");
}

void UICoin::SetAnim(const std::string& name) {
    // Activation comes before Play so that the state starts on an active object.
    if (!gameObject().activeSelf())
        gameObject().SetActive(true);
    if (anim)
        anim->Play(name);
}

// Hides the counter until SetAnim or other code activates it again.
void UICoin::InactiveObj() {
    gameObject().SetActive(false);
}

ZV_REGISTER_TYPE(UICoin) {
    type.Field("text_coin", &UICoin::text_coin)
        .Field("anim", &UICoin::anim)
        .Field("coinJump", &UICoin::coinJump)
        .Field("bubble", &UICoin::bubble)
        .Operation("SetTextCoins", &UICoin::SetTextCoins)
        .Operation("SetAnim", &UICoin::SetAnim)
        .Operation("InactiveObj", &UICoin::InactiveObj);
}

}  // namespace game
