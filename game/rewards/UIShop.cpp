// SPDX-License-Identifier: MIT
#include "game/rewards/UIShop.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/Quarvel.h"
#include "game/data/ResourceManager.h"
#include "game/play/GameManager.h"
#include "game/play/Kibbo.h"
#include "game/rewards/UISkinButton.h"
#include "game/screens/ScreenFeedback.h"
#include "game/screens/UICoin.h"
#include "game/screens/UIManager.h"

namespace game {

namespace {
// Shows or hides the button's whole object rather than greying it out; a missing button is
// skipped.
void ShowButton(const zv::Ref<zv::Button>& button, bool value) {
    if (button)
        button->gameObject().SetActive(value);
}
}  // namespace

// Wires the buttons and builds one cell per skin record. If the records, the template or the panel
// are missing, the error is logged and the cell list stays empty, which the other methods accept.
void UIShop::Init() {
    if (back)
        back->AddListener([this] { Back(); });
    if (unlock)
        unlock->AddListener([this] { Unlock(); });
    if (equip)
        equip->AddListener([this] { Equip(); });
    // page_ is read when the arrow is pressed, and ShowPage clamps the result, so stepping past
    // either end stays on the last valid page.
    if (pagePrev)
        pagePrev->AddListener([this] { ShowPage(page_ - 1); });
    if (pageNext)
        pageNext->AddListener([this] { ShowPage(page_ + 1); });

    uiSkinButton.clear();
    ResourceManager* resources = ResourceManager::Instance();
    if (!resources || resources->Skin.empty()) {
        zv::Log::Error("UIShop: no skin records; the shop stays empty");
        return;
    }
    const std::string path = std::string(UI_PATH) + CELL_TEMPLATE;
    auto cellTemplate = zv::Resources::LoadTemplate(path);
    if (!cellTemplate || !skinPanel) {
        zv::Log::Error("UIShop: no cell template at \"", path, "\" or no panel for it; the shop stays empty");
        return;
    }
    const int perPage = std::max(columns * rows, 1);
    for (size_t i = 0; i < resources->Skin.size(); ++i) {
        const SkinProperty& skin = resources->Skin[i]->skinProperty;
        zv::GameObject* made = zv::Instantiate(*cellTemplate, &skinPanel->transform(), false);
        UISkinButton* cell = made ? made->GetComponent<UISkinButton>() : nullptr;
        // The template is the same for every skin, so one failure ends the loop. The object just
        // made is destroyed so that no stray cell stays in the panel.
        if (!cell) {
            zv::Log::Error("UIShop: the cell template has no UISkinButton; the shop stays empty");
            if (made)
                zv::Destroy(made);
            break;
        }
        made->name = skin.Id();
        cell->id = skin.Id();
        cell->icon = skin.Icon();
        cell->skinObj = skin.SkinObj();
        cell->price = skin.Price();
        // Comes after the fields above are filled: Init copies the icon to the image and looks the
        // id up among the owned skins.
        cell->Init();
        // Its place on its page, rows from the top.
        const int slot = static_cast<int>(i) % perPage;
        // Centres the grid on the panel. With 4 columns, 3 rows and a spacing of 230, skin 17
        // takes slot 5, which is column 1 of row 1: x = (1 - 1.5) * 230 = -115 and y = (1 - 1) *
        // 230 = 0. Row 0 lies at y = 230.
        const float x =
            (static_cast<float>(slot % columns) - static_cast<float>(columns - 1) / 2.0f) * cellSpacing;
        const float y =
            (static_cast<float>(rows - 1) / 2.0f - static_cast<float>(slot / columns)) * cellSpacing;
        if (auto* rt = made->GetComponent<zv::RectTransform>())
            rt->anchoredPosition = {x, y};
        made->transform().SetLocalPosition({x, y, 0.0f});
        uiSkinButton.push_back(cell);
    }
    ShowPage(0);
}

int UIShop::PageCount() const {
    const int perPage = std::max(columns * rows, 1);
    // Rounds up: 25 cells at 12 a page give (25 + 11) / 12 = 3. An empty shop counts as one page,
    // which keeps the upper bound of the clamp in ShowPage from falling below 0.
    return std::max(1, (static_cast<int>(uiSkinButton.size()) + perPage - 1) / perPage);
}

// Uses the cell's place in the list, the same order Init laid the grid out in: index 14 at 12 a
// page is page 1. An unknown cell gives the first page.
int UIShop::PageOf(const UISkinButton& cell) const {
    for (size_t i = 0; i < uiSkinButton.size(); ++i) {
        if (uiSkinButton[i].Get() == &cell)
            return static_cast<int>(i) / std::max(columns * rows, 1);
    }
    return 0;
}

// Cells of other pages are deactivated, not destroyed, so their state survives page turns. page_
// counts from 0 and the label from 1: page_ 1 of three pages reads "2 / 3".
void UIShop::ShowPage(int page) {
    page_ = std::clamp(page, 0, PageCount() - 1);
    const int perPage = std::max(columns * rows, 1);
    for (size_t i = 0; i < uiSkinButton.size(); ++i) {
        if (uiSkinButton[i])
            uiSkinButton[i]->gameObject().SetActive(static_cast<int>(i) / perPage == page_);
    }
    if (pagePrev)
        pagePrev->interactable = page_ > 0;
    if (pageNext)
        pageNext->interactable = page_ + 1 < PageCount();
    if (text_Page)
        text_Page->text = std::to_string(page_ + 1) + " / " + std::to_string(PageCount());
}

// Rebuilds the marks, the selection and the buttons from the worn skin and each cell's locked
// flag. Whatever the player had selected is dropped in favour of the worn skin, so call it after
// those values have changed.
void UIShop::RefreshShop() {
    UIManager* ui = UIManager::Instance();
    const std::string worn = ui ? ui->EquippedSkin() : std::string();
    UISkinButton* wornCell = nullptr;
    for (auto& cell : uiSkinButton) {
        if (!cell)
            continue;
        UISkinButton::Show(cell->borderSkin, false);
        if (cell->id == worn) {
            wornCell = cell.Get();
            // The worn skin shows no lock, whatever its locked flag says.
            UISkinButton::Show(cell->lockedSkin, false);
            UISkinButton::Show(cell->equippedSkin, true);
        } else {
            UISkinButton::Show(cell->lockedSkin, cell->locked);
            UISkinButton::Show(cell->equippedSkin, false);
        }
    }
    // A worn skin without a cell (the theme rotation can put one on) selects
    // the first cell, so unlock and equip always act on a shown skin.
    UISkinButton* selected = wornCell;
    if (!selected && !uiSkinButton.empty() && uiSkinButton.front()) {
        selected = uiSkinButton.front().Get();
        zv::Log::Warning("UIShop: the worn skin \"" + worn + "\" has no cell; selecting " + selected->id);
        UISkinButton::Show(selected->lockedSkin, selected->locked);
    }
    // Assigned before the early return, so an empty shop leaves no selection and Unlock and Equip
    // have nothing to act on.
    currSelectedButton = selected;
    if (!selected) {
        ShowButton(unlock, false);
        ShowButton(equip, false);
        return;
    }
    if (preview)
        preview->sprite = selected->icon;
    UISkinButton::Show(selected->borderSkin, true);
    // One of the two buttons is shown at a time, and the price is written only when there is
    // something to buy.
    if (selected->locked) {
        ShowButton(unlock, true);
        ShowButton(equip, false);
        if (text_UnlockCoins)
            text_UnlockCoins->text = std::to_string(selected->price);
    } else {
        ShowButton(equip, true);
        ShowButton(unlock, false);
    }
    // Turns to the selected cell's page, since the skin may lie beyond the page last shown.
    ShowPage(PageOf(*selected));
}

void UIShop::Unlock() {
    ButtonFeedback(SFX::UNLOCKITEM);
    if (currSelectedButton)
        currSelectedButton->Unlock();
    // Also runs when the purchase was refused for lack of coins; the selection then returns to the
    // worn skin.
    RefreshShop();
}

// Needs no refresh: the cell moves the equipped mark and records the skin itself, and the
// selection stays where it is.
void UIShop::Equip() {
    ButtonFeedback(SFX::ACCEPT);
    if (currSelectedButton)
        currSelectedButton->Equip();
}

void UIShop::Back() {
    ButtonFeedback(SFX::DECLINE);
    UIManager* ui = UIManager::Instance();
    if (!ui)
        return;
    // Plays this screen's exit and leads to the main menu. Without a UI manager the method has
    // already returned, so the kibbos are not restarted either.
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

// The cell list and the current selection are not registered, because Init and RefreshShop fill
// them at run time.
ZV_REGISTER_TYPE(UIShop) {
    type.Field("back", &UIShop::back)
        .Field("unlock", &UIShop::unlock)
        .Field("equip", &UIShop::equip)
        .Field("anim", &UIShop::anim)
        .Field("skinPanel", &UIShop::skinPanel)
        .Field("text_Coins", &UIShop::text_Coins)
        .Field("preview", &UIShop::preview)
        .Field("text_UnlockCoins", &UIShop::text_UnlockCoins)
        .Field("columns", &UIShop::columns)
        .Field("rows", &UIShop::rows)
        .Field("cellSpacing", &UIShop::cellSpacing)
        .Field("pagePrev", &UIShop::pagePrev)
        .Field("pageNext", &UIShop::pageNext)
        .Field("text_Page", &UIShop::text_Page)
        .Operation("Back", &UIShop::Back)
        .Operation("RefreshShop", &UIShop::RefreshShop);
}

}  // namespace game
