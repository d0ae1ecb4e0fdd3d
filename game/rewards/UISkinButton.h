// SPDX-License-Identifier: MIT
// One cell of the skin shop: the skin's picture, a selection border, a
// "worn" mark and a lock mark. Tapping it selects the skin for the shop's
// unlock and equip buttons.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class Button;
class Image;
class Sprite;
class Template;
}  // namespace zv

namespace game {

class UISkinButton : public zv::Component {
public:
    std::string id;
    std::shared_ptr<zv::Sprite> icon;
    // The skin's model; the shop does not use it.
    std::shared_ptr<zv::Template> skinObj;
    int32_t price = 0;
    zv::Ref<zv::Image> imageSkin;
    zv::Ref<zv::Image> borderSkin;
    zv::Ref<zv::Image> equippedSkin;
    zv::Ref<zv::Image> lockedSkin;
    zv::Ref<zv::Button> buttonSkin;
    // Not owned yet; becomes false once, on purchase (or at boot for owned skins).
    bool locked = true;

    void Init();
    // The cell tapped: select it.
    void ButtonSkin();
    // Buys the skin if the balance allows, then wears it.
    void Unlock();
    // Wears the skin.
    void Equip();

    static void Show(const zv::Ref<zv::Image>& mark, bool value);
};

}  // namespace game
