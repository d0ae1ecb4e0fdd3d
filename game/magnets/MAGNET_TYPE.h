// SPDX-License-Identifier: MIT
// The visual variant of an electromagnet's magnet: which texture offsets
// show its on and off looks.
#pragma once

namespace game {

enum class MAGNET_TYPE : int { MAGNET_1 = 0, MAGNET_2 = 1, MAGNET_3 = 2, MAGNET_4 = 3 };

}  // namespace game
