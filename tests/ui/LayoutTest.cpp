// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineTest.h"

namespace {

using zv::Canvas;
using zv::RectTransform;

// Sets up a canvas with a root RectTransform and builds widgets from bare layout numbers. Rects
// are asked for directly, without stepping frames, so they have to be right at the moment of the
// call.
class LayoutTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvasObject = scene().CreateGameObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        canvasObject->AddComponent<RectTransform>();
    }

    // Position and size are in reference units, and a null parent means the canvas. The size is
    // added to the span between the anchors: it is the full size when they coincide and a margin
    // when they are apart.
    RectTransform* Widget(const char* name, zv::Transform* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                          glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
        auto* object = scene().CreateGameObject(name, parent ? parent : &canvasObject->transform());
        auto* rt = object->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return rt;
    }

    zv::GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

// Allows a hundredth of a pixel for rounding. The checks don't stop the test, so one run shows
// every edge that is off.
void ExpectRect(const zv::Rect& r, glm::vec2 min, glm::vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-2f);
    EXPECT_NEAR(r.min.y, min.y, 1e-2f);
    EXPECT_NEAR(r.max.x, max.x, 1e-2f);
    EXPECT_NEAR(r.max.y, max.y, 1e-2f);
}

// One row of the table: the layout values as given to Widget, then the expected corners in pixels
// at full scale. The half-size corners are computed from these, not listed.
struct LayoutCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, position, size;
    // Pixel rects at 1080 x 1920 and at 540 x 960 (half scale).
    glm::vec2 fullMin, fullMax;
};

TEST_F(LayoutTest, AnchorsAndPivotsPlaceRectsAtTwoWindowSizes) {
    // For the top-right row the anchor is (1080, 1920); the position moves the pivot to (1050,
    // 1880), which is the rect's upper corner, and taking off 300 x 120 gives (750, 1760). For the
    // stretched row, 1080 - 40 leaves a width of 1040, centred from 20 to 1060.
    const LayoutCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910}, {640, 1010}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {110, 70}},
        {"top-right, pivot at its corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-30, -40},
         {300, 120},
         {750, 1760},
         {1050, 1880}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -100}, {20, 50}, {1060, 1870}},
        {"bottom bar, pivot below", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 200}, {0, 30}, {1080, 230}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* rt = Widget(c.name, nullptr, c.anchorMin, c.anchorMax, c.pivot, c.position, c.size);
        zv::Screen::width = 1080;
        zv::Screen::height = 1920;
        ExpectRect(rt->GetWorldRect(), c.fullMin, c.fullMax);
        // Only the window changes here, not the widget, so the second rect must follow the new
        // size by itself.
        zv::Screen::width = 540;
        zv::Screen::height = 960;
        ExpectRect(rt->GetWorldRect(), c.fullMin * 0.5f, c.fullMax * 0.5f);
    }
}

TEST_F(LayoutTest, WiderWindowKeepsTheReferenceHeightAndStretchesAnchors) {
    zv::Screen::width = 1920;
    zv::Screen::height = 1080;
    // The height decides the scale: 1080 / 1920 = 0.5625. The canvas is then 1920 / 0.5625, about
    // 3413 units wide, so the bar stretches to the full window while its 100 units of height
    // become 56.25 pixels.
    float s = 1080.0f / 1920.0f;
    EXPECT_NEAR(canvas->scaleFactor(), s, 1e-6f);
    RectTransform* bar = Widget("Bar", nullptr, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100});
    RectTransform* box =
        Widget("Box", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1080, 1920});
    ExpectRect(bar->GetWorldRect(), {0, 1080 - 100 * s}, {1920, 1080});
    // The whole reference area stays visible, centred.
    ExpectRect(box->GetWorldRect(), {960 - 540 * s, 0}, {960 + 540 * s, 1080});
    // The canvas writes its size in reference units into its own RectTransform, where stretched
    // children take their span from.
    EXPECT_NEAR(canvasObject->GetComponent<RectTransform>()->sizeDelta.x, 1920 / s, 1e-2f);
}

