// SPDX-License-Identifier: MIT
// Compiled alone (cmake/UnityBuild.cmake): the X11 headers define macros
// (None, Bool, Status...) that must not reach other files.
#include "engine/app/ServerSurface.h"

#ifdef __EMSCRIPTEN__
namespace zv {
// A page's canvas has no display server behind it: SDL's drawable size is
// the canvas's.
bool ServerSurfaceSize(SDL_Window*, int&, int&) {
    return false;
}
}  // namespace zv
#else

#include <cstring>

#include <SDL.h>
#include <SDL_syswm.h>
#include <epoxy/glx.h>

namespace zv {

bool ServerSurfaceSize(SDL_Window* window, int& width, int& height) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window || !driver || std::strcmp(driver, "x11") != 0)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    if (!display || !epoxy_has_glx(display))
        return false;
    // SDL's context draws straight into the X window (no GLXWindow of its own).
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (drawable == 0 || drawable != static_cast<GLXDrawable>(info.info.x11.window))
        return false;
    unsigned int w = 0;
    unsigned int h = 0;
    glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
    glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
    if (w == 0 || h == 0)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace zv
#endif
