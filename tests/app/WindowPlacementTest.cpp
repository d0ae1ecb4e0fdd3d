// SPDX-License-Identifier: MIT
// Where the window opens: fitted to the display's usable area the first
// time, and where the player left it afterwards when that is still on a
// display.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/WindowPlacement.h"
#include "tests/support/LogCapture.h"

namespace {

using zv::WindowPlacement;
using zv::WindowPlacements;
using zv::WindowRect;

struct FirstCase {
    const char* name;
    WindowRect usable;
    WindowRect window;
};

class FirstWindowTest : public ::testing::TestWithParam<FirstCase> {};

// Portrait 9:16, 7/8 of the usable height (of the width where that is
// narrower), centred: the title bar and the screen's panels stay clear.
TEST_P(FirstWindowTest, IsPortraitAndFitsTheUsableArea) {
    const FirstCase& c = GetParam();
    WindowRect w = WindowPlacements::First(c.usable);
    EXPECT_EQ(w, c.window);
    EXPECT_GE(w.x, c.usable.x);
    EXPECT_GE(w.y, c.usable.y);
    EXPECT_LE(w.x + w.w, c.usable.x + c.usable.w);
    EXPECT_LE(w.y + w.h, c.usable.y + c.usable.h);
    EXPECT_GT(w.h, w.w);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FirstWindowTest,
    ::testing::Values(FirstCase{"Laptop1366x768", {0, 0, 1366, 768}, {494, 48, 378, 672}},
                      FirstCase{"LaptopWithATopPanel", {0, 27, 1366, 741}, {501, 73, 364, 648}},
                      FirstCase{"FullHd", {0, 0, 1920, 1080}, {694, 67, 531, 945}},
                      FirstCase{"SecondDisplayOnTheRight", {1920, 0, 2560, 1440}, {2846, 90, 708, 1260}},
                      FirstCase{"PortraitMonitor", {0, 0, 1080, 1920}, {67, 120, 945, 1680}},
                      FirstCase{"NarrowStrip", {0, 0, 400, 1000}, {25, 189, 350, 622}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlaceCase {
    const char* name;
    WindowRect remembered;
    std::vector<WindowRect> displays;
    WindowRect placed;
};

class RememberedWindowTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(RememberedWindowTest, ComesBackWhereItWasOnlyWhereItCanBeSeen) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(WindowPlacements::Place(c.remembered, c.displays), c.placed);
}

const std::vector<WindowRect> ONE = {{0, 0, 1920, 1080}};
const std::vector<WindowRect> TWO = {{0, 0, 1920, 1080}, {1920, 0, 1366, 768}};

INSTANTIATE_TEST_SUITE_P(
    Displays, RememberedWindowTest,
    ::testing::Values(PlaceCase{"WhereItWas", {100, 50, 500, 900}, ONE, {100, 50, 500, 900}},
                      PlaceCase{"OnTheSecondDisplay", {2000, 40, 378, 672}, TWO, {2000, 40, 378, 672}},
                      // The second display is gone: the first window of the primary.
                      PlaceCase{"ItsDisplayIsGone", {2000, 40, 378, 672}, ONE, {694, 67, 531, 945}},
                      PlaceCase{"TitleAboveTheScreen", {100, -30, 500, 900}, ONE, {694, 67, 531, 945}},
                      PlaceCase{"AlmostOffTheSide", {1900, 50, 500, 900}, ONE, {694, 67, 531, 945}},
                      // Larger than the display it is on now (a lower resolution).
                      PlaceCase{"TallerThanItsDisplay", {2000, 0, 600, 1000}, TWO, {2414, 48, 378, 672}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPlacementTest, TheStoredTextRoundTripsAndAnythingElseIsRefusedWithALine) {
    WindowPlacement p{{-1280, 40, 378, 672}, true};
    EXPECT_EQ(WindowPlacements::FromJson(WindowPlacements::ToJson(p)), p);
    for (const char* bad : {"", "[]", R"({"x":1,"y":2,"width":3,"height":4})",
                            R"({"x":1,"y":2,"width":0,"height":4,"fullscreen":false})",
                            R"({"x":1,"y":2,"width":3.5,"height":4,"fullscreen":false})",
                            R"({"x":1,"y":2,"width":3,"height":99999999,"fullscreen":false})",
                            R"({"x":"1","y":2,"width":3,"height":4,"fullscreen":false})"}) {
        SCOPED_TRACE(bad);
        zvtest::LogCapture log;
        EXPECT_FALSE(WindowPlacements::FromJson(bad));
        EXPECT_TRUE(log.Contains("opening a window fitted to the screen"));
    }
}

}  // namespace
