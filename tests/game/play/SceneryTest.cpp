// SPDX-License-Identifier: MIT
// The land round the course in the real scene: laid out round each stage's
// course (never on it, within reach of it, the same way every time), under
// the course's floor, outside what the camera frames, and tinted after the
// sky theme.
#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/CameraFit.h"
#include "game/GameSetup.h"
#include "game/data/ResourceManager.h"
#include "game/play/GameManager.h"
#include "game/play/Scenery.h"
#include "game/play/Stage.h"
#include "tests/support/EngineTest.h"

namespace zvtest {
namespace {

// Builds the real scene, has the game manager load stages and compares the props and the land with
// the bounds of the environment's renderers. Both tests share one helper that steps the engine
// until a stage is in place, because a load may take several frames, and read the scenery only
// after that wait. The first test keeps the prop positions of its first visit to stage 5 and
// compares a later visit with them. The second changes the sky theme on a loaded stage and
// collects the land's colours.
class SceneryTest : public EngineTest {
protected:
    // Needs three things at once: the log line naming the level, no load in progress and a current
    // stage. The limit is ten seconds of real time and not a number of frames, so a slow machine
    // gets fewer steps.
    bool WaitForStage(int level) {
        auto* gm = game::GameManager::Instance();
        std::string line = "LoadStage:  " + std::to_string(level);
        auto done = [&] { return log->Contains(line) && gm && !gm->isLoading() && gm->currStage; };
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            Step();
        // Two more steps run before the conditions are asked again, so a load that starts in them
        // turns the result to false.
        Step(2);
        return done();
    }
    std::vector<glm::vec3> Positions(const game::Scenery& scenery) {
        std::vector<glm::vec3> out;
        for (zv::Transform* prop : scenery.props())
            out.push_back(prop->position());
        return out;
    }
};

TEST_F(SceneryTest, PropsStandRoundEachCourseNeverOnItAndTheSameWayEveryTime) {
    game::GameOptions options;
    options.level = 5;
    ASSERT_TRUE(game::BuildScene(*engine, options));
    auto* gm = game::GameManager::Instance();
    std::vector<glm::vec3> firstFive;
    // Stage 19 comes between the two visits to stage 5, so the second visit has to lay the props
    // out anew after a different course.
    for (int level : {5, 19, 5}) {
        // BuildScene was already given level 5, so the first pass only waits while firstFive is
        // empty. By the third pass it is filled and stage 5 is loaded again.
        if (level != 5 || !firstFive.empty())
            gm->LoadStage(level);
        ASSERT_TRUE(WaitForStage(level)) << level;
        auto* scenery = scene().FindObjectOfType<game::Scenery>();
        ASSERT_NE(scenery, nullptr);
        zv::Box course;
        ASSERT_TRUE(zv::RendererBounds(*gm->environment.Get(), course));
        const zv::Box& laid = scenery->laidAround();
        EXPECT_EQ(laid.min, course.min) << "laid round stage " << level << "'s course";
        EXPECT_EQ(laid.max, course.max);
        ASSERT_EQ(scenery->props().size(),
                  static_cast<size_t>(game::Scenery::TREES + game::Scenery::BUSHES + game::Scenery::ROCKS));
        for (zv::Transform* prop : scenery->props()) {
            glm::vec3 p = prop->position();
            // The course's footprint in x and z, grown by the clearance on each side. A prop must
            // be inside on both axes to count as on the course; being past one edge is enough to
            // be off it.
            bool onCourse =
                p.x > course.min.x - scenery->clearance && p.x < course.max.x + scenery->clearance &&
                p.z > course.min.z - scenery->clearance && p.z < course.max.z + scenery->clearance;
            EXPECT_FALSE(onCourse) << "stage " << level << ": a prop at " << p.x << ", " << p.z;
            // The largest of the four signed distances past an edge. For a course from -5 to 5 on
            // both axes, a prop at x 9, z 0 gives max(-14, 4, -5, -5) = 4.
            float out =
                std::max({course.min.x - p.x, p.x - course.max.x, course.min.z - p.z, p.z - course.max.z});
            EXPECT_LT(out, scenery->reach + 1.0f);
        }
        zv::GameObject* land = scenery->land();
        ASSERT_NE(land, nullptr);
        EXPECT_LT(land->transform().position().y, 0.0f) << "under the floor";
        EXPECT_NEAR(land->transform().position().x, (course.min.x + course.max.x) * 0.5f, 1e-4f);
        if (level == 5 && firstFive.empty()) {
            firstFive = Positions(*scenery);
        } else if (level == 5) {
            EXPECT_EQ(Positions(*scenery), firstFive) << "a stage looks the same every time";
        }
        // The scenery is no part of the course the camera frames.
        EXPECT_FALSE(scenery->gameObject().transform().IsChildOf(gm->environment->transform()));
    }
}

TEST_F(SceneryTest, TheLandTakesOnTheSkyTheme) {
    game::GameOptions options;
    options.level = 1;
    ASSERT_TRUE(game::BuildScene(*engine, options));
    ASSERT_TRUE(WaitForStage(1));
    auto* scenery = scene().FindObjectOfType<game::Scenery>();
    auto* resources = game::ResourceManager::Instance();
    ASSERT_TRUE(scenery && resources);
    // Starts with the colour the stage came with, so each theme has to differ from that one as
    // well as from the themes before it.
    std::vector<glm::vec4> seen{scenery->landColor()};
    for (int theme = 0; theme < game::ResourceManager::MAX_COLOR; ++theme) {
        resources->SetSkyBoxColor(theme);
        Step();
        for (const glm::vec4& before : seen)
            EXPECT_NE(scenery->landColor(), before) << "theme " << theme;
        seen.push_back(scenery->landColor());
    }
}

}  // namespace
}  // namespace zvtest
