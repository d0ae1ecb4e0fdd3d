// SPDX-License-Identifier: MIT
// The size of a window's GL surface as the display server has it. SDL takes
// a size change it asked for as done (a fullscreen request, say) and reports
// the size asked for, even when no window manager carries it out; the
// server knows what the window really measures.
#pragma once

struct SDL_Window;

namespace zv {

// False when the server cannot be asked (not X11 with GLX, no current
// GLX drawable); then SDL's own drawable size is all there is.
bool ServerSurfaceSize(SDL_Window* window, int& width, int& height);

}  // namespace zv
