// SPDX-License-Identifier: MIT
// The smaller levels of a texture, averaged on the CPU before upload.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/GpuContext.h"

namespace {

// Checks zv::HalveImage, which makes the next smaller level of an RGBA image by averaging blocks
// of pixels channel by channel. The first test compares single steps with results worked out by
// hand; the second feeds each result back in until one pixel is left.
TEST(HalveImage, EachPixelIsTheRoundedMeanOfTheBlockItCovers) {
    struct Case {
        const char* what;
        int width, height;
        std::vector<uint8_t> rgba;
        std::vector<uint8_t> halved;
    };
    // In the first case green adds up to 10 + 10 + 20 + 21 = 61, a mean of 15.25, stored as 15;
    // blue adds up to 510, a mean of 127.5, stored as 128.
    const Case cases[] = {
        {"2x2 to 1x1, channels apart, rounded half up",
         2,
         2,
         {0, 10, 255, 1, 1, 10, 255, 0, 0, 20, 0, 0, 0, 21, 0, 0},
         {0, 15, 128, 0}},
        {"a row of 3: the odd last pixel is left out",
         3,
         1,
         {10, 0, 0, 0, 20, 0, 0, 0, 200, 0, 0, 0},
         {15, 0, 0, 0}},
        {"a column of 2 halves down only", 1, 2, {0, 0, 0, 0, 100, 50, 25, 255}, {50, 25, 13, 128}},
        {"4x2 to 2x1: blocks side by side",
         4,
         2,
         {0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8},
         {0, 0, 0, 0, 8, 8, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> out;
        zv::HalveImage(c.rgba, c.width, c.height, out);
        EXPECT_EQ(out, c.halved);
    }
}

// A level's size halves until 1x1; going down from a 5x3 image visits 2x1 and 1x1.
TEST(HalveImage, AChainEndsAtOnePixel) {
    std::vector<uint8_t> level(5 * 3 * 4, 200), next;
    int w = 5, h = 3;
    std::vector<std::pair<int, int>> sizes;
    while (w > 1 || h > 1) {
        zv::HalveImage(level, w, h, next);
        // The level just made becomes the next input, and the old buffer is reused for output.
        level.swap(next);
        // Integer division drops the odd pixel, 5 to 2 and 3 to 1, and the lower limit keeps a
        // side already at 1 from becoming 0.
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        sizes.emplace_back(w, h);
        ASSERT_EQ(level.size(), static_cast<size_t>(w * h * 4));
    }
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{2, 1}, {1, 1}}));
    EXPECT_EQ(level, (std::vector<uint8_t>{200, 200, 200, 200}));
}

}  // namespace
