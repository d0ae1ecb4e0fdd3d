// SPDX-License-Identifier: MIT
// The focus's reading order of rectangles: rows from the top, left to right.
#include <gtest/gtest.h>

#include "engine/ui/UIFocus.h"

namespace {

zv::Rect Box(float x, float y, float w = 100.0f, float h = 100.0f) {
    return {{x - w / 2, y - h / 2}, {x + w / 2, y + h / 2}};
}

TEST(FocusOrderTest, RowsFromTheTopThenLeftToRight) {
    const struct {
        const char* what;
        std::vector<zv::Rect> rects;
        std::vector<size_t> order;
    } cases[] = {
        {"a column, given bottom up", {Box(0, 100), Box(0, 300), Box(0, 500)}, {2, 1, 0}},
        {"a row, given right to left", {Box(300, 0), Box(100, 0), Box(200, 0)}, {1, 2, 0}},
        // A wide button over two round ones (the menu): the wide one first.
        {"wide over a pair",
         {Box(-180, 220, 190, 190), Box(180, 220, 190, 190), Box(0, 470, 660, 210)},
         {2, 0, 1}},
        // Slightly uneven heights still make one row (magnets seen in perspective).
        {"an uneven row", {Box(200, 510), Box(0, 495), Box(400, 530)}, {1, 0, 2}},
        // Half a height apart is the next row.
        {"half a height apart", {Box(200, 500), Box(0, 450)}, {0, 1}},
        {"a grid", {Box(0, 0), Box(100, 0), Box(0, 200), Box(100, 200)}, {2, 3, 0, 1}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zv::LayoutOrder(c.rects), c.order) << c.what;
}

}  // namespace
