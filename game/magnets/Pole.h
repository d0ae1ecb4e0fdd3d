// SPDX-License-Identifier: MIT
// The pole of a magnet. South magnets belong to the electromagnets around a
// course; North magnets are carried by the characters and the bombs.
#pragma once

namespace game {

enum class Pole : int { North = 0, South = 1 };

}  // namespace game
