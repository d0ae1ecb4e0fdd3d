// SPDX-License-Identifier: MIT
#include "game/rewards/UISkinButton.h"

#include <algorithm>

#include "engine/resources/Template.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/rewards/UIShop.h"
#include "game/screens/UICoin.h"
#include "game/screens/UIManager.h"

namespace game {

void UISkinButton::Show(const zv::Ref<zv::Image>& mark, bool value) {
    if (mark)
        mark->gameObject().SetActive(value);
}

// Expects id and icon to be filled in already. Finding the id among the owned skins clears locked;
// otherwise the lock mark is shown and the flag keeps the value it had.
void UISkinButton::Init() {
    if (imageSkin)
        imageSkin->sprite = icon;
    if (buttonSkin)
        buttonSkin->AddListener([this] { ButtonSkin(); });
    UIManager* ui = UIManager::Instance();
    const auto& owned = ui ? ui->CollectedSkin() : std::vector<std::string>{};
    if (std::find(owned.begin(), owned.end(), id) == owned.end())
        Show(lockedSkin, true);
    else
        locked = false;
}

// Selects this cell for preview without wearing it: the equipped mark and the recorded skin are
// untouched.
void UISkinButton::ButtonSkin() {
    UIManager* ui = UIManager::Instance();
    UIShop* shop = ui ? ui->uiShop.Get() : nullptr;
    if (!shop)
        return;
    // Every border is cleared before this one is shown, since the cell selected before is not
    // tracked here and only one may be framed.
    for (auto& cell : shop->uiSkinButton) {
        if (cell)
            Show(cell->borderSkin, false);
    }
    Show(borderSkin, true);
    if (shop->preview)
        shop->preview->sprite = icon;
    // The shop's unlock and equip buttons act on this cell from now on.
    shop->currSelectedButton = this;
    if (locked) {
        Show(lockedSkin, true);
        if (shop->equip)
            shop->equip->gameObject().SetActive(false);
        if (shop->unlock)
            shop->unlock->gameObject().SetActive(true);
        if (shop->text_UnlockCoins)
            shop->text_UnlockCoins->text = std::to_string(price);
    } else {
        Show(lockedSkin, false);
        if (shop->equip)
            shop->equip->gameObject().SetActive(true);
        if (shop->unlock)
            shop->unlock->gameObject().SetActive(false);
    }
}

void UISkinButton::Unlock() {
    UIManager* ui = UIManager::Instance();
    // A balance equal to the price is enough: 500 coins buy a skin of 500 and leave 0. Too few
    // coins change nothing.
    if (!ui || ui->Coins() < price)
        return;
    // A price is never negative, so the balance stays within its range.
    ui->SetCoins(ui->Coins() - std::max(price, 0));
    ui->CollectedSkin().push_back(id);
    if (ui->uiCoin)
        ui->uiCoin->SetTextCoins();
    // A bought skin is worn at once. Both this and the cleared flag must precede RefreshShop,
    // which selects the worn skin and would offer the unlock button again if locked were still
    // set.
    Equip();
    locked = false;
    if (ui->uiShop)
        ui->uiShop->RefreshShop();
}

void UISkinButton::Equip() {
    UIManager* ui = UIManager::Instance();
    if (!ui)
        return;
    // Takes the mark off every cell first, so only this one carries it. Without a shop the skin is
    // still recorded as worn.
    if (UIShop* shop = ui->uiShop.Get()) {
        for (auto& cell : shop->uiSkinButton) {
            if (cell)
                Show(cell->equippedSkin, false);
        }
    }
    Show(equippedSkin, true);
    ui->SetEquippedSkin(id);
}

// UIShop::Init overwrites id, icon, skinObj and price on each cell it makes, so values authored
// for them in the cell template do not last.
ZV_REGISTER_TYPE(UISkinButton) {
    type.Field("id", &UISkinButton::id)
        .Field("icon", &UISkinButton::icon)
        .Field("skinObj", &UISkinButton::skinObj)
        .Field("price", &UISkinButton::price)
        .Field("imageSkin", &UISkinButton::imageSkin)
        .Field("borderSkin", &UISkinButton::borderSkin)
        .Field("equippedSkin", &UISkinButton::equippedSkin)
        .Field("lockedSkin", &UISkinButton::lockedSkin)
        .Field("buttonSkin", &UISkinButton::buttonSkin)
        .Field("locked", &UISkinButton::locked)
        .Operation("ButtonSkin", &UISkinButton::ButtonSkin);
}

}  // namespace game
