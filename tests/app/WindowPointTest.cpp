// SPDX-License-Identifier: MIT
// Window points to drawable pixels, on plain and HiDPI displays.
#include <gtest/gtest.h>

#include "engine/app/Window.h"

namespace {

// Checks the conversion of window points, counted from the top left, to drawable pixels, counted
// from the bottom left. A point is scaled by drawable size over window size, then y is flipped:
// (100, 10) at scale 2 gives x 200 and y 1920 - 20 = 1900. A window of zero size must give (0, 0).
TEST(WindowPointTest, PointsBecomeDrawablePixelsFromTheBottomLeft) {
    const struct {
        const char* what;
        glm::ivec2 window;
        glm::ivec2 drawable;
        glm::vec2 point;
        glm::vec2 pixels;
    } cases[] = {
        {"plain display, top-left", {540, 960}, {540, 960}, {0, 0}, {0, 960}},
        {"plain display, bottom-right", {540, 960}, {540, 960}, {540, 960}, {540, 0}},
        {"scale 2, centre", {540, 960}, {1080, 1920}, {270, 480}, {540, 960}},
        {"scale 2, near the top", {540, 960}, {1080, 1920}, {100, 10}, {200, 1900}},
        {"scale 1.5, landscape", {1280, 720}, {1920, 1080}, {640, 0}, {960, 1080}},
        {"minimised to nothing", {0, 0}, {0, 0}, {5, 5}, {0, 0}},
    };
    for (const auto& c : cases) {
        glm::vec2 got = zv::WindowPointToPixels(c.point, c.window, c.drawable);
        EXPECT_FLOAT_EQ(got.x, c.pixels.x) << c.what;
        EXPECT_FLOAT_EQ(got.y, c.pixels.y) << c.what;
    }
}

}  // namespace
