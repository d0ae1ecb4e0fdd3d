// SPDX-License-Identifier: MIT
// Framing a box: from the place FrameBox picks, every corner is in view
// inside the margins, and no closer place would do (the box touches both
// edges of one axis), for views of every shape and cameras at any angle.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFit.h"
#include "tests/support/EngineTest.h"

namespace zvtest {
namespace {

// Runs zv::FrameBox over a table of view sizes, camera angles and margins, then projects the
// corners of the box back through WorldToViewportPoint to see where they land. Each case sets the
// static Screen size before the camera is asked for its aspect. That size outlives a single test,
// so the fixture notes it when it is built and puts it back in TearDown. The limit tests reuse the
// fixture for input that FrameBox must refuse without moving the camera.
struct FitCase {
    int width;
    int height;
    glm::vec3 euler;
    zv::ViewMargins margins;
};

class CameraFitTest : public EngineTest, public ::testing::WithParamInterface<FitCase> {
protected:
    void TearDown() override {
        zv::Screen::width = savedWidth_;
        zv::Screen::height = savedHeight_;
        EngineTest::TearDown();
    }
    zv::Camera* MakeCamera(const glm::vec3& euler) {
        zv::GameObject* go = scene().CreateGameObject("Main Camera");
        go->transform().SetPosition({3.0f, 40.0f, -60.0f});
        go->transform().SetEulerAngles(euler);
        return go->AddComponent<zv::Camera>();
    }

    // A long course off the origin, taller at one end.
    const zv::Box course{{-4.0f, 0.0f, -9.0f}, {6.0f, 2.5f, 13.0f}};

private:
    int savedWidth_ = zv::Screen::width;
    int savedHeight_ = zv::Screen::height;
};

// The bits of i pick a side on each axis: bit 0 for x, bit 1 for y, bit 2 for z. For the course, i
// = 5 gives max x, min y, max z: (6, 0, 13).
std::vector<glm::vec3> Corners(const zv::Box& b) {
    std::vector<glm::vec3> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(
            {(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z});
    return out;
}

TEST_P(CameraFitTest, EveryCornerIsInViewAndTheBoxFillsOneAxis) {
    const FitCase& c = GetParam();
    zv::Screen::width = c.width;
    zv::Screen::height = c.height;
    zv::Camera* camera = MakeCamera(c.euler);
    // Copied before FrameBox moves the camera. The dot product of two unit quaternions is 1 when
    // they are equal.
    glm::quat rotation = camera->transform().rotation();
    ASSERT_TRUE(zv::FrameBox(*camera, course, camera->aspect(), c.margins));
    EXPECT_NEAR(glm::dot(camera->transform().rotation(), rotation), 1.0f, 1e-5f) << "the camera turned";

    glm::vec2 lo(1e9f);
    glm::vec2 hi(-1e9f);
    for (const glm::vec3& corner : Corners(course)) {
        glm::vec3 v = camera->WorldToViewportPoint(corner);
        // Depth is checked too, since a point behind a perspective camera can still project to x
        // and y inside the view.
        EXPECT_GT(v.z, camera->nearClipPlane);
        lo = glm::min(lo, glm::vec2(v));
        hi = glm::max(hi, glm::vec2(v));
    }
    const float eps = 1e-3f;
    const zv::ViewMargins& m = c.margins;
    EXPECT_GE(lo.x, m.left - eps);
    EXPECT_LE(hi.x, 1.0f - m.right + eps);
    EXPECT_GE(lo.y, m.bottom - eps);
    EXPECT_LE(hi.y, 1.0f - m.top + eps);
    // Both edges have to be touched: with only one, the camera could slide sideways and then move
    // closer. A left margin of 0.1 and a right one of 0 mean x runs from 0.1 to 1.
    bool fillsWidth = std::abs(lo.x - m.left) < eps && std::abs(hi.x - (1.0f - m.right)) < eps;
    bool fillsHeight = std::abs(lo.y - m.bottom) < eps && std::abs(hi.y - (1.0f - m.top)) < eps;
    EXPECT_TRUE(fillsWidth || fillsHeight) << "x " << lo.x << ".." << hi.x << ", y " << lo.y << ".." << hi.y;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CameraFitTest,
    ::testing::Values(
        FitCase{400, 960, {58.0f, 0.0f, 0.0f}, {}}, FitCase{540, 960, {58.0f, 0.0f, 0.0f}, {}},
        FitCase{1280, 720, {58.0f, 0.0f, 0.0f}, {}}, FitCase{1920, 1080, {58.0f, 0.0f, 0.0f}, {}},
        FitCase{3000, 400, {58.0f, 0.0f, 0.0f}, {}}, FitCase{200, 2000, {58.0f, 0.0f, 0.0f}, {}},
        FitCase{1000, 1000, {90.0f, 0.0f, 0.0f}, {}}, FitCase{1280, 720, {35.0f, 30.0f, 0.0f}, {}},
        FitCase{540, 960, {58.0f, 0.0f, 0.0f}, {0.03f, 0.03f, 0.1f, 0.2f}},
        FitCase{1920, 1080, {45.0f, -20.0f, 0.0f}, {0.1f, 0.0f, 0.05f, 0.15f}}));

using CameraFitLimitTest = CameraFitTest;

// The alias gives these TEST_F cases a suite name of their own. They take no FitCase, so they must
// not call GetParam.
TEST_F(CameraFitLimitTest, MarginsThatLeaveNoViewLeaveTheCameraWhereItIs) {
    zv::Camera* camera = MakeCamera({58.0f, 0.0f, 0.0f});
    glm::vec3 before = camera->transform().position();
    // The first pair adds up to exactly 1 and leaves a strip of no width; the second adds up to
    // 1.1, so its edges cross.
    for (zv::ViewMargins m :
         {zv::ViewMargins{0.5f, 0.5f, 0.0f, 0.0f}, zv::ViewMargins{0.0f, 0.0f, 0.7f, 0.4f}}) {
        EXPECT_FALSE(zv::FrameBox(*camera, course, 1.0f, m));
        EXPECT_EQ(camera->transform().position(), before);
    }
    EXPECT_FALSE(zv::FrameBox(*camera, course, 0.0f));
    EXPECT_EQ(camera->transform().position(), before);
}

}  // namespace
}  // namespace zvtest
