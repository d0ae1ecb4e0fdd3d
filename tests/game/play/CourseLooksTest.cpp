// SPDX-License-Identifier: MIT
// The course's looks: the characters' reactions (from their body's motion,
// hits and the finish) and whom they face, the bomb's blast against the
// lose delay, and the land round the course (laid round every course and
// never on it, recoloured by the sky themes, allocating nothing a frame).
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFit.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/resources/Template.h"
#include "game/GameSetup.h"
#include "game/data/ResourceManager.h"
#include "game/magnets/Magnet.h"
#include "game/play/BombBlast.h"
#include "game/play/GameManager.h"
#include "game/play/KibboReaction.h"
#include "game/play/Reaction.h"
#include "game/play/RootObject.h"
#include "game/play/Scenery.h"
#include "game/play/SceneryMesh.h"
#include "game/screens/UIManager.h"
#include "tests/support/CountedAllocations.h"
#include "tests/support/EngineTest.h"

namespace zvtest {
namespace {

using game::REACTION;
using game::Reaction;
using game::ReactionInput;

// Feeds the reaction state machine hand-made inputs, then uses the test engine to check whom a
// character faces, the bomb's blast and the land round the course. The plain tests need no engine
// and step by this fixed frame length. The tests that play a stage build the scene, wait until the
// stage has loaded and only then read positions and bounds. State carries over inside a test, so
// the order of the fed inputs and of the magnets switched off matters.
constexpr float DT = 1.0f / 30.0f;

// Frames of one input; the state after the last.
REACTION Feed(Reaction& r, const ReactionInput& in, int frames) {
    // The reaction is taken by reference and keeps its state, so successive calls continue one
    // history; 15 frames here are half a second.
    for (int i = 0; i < frames; ++i)
        r.Step(in, DT);
    return r.state();
}

// Hit and finish fields keep their defaults, so a test sets them on the returned copy. A standing
// input still counts as pulled unless the caller passes false.
ReactionInput Moving(float speed, bool pulled = true) {
    ReactionInput in;
    in.velocity = {0.0f, 0.0f, speed};
    in.pulled = pulled;
    return in;
}

TEST(ReactionTest, StretchesOffSquashesToAStopWobblesOffWallsAndCheersInTheFinish) {
    Reaction r;
    EXPECT_EQ(Feed(r, Moving(0.0f, false), 10), REACTION::REST);
    // A pull sets it off: stretched up (taller, thinner), volume kept.
    r.Step(Moving(2.0f), DT);
    EXPECT_EQ(r.state(), REACTION::LAUNCH);
    EXPECT_GT(r.pose().scale.y, 1.1f);
    EXPECT_LT(r.pose().scale.x, 1.0f);
    // If x and z shrink alike, a stretch of y to 1.1 needs about 0.9535 in each, since 1.1 *
    // 0.9535 * 0.9535 is about 1.
    EXPECT_NEAR(r.pose().scale.x * r.pose().scale.y * r.pose().scale.z, 1.0f, 1e-3f);
    EXPECT_EQ(Feed(r, Moving(2.0f), 15), REACTION::MOVING);
    // Slowing through the middle band keeps it moving; below it, it stops squashed.
    EXPECT_EQ(Feed(r, Moving(0.6f), 3), REACTION::MOVING);
    // One step at a time here: the stop is checked on the very frame it begins, and the squash one
    // frame later, before the pose can settle.
    r.Step(Moving(0.1f), DT);
    EXPECT_EQ(r.state(), REACTION::STOP);
    r.Step(Moving(0.0f), DT);
    EXPECT_LT(r.pose().scale.y, 0.9f);
    EXPECT_EQ(Feed(r, Moving(0.0f), 15), REACTION::REST);

    // An unpulled drift sets nothing off.
    EXPECT_NE(Feed(r, Moving(1.5f, false), 1), REACTION::LAUNCH);
    // The result is not checked; these 20 frames only give whatever the drift began time to die
    // away before the wall hit.
    Feed(r, Moving(0.0f), 20);

    // A wall met at speed: it leans back from the wall, then settles.
    ReactionInput hit = Moving(0.2f);
    hit.hit = true;
    hit.hitNormal = {-1.0f, 0.0f, 0.0f};
    // The body itself moves at only 0.2, so the wobble has to come from the speed of the hit and
    // not from the velocity.
    hit.hitSpeed = 3.0f;
    r.Step(hit, DT);
    EXPECT_EQ(r.state(), REACTION::WOBBLE);
    EXPECT_GT(std::abs(r.pose().tilt), 0.1f);
    // An axis with no y part lies level, so turning about it leans the body over instead of
    // spinning it on the spot.
    EXPECT_NEAR(r.pose().tiltAxis.y, 0.0f, 1e-6f);
    EXPECT_EQ(Feed(r, Moving(0.0f), 25), REACTION::REST);
    EXPECT_FLOAT_EQ(r.pose().tilt, 0.0f);
    // A brush against a wall is no hit.
    hit.hitSpeed = 0.5f;
    EXPECT_NE(Feed(r, hit, 1), REACTION::WOBBLE);

    // The finish: hops (off the ground, then down again) and a turn; for good.
    ReactionInput done = Moving(0.5f);
    done.finished = true;
    // Lift comes back down within the 30 frames, so the peaks are kept as the loop runs, while the
    // lift read after it is that of the last frame.
    float highest = 0.0f, spun = 0.0f;
    for (int i = 0; i < 30; ++i) {
        r.Step(done, DT);
        EXPECT_EQ(r.state(), REACTION::CHEER);
        highest = std::max(highest, r.pose().lift);
        spun = std::max(spun, r.pose().spin);
    }
    EXPECT_GT(highest, 0.4f);
    EXPECT_GT(spun, 6.0f);
    EXPECT_LT(r.pose().lift, 0.15f);
    // This input is strongly pulled and no longer marked finished, yet the cheer must hold.
    EXPECT_EQ(Feed(r, Moving(3.0f), 30), REACTION::CHEER);
}

TEST(ReactionTest, FaceTowardsTurnsTheFaceOntoTheTarget) {
    const glm::vec3 front(0.0f, 0.0f, -1.0f);
    // From (0.5, 0, 0.5) the last target lies straight along the front, so no turn is needed,
    // while (0, 0, 4) is almost straight behind. The target at height 5 shows that height is
    // ignored: the wanted direction is (-2.5, 0, 0.5), normalised.
    for (glm::vec3 to :
         {glm::vec3(3, 0, 0), glm::vec3(-2, 5, 1), glm::vec3(0, 0, 4), glm::vec3(0.5f, 0, -7)}) {
        glm::vec3 from(0.5f, 0.0f, 0.5f);
        glm::vec3 faced = game::FaceTowards(from, to, front) * front;
        glm::vec3 want = glm::normalize(glm::vec3(to.x - from.x, 0.0f, to.z - from.z));
        EXPECT_NEAR(glm::dot(faced, want), 1.0f, 1e-4f) << to.x << "," << to.z;
        EXPECT_NEAR(faced.y, 0.0f, 1e-5f);
    }
}

class CourseLooksTest : public EngineTest {
protected:
    // Steps the engine until the load is done or 10 seconds of wall time pass, then asks once
    // more, so a timeout returns false instead of hanging the test.
    bool WaitForStage(int level) {
        auto* gm = game::GameManager::Instance();
        std::string line = "LoadStage:  " + std::to_string(level);
        // The log line is needed too: right after a new load is asked for, the other conditions
        // could still hold for the stage before.
        auto done = [&] { return log->Contains(line) && gm && !gm->isLoading() && gm->currStage; };
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            Step();
        Step(2);
        return done();
    }
    game::Magnet* MakeMagnet(const char* name, glm::vec3 at, float force, game::Pole pole, bool on,
                             zv::Transform* parent = nullptr) {
        zv::GameObject* g = scene().CreateGameObject(name, parent);
        g->transform().SetPosition(at);
        auto* m = g->AddComponent<game::Magnet>();
        m->MagnetForce = force;
        m->MagneticPole = pole;
        // Assigned directly and not through SetMagnetActive, so the magnet gets its state without
        // that method running.
        m->isMagnetActive = on;
        return m;
    }
};

TEST_F(CourseLooksTest, ACharacterFacesTheStrongestPullingMagnetAndOfEqualsTheNearest) {
    zv::GameObject* body = scene().CreateGameObject("Kibbo");
    // The character's own magnet is North, so the South ones pull and the North ones push.
    game::Magnet* own = MakeMagnet("Own", {0, 0.9f, 0}, 4.5f, game::Pole::North, true, &body->transform());
    // Stronger than any other magnet that could be chosen, but it sits on the same body, so it
    // must be passed over.
    game::Magnet* ownOther =
        MakeMagnet("OwnOther", {0, 0.5f, 0}, 50.0f, game::Pole::South, true, &body->transform());
    game::Magnet* far = MakeMagnet("Far", {0, 0, 9}, 40.0f, game::Pole::South, true);
    game::Magnet* near = MakeMagnet("Near", {3, 0, 0}, 40.0f, game::Pole::South, true);
    // Nearer than both magnets of force 40 but only half as strong: force is compared first, and
    // distance only settles a tie.
    game::Magnet* weak = MakeMagnet("Weak", {1, 0, 0}, 20.0f, game::Pole::South, true);
    game::Magnet* off = MakeMagnet("Off", {0, 0, 1}, 90.0f, game::Pole::South, false);
    game::Magnet* pusher = MakeMagnet("Pusher", {0, 0, -1}, 90.0f, game::Pole::North, true);
    game::Magnet* faint = MakeMagnet("Faint", {0, 0, -2}, 4.0f, game::Pole::South, true);
    // Far stands before Near in the list, so taking the first of two equally strong magnets would
    // give the wrong answer.
    std::vector<zv::Ref<game::Magnet>> all{own, ownOther, far, near, weak, off, pusher, faint};
    EXPECT_EQ(game::KibboReaction::PullingMagnet(all, *own), near);
    // Each magnet switched off uncovers the next choice: Near, Far, Weak, then none. Faint, with
    // force 4, is not taken even when it is the only puller left, while 20 is enough.
    near->isMagnetActive = false;
    EXPECT_EQ(game::KibboReaction::PullingMagnet(all, *own), far);
    far->isMagnetActive = false;
    EXPECT_EQ(game::KibboReaction::PullingMagnet(all, *own), weak);
    weak->isMagnetActive = false;
    EXPECT_EQ(game::KibboReaction::PullingMagnet(all, *own), nullptr)
        << "only pushers, the off and the faint";
}

TEST_F(CourseLooksTest, DressedCharactersReactWithTheirFigureAloneAndTurnToTheirMagnet) {
    game::GameOptions options;
    options.level = 5;
    ASSERT_TRUE(game::BuildScene(*engine, options));
    ASSERT_TRUE(WaitForStage(5));
    auto* gm = game::GameManager::Instance();
    ASSERT_FALSE(gm->kibbos.empty());
    auto* reaction = gm->kibbos[0]->skin()->GetComponent<game::KibboReaction>();
    ASSERT_NE(reaction, nullptr);
    ASSERT_NE(reaction->figure(), nullptr);
    zv::Transform& root = reaction->transform();
    // Every electromagnet on: it is pulled and turns its face to the one pulling it.
    for (auto& m : gm->magnets) {
        if (m && m->MagneticPole == game::Pole::South && !m->isMagnetActive)
            m->SetMagnetActive(true);
    }
    StepSeconds(0.8);
    game::Magnet* target = reaction->target();
    ASSERT_NE(target, nullptr);
    glm::vec3 face = reaction->figure()->rotation() * glm::vec3(0, 0, -1);
    glm::vec3 to = target->transform().position() - reaction->figure()->position();
    // Heights are dropped from both directions, as only the turn about the upright axis is
    // compared. A dot above 0.9 allows roughly 25 degrees between them.
    to.y = 0.0f;
    face.y = 0.0f;
    EXPECT_GT(glm::dot(glm::normalize(face), glm::normalize(to)), 0.9f);
    // It is the figure that turned, within the body.
    EXPECT_NE(reaction->figure()->localRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(reaction->figure()->IsChildOf(root));
}

TEST_F(CourseLooksTest, TheBlastIsOverBeforeTheLosePanelComesIn) {
    using game::BombBlast;
    // The lose panel follows the gameplay screen's exit after a bomb.
    EXPECT_LE(BombBlast::BLAST_SECONDS, game::UIManager::SCREEN_EXIT_SECONDS - 0.05f);
    float biggest = 0.0f, biggestAt = 0.0f;
    for (float t = 0.0f; t < 0.6f; t += 0.01f) {
        // Size times alpha measures how much of the flash is seen: size 2 at alpha 0.5 counts as
        // 1, so a large but faded flash does not win.
        if (BombBlast::FlashSize(t) * BombBlast::FlashAlpha(t) > biggest) {
            biggest = BombBlast::FlashSize(t) * BombBlast::FlashAlpha(t);
            biggestAt = t;
        }
    }
    EXPECT_GT(biggest, 1.5f) << "a big flash";
    EXPECT_LT(biggestAt, 0.25f) << "early in the delay";
    EXPECT_GT(BombBlast::ShellScale(BombBlast::SWELL_SECONDS * 0.9f), 1.3f);
    // The end is exclusive: at exactly BLAST_SECONDS the sizes and alpha are already 0 and the
    // shell is back to scale 1.
    for (float t : {BombBlast::BLAST_SECONDS, 0.5f, 2.0f}) {
        EXPECT_EQ(BombBlast::FlashSize(t), 0.0f);
        EXPECT_EQ(BombBlast::RingRadius(t), 0.0f);
        EXPECT_EQ(BombBlast::CoreAlpha(t), 0.0f);
        EXPECT_EQ(BombBlast::ShellScale(t), 1.0f);
    }

    // The real bomb: its fuse glows until it arrives, then the blast plays and ends.
    zv::GameObject* bomb = zv::Instantiate(std::string("Prefabs/Bomb"));
    ASSERT_NE(bomb, nullptr);
    Step(2);
    auto* blast = bomb->GetComponent<BombBlast>();
    ASSERT_NE(blast, nullptr);
    ASSERT_TRUE(blast->glow() && blast->flash() && blast->ring());
    EXPECT_TRUE(blast->glow()->activeInHierarchy());
    EXPECT_FALSE(blast->flash()->activeInHierarchy());
    // Setting the flag by hand takes the place of a real arrival and starts the blast.
    bomb->GetComponent<game::RootObject>()->isFinish = true;
    StepSeconds(0.15);
    EXPECT_TRUE(blast->blasting());
    EXPECT_TRUE(blast->flash()->activeInHierarchy());
    EXPECT_TRUE(blast->ring()->activeInHierarchy());
    EXPECT_TRUE(blast->core()->activeInHierarchy());
    EXPECT_FALSE(blast->glow()->activeInHierarchy());
    // Together with the 0.15 s already stepped this comes to SCREEN_EXIT_SECONDS, so the parts are
    // checked as hidden at the end of that delay.
    StepSeconds(game::UIManager::SCREEN_EXIT_SECONDS - 0.15);
    EXPECT_FALSE(blast->blasting());
    EXPECT_FALSE(blast->flash()->activeInHierarchy());
    EXPECT_FALSE(blast->ring()->activeInHierarchy());
    EXPECT_FALSE(blast->core()->activeInHierarchy());
}

TEST_F(CourseLooksTest, TheLandLiesRoundEveryCourseNeverOnItAndFollowsTheSkyThemes) {
    game::GameOptions options;
    options.level = 1;
    ASSERT_TRUE(game::BuildScene(*engine, options));
    auto* gm = game::GameManager::Instance();
    for (int level : {1, 11, 19, 30}) {
        if (level != 1)
            gm->LoadStage(level);
        ASSERT_TRUE(WaitForStage(level)) << level;
        auto* scenery = scene().FindObjectOfType<game::Scenery>();
        ASSERT_NE(scenery, nullptr);
        zv::Box course;
        ASSERT_TRUE(zv::RendererBounds(*gm->environment.Get(), course));
        // The comparison is exact, so the land must have been laid from this stage's bounds and
        // not from those of the stage before.
        EXPECT_EQ(scenery->laidAround().min, course.min) << level;
        EXPECT_EQ(scenery->laidAround().max, course.max) << level;
        ASSERT_EQ(scenery->pieces().size(), 5u);
        zv::GameObject& ground = scenery->pieces()[0]->gameObject();
        EXPECT_LT(ground.transform().position().y, course.max.y) << "under the course";
        // No prop stands on the course: every strip's box is outside its outline.
        for (size_t i = 1; i < scenery->pieces().size(); ++i) {
            zv::Transform* strip = scenery->pieces()[i];
            auto mesh = strip->gameObject().GetComponent<zv::MeshFilter>()->sharedMesh();
            ASSERT_TRUE(mesh);
            // Two corners are enough for a box only while the strip is neither turned nor
            // mirrored; otherwise lo and hi would not bound it.
            glm::vec3 lo = strip->TransformPoint(mesh->boundsMin),
                      hi = strip->TransformPoint(mesh->boundsMax);
            // Boxes overlap only if they do so in both x and z, and touching edges do not count. A
            // strip from x 6 to 10 beside a course ending at x 5 is clear whatever its z. Height
            // is left out on purpose, so a prop above the course would fail too.
            bool overlaps =
                lo.x < course.max.x && hi.x > course.min.x && lo.z < course.max.z && hi.z > course.min.z;
            EXPECT_FALSE(overlaps) << "stage " << level << ", " << strip->gameObject().name;
        }
        // The land fades into the sky beyond the course; the course stays
        // clear: the haze starts past its farthest point.
        Step();
        const zv::RenderSettings* settings = zv::RenderSettings::Current();
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(settings->ground);
        EXPECT_GT(settings->hazeDensity, 0.0f) << level;
        const zv::Transform& eye = zv::Camera::main()->transform();
        float farthest = -1e9f;
        for (float x : {course.min.x, course.max.x}) {
            for (float y : {course.min.y, course.max.y}) {
                for (float z : {course.min.z, course.max.z}) {
                    glm::vec3 corner(x, y, z);
                    // This is depth along the view, not straight distance: for an eye at the
                    // origin looking along z, the corner (3, 0, 4) counts as 4 and not 5.
                    farthest =
                        std::max(farthest, glm::dot(corner - eye.position(), glm::normalize(eye.forward())));
                }
            }
        }
        EXPECT_NEAR(settings->hazeNear, farthest, 1e-3f) << level;
        EXPECT_FALSE(scenery->transform().IsChildOf(gm->environment->transform()));
    }

    auto* scenery = scene().FindObjectOfType<game::Scenery>();
    auto* resources = game::ResourceManager::Instance();
    ASSERT_TRUE(scenery && resources);
    // No theme is chosen yet, so the first palette and clear colour stored are the starting look,
    // which each theme must differ from as well.
    EXPECT_EQ(scenery->theme(), -1);
    std::vector<std::vector<uint8_t>> seen{scenery->palette()->pixels()};
    std::vector<glm::vec4> clears{zv::Camera::main()->backgroundColor};
    for (int theme = 0; theme < game::ResourceManager::MAX_COLOR; ++theme) {
        resources->SetSkyBoxColor(theme);
        Step();
        EXPECT_EQ(scenery->theme(), theme);
        for (const auto& before : seen)
            EXPECT_NE(scenery->palette()->pixels(), before) << "theme " << theme;
        // The grass left to the clear changes with it.
        for (const auto& before : clears)
            EXPECT_NE(zv::Camera::main()->backgroundColor, before) << "theme " << theme;
        // Stored only after the comparisons, or the theme would be compared with itself. Theme k
        // is thus checked against k + 1 earlier looks.
        seen.push_back(scenery->palette()->pixels());
        clears.push_back(zv::Camera::main()->backgroundColor);
    }

    // Standing, it allocates nothing and uploads nothing new.
    uint64_t version = scenery->palette()->version();
    // A counter that sees nothing would also report 0 below, so it is first shown to work.
    ASSERT_TRUE(CountSeesAnAllocation()) << "the count counts";
    // Update is called directly, without Step, so the rest of the engine's frame stays out of the
    // count.
    EXPECT_EQ(AllocationsDuring([&] {
                  for (int i = 0; i < 50; ++i)
                      scenery->Update();
              }),
              0);
    EXPECT_EQ(scenery->palette()->version(), version);
}

}  // namespace
}  // namespace zvtest
