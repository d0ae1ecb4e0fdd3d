// SPDX-License-Identifier: MIT
// The skin shop, opened from the main menu: a grid of skin cells built once
// at boot from the resource manager's skins, a preview of the selected skin,
// unlock (with the price) and equip buttons, and a way back to the menu.
// The grid shows one page of cells at a time; the arrows turn the pages, and
// opening the shop turns to the page of the worn skin.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/screens/Screen.h"

namespace zv {
class Animator;
class Button;
class Image;
class Text;
}  // namespace zv

namespace game {

class UISkinButton;

class UIShop : public Screen {
public:
    static constexpr const char* UI_PATH = "Prefabs/UI/";
    static constexpr const char* CELL_TEMPLATE = "ShopButton";

    zv::Ref<zv::Button> back;
    zv::Ref<zv::Button> unlock;
    zv::Ref<zv::Button> equip;
    zv::Ref<zv::Animator> anim;
    zv::Ref<zv::GameObject> skinPanel;
    zv::Ref<zv::Text> text_Coins;
    zv::Ref<zv::Image> preview;
    zv::Ref<zv::Text> text_UnlockCoins;
    std::vector<zv::Ref<UISkinButton>> uiSkinButton;
    zv::Ref<UISkinButton> currSelectedButton;

    // The grid's pages (authoring): cells per row and rows per page, the
    // distance between cell centres, and the page arrows and label.
    int columns = 4;
    int rows = 3;
    float cellSpacing = 230.0f;
    zv::Ref<zv::Button> pagePrev;
    zv::Ref<zv::Button> pageNext;
    zv::Ref<zv::Text> text_Page;

    void Init() override;
    void RefreshShop();
    void Entered() override { RefreshShop(); }
    zv::Ref<zv::Animator> ExitAnimator() const override { return anim; }
    void Back();
    void ShowPage(int page);
    int page() const { return page_; }
    int PageCount() const;

private:
    void Unlock();
    void Equip();
    int PageOf(const UISkinButton& cell) const;

    int page_ = 0;
};

}  // namespace game
