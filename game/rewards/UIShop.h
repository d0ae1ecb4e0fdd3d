// The skin shop, opened from the main menu: a grid of skin cells, a preview
// of the selected skin, unlock (with the price) and equip buttons, and a
// way back to the menu.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class Animator;
class Button;
class Image;
class Text;
}  // namespace zv

namespace game {

class UIShop : public zv::Component {
public:
    static constexpr const char* UI_PATH = "Prefabs/UI/";

    zv::Ref<zv::Button> back;
    zv::Ref<zv::Button> unlock;
    zv::Ref<zv::Button> equip;
    zv::Ref<zv::Animator> anim;
    zv::Ref<zv::GameObject> skinPanel;
    zv::Ref<zv::Text> text_Coins;
    zv::Ref<zv::Image> preview;
    zv::Ref<zv::Text> text_UnlockCoins;

    void Init();
    void RefreshShop();
    void Back();
};

}  // namespace game
