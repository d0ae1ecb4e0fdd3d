// SPDX-License-Identifier: MIT
// A shop skin: its identifier ("SK001"), the character model it dresses the
// characters in, its price in coins and the picture the shop shows. Each
// skin is one data asset (SkinSO) under "Prefabs/UI/SkinProperty":
//
//   { "asset": "SkinSO", "skinProperty": { "id": "SK002",
//     "skinObj": "Prefabs/MagnetableObject/SK002", "price": 100,
//     "icon": "Sprites/Skins/SK002" } }
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/resources/Asset.h"

namespace zv {
class Sprite;
class Template;
}  // namespace zv

namespace game {

class SkinProperty {
public:
    std::string id;
    std::shared_ptr<zv::Template> skinObj;
    int32_t price = 0;
    std::shared_ptr<zv::Sprite> icon;

    const std::string& Id() const { return id; }
    const std::shared_ptr<zv::Template>& SkinObj() const { return skinObj; }
    int32_t Price() const { return price; }
    const std::shared_ptr<zv::Sprite>& Icon() const { return icon; }
};

class SkinSO : public zv::Asset {
public:
    SkinProperty skinProperty;
};

}  // namespace game
