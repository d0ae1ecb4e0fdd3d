// SPDX-License-Identifier: MIT
// The whole course stays in view: every stage, played in windows of many
// shapes, has everything it draws inside the view and clear of the top bar
// and the bottom strip, and fills the view in one direction.
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFit.h"
#include "game/GameSetup.h"
#include "game/play/CourseCamera.h"
#include "game/play/GameManager.h"
#include "tests/support/EngineTest.h"

namespace zvtest {
namespace {

class CourseCameraTest : public EngineTest {
protected:
    void TearDown() override {
        zv::Screen::width = savedWidth_;
        zv::Screen::height = savedHeight_;
        EngineTest::TearDown();
    }
    // Stage files are read on a worker thread: wait by wall time.
    bool WaitForStage(int level) {
        auto* gm = game::GameManager::Instance();
        std::string line = "LoadStage:  " + std::to_string(level);
        auto done = [&] { return log->Contains(line) && gm && !gm->isLoading() && gm->currStage; };
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            Step();
        return done();
    }

private:
    int savedWidth_ = zv::Screen::width;
    int savedHeight_ = zv::Screen::height;
};

struct Window {
    int width;
    int height;
};

TEST_F(CourseCameraTest, EveryStageIsWhollyInViewInWindowsOfEveryShape) {
    game::GameOptions options;
    options.level = 1;
    ASSERT_TRUE(game::BuildScene(*engine, options));
    auto* gm = game::GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    const std::vector<Window> windows{{400, 960},   {540, 960},  {1080, 1920}, {1280, 720},
                                      {1920, 1080}, {2560, 720}, {300, 1400},  {1000, 1000}};
    for (int level = 1; level <= 30; ++level) {
        if (level > 1)
            gm->LoadStage(level);
        ASSERT_TRUE(WaitForStage(level)) << "level " << level;
        for (const Window& w : windows) {
            zv::Screen::width = w.width;
            zv::Screen::height = w.height;
            Step();
            zv::Camera* camera = zv::Camera::main();
            ASSERT_NE(camera, nullptr);
            auto* fit = camera->gameObject().GetComponent<game::CourseCamera>();
            ASSERT_NE(fit, nullptr);
            zv::ViewMargins m = fit->MarginsFor(w.width, w.height);
            zv::Box box;
            ASSERT_TRUE(zv::RendererBounds(*gm->environment.Get(), box));
            glm::vec2 lo(1e9f);
            glm::vec2 hi(-1e9f);
            for (int i = 0; i < 8; ++i) {
                glm::vec3 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                                 (i & 4) ? box.max.z : box.min.z);
                glm::vec3 v = camera->WorldToViewportPoint(corner);
                ASSERT_GT(v.z, 0.0f);
                lo = glm::min(lo, glm::vec2(v));
                hi = glm::max(hi, glm::vec2(v));
            }
            // Bodies may have settled a little since the camera was placed.
            const float eps = 0.01f;
            std::string where = "level " + std::to_string(level) + " at " + std::to_string(w.width) + "x" +
                                std::to_string(w.height);
            EXPECT_GE(lo.x, m.left - eps) << where;
            EXPECT_LE(hi.x, 1.0f - m.right + eps) << where;
            EXPECT_GE(lo.y, m.bottom - eps) << where;
            EXPECT_LE(hi.y, 1.0f - m.top + eps) << where;
            float width = (hi.x - lo.x) / (1.0f - m.left - m.right);
            float height = (hi.y - lo.y) / (1.0f - m.bottom - m.top);
            EXPECT_GT(std::max(width, height), 0.97f) << where << ": the course is framed too small";
        }
    }
}

TEST_F(CourseCameraTest, TheBandsForTheScreensFollowTheScaledReferenceLayout) {
    game::CourseCamera& fit = *scene().CreateGameObject("Camera")->AddComponent<game::CourseCamera>();
    // A 1080 x 1920 view shows the reference layout at scale 1; a view twice
    // as wide keeps the height's scale, a narrower one scales with the width.
    struct Case {
        int width;
        int height;
        float top;
    };
    for (Case c :
         {Case{1080, 1920, fit.topReference / 1920.0f}, Case{2160, 1920, fit.topReference / 1920.0f},
          Case{540, 1920, fit.topReference * 0.5f / 1920.0f}, Case{1280, 720, fit.topReference / 1920.0f}}) {
        zv::ViewMargins m = fit.MarginsFor(c.width, c.height);
        EXPECT_NEAR(m.top, c.top, 1e-5f) << c.width << "x" << c.height;
        EXPECT_NEAR(m.bottom / m.top, fit.bottomReference / fit.topReference, 1e-4f);
        EXPECT_FLOAT_EQ(m.left, fit.sideFraction);
    }
}

}  // namespace
}  // namespace zvtest
