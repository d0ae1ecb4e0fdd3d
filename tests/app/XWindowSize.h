// SPDX-License-Identifier: MIT
// The window's size as the X server has it, asked directly (the tests'
// witness of what the window really measures).
#pragma once

struct SDL_Window;

namespace zvtest {

// False when the window is not an X11 one.
bool XWindowSize(SDL_Window* window, int& width, int& height);

}  // namespace zvtest