TEST_F(LayoutTest, ChildRectsFollowTheParentChainWithScale) {
    // The panel covers (100, 200) to (500, 600). The icon hangs from its top-right corner, 50
    // units in on both axes, so its centre is (450, 550).
    RectTransform* panel = Widget("Panel", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 200}, {400, 400});
    RectTransform* icon =
        Widget("Icon", &panel->transform(), {1, 1}, {1, 1}, {0.5f, 0.5f}, {-50, -50}, {100, 100});
    ExpectRect(icon->GetWorldRect(), {400, 500}, {500, 600});
    // Scaling the panel about its pivot (bottom-left) scales the child's offset too.
    panel->transform().SetLocalScale({0.5f, 0.5f, 1});
    // The icon's centre was (350, 350) from the panel's pivot and is now (175, 175), which puts it
    // at (275, 375) with a side of 50.
    ExpectRect(icon->GetWorldRect(), {250, 350}, {300, 400});
    EXPECT_TRUE(icon->ContainsScreenPoint({275, 375}));
    // The icon's old centre, to show that hit testing uses the scaled rect too.
    EXPECT_FALSE(icon->ContainsScreenPoint({450, 550}));
}

TEST_F(LayoutTest, MovingTheTransformMovesTheWidget) {
    RectTransform* a = Widget("A", nullptr, {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {50, 50});
    RectTransform* b = Widget("B", nullptr, {1, 1}, {1, 1}, {0.5f, 0.5f}, {-100, -100}, {50, 50});
    // Sync brings the transforms up to date with the layout; the local positions are read and
    // written directly below.
    a->Sync();
    b->Sync();
    // Local positions share the canvas pivot, whatever the anchors: moving A
    // to B's local position puts it where B is.
    a->transform().SetLocalPosition(b->transform().localPosition());
    EXPECT_EQ(a->GetWorldRect().center(), b->GetWorldRect().center());
    // The move is carried back into anchoredPosition, measured from A's own anchor at the bottom
    // left: 1080 - 100 = 980 and 1920 - 100 = 1820.
    EXPECT_NEAR(a->anchoredPosition.x, 980.0f, 1e-3f);
    EXPECT_NEAR(a->anchoredPosition.y, 1820.0f, 1e-3f);
    // And setting anchoredPosition again wins over the transform.
    a->anchoredPosition = {0, 0};
    ExpectRect(a->GetWorldRect(), {-25, -25}, {25, 25});
}

TEST_F(LayoutTest, DrawOrderIsSiblingOrderAndSkipsInactive) {
    auto* first = Widget("First", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {})
                      ->gameObject()
                      .AddComponent<zv::Image>();
    // The group has no graphic of its own, so it adds nothing to the list, but its child must come
    // at the group's place, between First and Last.
    RectTransform* group = Widget("Group", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    auto* inner = Widget("Inner", &group->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {})
                      ->gameObject()
                      .AddComponent<zv::Text>();
    auto* last =
        Widget("Last", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {})->gameObject().AddComponent<zv::Image>();
    std::vector<zv::Graphic*> order;
    canvas->CollectGraphics(order);
    EXPECT_EQ(order, (std::vector<zv::Graphic*>{first, inner, last}));
    // Inner itself is left active; it drops out because its parent is inactive.
    group->gameObject().SetActive(false);
    order.clear();
    canvas->CollectGraphics(order);
    EXPECT_EQ(order, (std::vector<zv::Graphic*>{first, last}));
}

// Needs no scene, as a Text can be used by itself for this. The carriage return is dropped with
// the line break, and a break at the end still yields a last, empty line.
TEST(TextTest, SplitsLinesAndMapsAlignment) {
    zv::Text text;
    text.text = "Time Left:\n60s\r\n";
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"Time Left:", "60s", ""}));
    text.alignment = zv::TextAnchor::LOWER_RIGHT;
    // The alignment becomes fractions: 0 is left or bottom, 0.5 the centre and 1 right or top, so
    // the vertical one grows upwards as the rects do.
    EXPECT_EQ(text.horizontalAlign(), 1.0f);
    EXPECT_EQ(text.verticalAlign(), 0.0f);
    text.alignment = zv::TextAnchor::UPPER_CENTER;
    EXPECT_EQ(text.horizontalAlign(), 0.5f);
    EXPECT_EQ(text.verticalAlign(), 1.0f);
}

}  // namespace
