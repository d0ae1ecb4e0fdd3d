// SPDX-License-Identifier: MIT
// The game's icon as PNG bytes, built into the program from the committed
// icon set (dist/icons), for the window to show.
#pragma once

#include <span>

namespace game {

std::span<const unsigned char> AppIconBytes();

}  // namespace game
