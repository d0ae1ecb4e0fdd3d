// SPDX-License-Identifier: MIT
// Moving a character or bomb between physics layers as a whole: its top
// object and every object under it that carries a collider.
#pragma once

namespace zv {
class GameObject;
}

namespace game {

class Magnet;

void MoveOwnerToLayer(zv::GameObject& top, int layer);
// The first magnet on or under the owner's top object, or nullptr.
Magnet* FirstMagnetOf(zv::GameObject& top);

}  // namespace game
