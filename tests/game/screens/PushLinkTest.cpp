// SPDX-License-Identifier: MIT
// What a push electromagnet waits for, on the real gameplay screen over the
// shipped stages: a push switched on before any pull shows trails from the
// stage's pulls to it and a bubble over it; the pull that wakes the bodies
// sends its wave and pops the bubble; stages without a push never show it,
// nor does a push whose bodies are only passing the portal. And the
// shutdown button's trail on a push stage, once the push has taken the
// character through the gate. (Its frames
// allocate nothing: ShutdownLinkTest counts both links'.)

#include <algorithm>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/magnets/PushShow.h"
#include "game/play/Kibbo.h"
#include "game/play/Stage.h"
#include "game/screens/PushLink.h"
#include "game/screens/ShutdownLink.h"
#include "tests/game/screens/ScreenTest.h"

namespace zvtest {
namespace {

using game::PushLink;
using game::PushLook;

// Keeps, frame by frame, the most trails a link drew.
class TrailWatch : public zv::Component {
public:
    PushLink* link = nullptr;
    int most = 0;
    void Update() override {
        if (link)
            most = std::max(most, link->trails());
    }
};

class PushLinkTest : public ScreenTest {
protected:
    PushLinkTest() { savedLevel = 5; }
    void SetUp() override {
        ScreenTest::SetUp();
        WaitForMenu();
        EnterGameplay();
        link = ui->uiGameplay->GetComponent<PushLink>();
        ASSERT_NE(link, nullptr) << "the gameplay screen carries the link";
    }
    void Play(int stage) {
        PlayLevel(stage);
        ASSERT_TRUE(
            StepUntil([&] { return !gm->isLoading() && gm->currStage && !gm->currStage->updateNow; }));
        Step();
        push = nullptr;
        show = nullptr;
        pulls.clear();
        for (game::ElectroMagnet* electro : ElectroMagnets()) {
            if (auto* s = electro->gameObject().GetComponentInChildren<game::PushShow>()) {
                push = electro;
                show = s;
            } else {
                pulls.push_back(electro);
            }
        }
    }
    static int Shown(const std::vector<zv::Ref<zv::Image>>& images) {
        int n = 0;
        for (auto& image : images)
            n += image && image->enabled() && image->gameObject().activeInHierarchy();
        return n;
    }
    glm::vec2 At(const zv::Ref<zv::Image>& image) const {
        return image->rectTransform()->GetWorldRect().center();
    }
    glm::vec2 MiddlePixel(const game::ElectroMagnet& electro) const {
        return ScreenPointOf(electro.transform().position() +
                             glm::vec3(0.0f, game::ShutdownLink::MAGNET_HEIGHT, 0.0f));
    }
    // The brightest of the first `n` dots.
    int Brightest(int n) const {
        int best = 0;
        for (int i = 1; i < n; ++i) {
            if (link->dots()[static_cast<size_t>(i)]->color.w >
                link->dots()[static_cast<size_t>(best)]->color.w)
                best = i;
        }
        return best;
    }

    PushLink* link = nullptr;
    game::ElectroMagnet* push = nullptr;
    game::PushShow* show = nullptr;
    std::vector<game::ElectroMagnet*> pulls;
};

TEST_F(PushLinkTest, AnArmedPushShowsItsPullsOnlyInStagesWithAPush) {
    struct Case {
        int stage;
        int pulls;
        const char* what;
    };
    for (const Case& c : {Case{5, 1, "push and pull"}, Case{17, 2, "push, the gauge and a strong pull"},
                          Case{24, 4, "push, four pulls and the bomb"}, Case{9, 0, "no push: the gate"},
                          Case{11, 0, "no push: the rails"}, Case{18, 0, "no push: the sled"}}) {
        SCOPED_TRACE(c.what);
        Play(c.stage);
        ASSERT_EQ(push != nullptr, c.pulls > 0) << "the stage as shipped";
        EXPECT_EQ(link->pushes(), push ? 1 : 0);
        EXPECT_EQ(Shown(link->dots()) + Shown(link->bubbles()), 0) << "nothing before a tap";
        if (!push) {
            // Every electromagnet on, one after the other, then off again.
            for (game::ElectroMagnet* electro : pulls) {
                TapElectroMagnet(*electro);
                StepSeconds(0.2);
                EXPECT_EQ(link->trails(), 0);
            }
            EXPECT_EQ(Shown(link->dots()) + Shown(link->bubbles()) + link->waves(), 0);
            continue;
        }
        EXPECT_EQ(link->pulls(), c.pulls);
        TapElectroMagnet(*push);
        StepSeconds(0.3);
        ASSERT_EQ(show->look(), PushLook::ARMED);
        EXPECT_TRUE(link->waiting(0));
        ASSERT_EQ(link->trails(), c.pulls) << "a trail from each pull";
        EXPECT_GE(Shown(link->dots()), c.pulls * game::ShutdownLink::TRAIL_DOTS);
        EXPECT_EQ(Shown(link->bubbles()), 1) << "the bubble over the push";
        for (int k = 0; k < c.pulls; ++k) {
            EXPECT_EQ(link->trailPush(k), push);
            EXPECT_NE(std::find(pulls.begin(), pulls.end(), link->trailPull(k)), pulls.end());
        }
        // Off again before any pull: it waits for nothing.
        TapElectroMagnet(*push);
        StepSeconds(game::ShutdownLink::TRAIL_FADE_SECONDS + 0.1);
        EXPECT_EQ(link->trails(), 0);
        EXPECT_EQ(Shown(link->dots()) + Shown(link->bubbles()), 0);
    }
}

TEST_F(PushLinkTest, TheTrailRunsFromThePullToThePushAndTheWakingPullSendsItsWave) {
    Play(5);
    ASSERT_NE(push, nullptr);
    ASSERT_EQ(pulls.size(), 1u);
    TapElectroMagnet(*push);
    StepSeconds(0.4);
    ASSERT_EQ(link->trails(), 1);
    EXPECT_FLOAT_EQ(link->trailStrength(), 1.0f);

    // The dots run from the pull to the push, in order, on the line between
    // them and clear of both bodies.
    const int n = Shown(link->dots());
    ASSERT_GE(n, game::ShutdownLink::TRAIL_DOTS);
    glm::vec2 from = MiddlePixel(*pulls[0]);
    glm::vec2 to = MiddlePixel(*push);
    float way = glm::length(to - from);
    float last = 0.0f;
    for (int i = 0; i < n; ++i) {
        glm::vec2 p = At(link->dots()[static_cast<size_t>(i)]);
        float along = glm::dot(p - from, (to - from) / way);
        EXPECT_GT(along, last) << "dot " << i;
        EXPECT_LT(along, way) << "dot " << i;
        EXPECT_LT(std::abs((p.x - from.x) * (to.y - from.y) - (p.y - from.y) * (to.x - from.x)) / way, 2.0f)
            << "dot " << i << " on the line";
        last = along;
    }
    // The bubble floats over the push, not on the trail's way.
    glm::vec2 bubble = At(link->bubbles()[0]);
    EXPECT_LT(std::abs(bubble.x - to.x), 30.0f);
    EXPECT_GT(glm::length(bubble - to), 20.0f);

    // The pulse travels from the pull to the push.
    ASSERT_TRUE(StepUntil([&] { return link->pulse() < 0.1f; }, 60));
    int brightest = Brightest(n);
    EXPECT_LE(brightest, 1);
    for (int frame = 0; frame < 60 && link->pulse() <= 1.0f; ++frame) {
        Step();
        if (link->pulse() <= 1.0f) {
            EXPECT_GE(Brightest(n), brightest) << "frame " << frame;
            brightest = Brightest(n);
        }
    }
    EXPECT_EQ(brightest, n - 1) << "the pulse reached the push";

    // The pull wakes the character: one wave from it to the push, the
    // bubble pops once it lands, the trail goes.
    TapElectroMagnet(*pulls[0]);
    ASSERT_TRUE(StepUntil([&] { return show->look() == PushLook::PUSHING; }, 5));
    Step();
    EXPECT_EQ(link->waves(), 1);
    EXPECT_FALSE(link->waiting(0));
    ASSERT_EQ(Shown(link->heads()), 1);
    float left = glm::length(At(link->heads()[0]) - MiddlePixel(*push));
    int frames = 0;
    while (Shown(link->heads()) > 0) {
        ASSERT_LT(++frames, 30);
        EXPECT_EQ(Shown(link->bubbles()), 1) << "the bubble waits for the wave";
        Step();
        if (Shown(link->heads()) == 0)
            break;
        float d = glm::length(At(link->heads()[0]) - MiddlePixel(*push));
        EXPECT_LT(d, left) << "the wave closes in";
        left = d;
    }
    ASSERT_EQ(Shown(link->rings()), 1);
    EXPECT_LT(glm::length(At(link->rings()[0]) - MiddlePixel(*push)), 2.0f) << "the ring opens on the push";
    StepSeconds(game::ShutdownLink::WAVE_SECONDS);
    EXPECT_EQ(link->waves(), 0);
    EXPECT_EQ(Shown(link->heads()) + Shown(link->rings()) + Shown(link->bubbles()), 0);
    EXPECT_EQ(link->trails(), 0);

    // Awake, the character stays so with the pull off: the push pushes on
    // alone, waiting for nothing.
    TapElectroMagnet(*pulls[0]);
    StepSeconds(0.3);
    ASSERT_EQ(show->look(), PushLook::PUSHING);
    EXPECT_EQ(link->trails(), 0);
    EXPECT_EQ(Shown(link->bubbles()), 0);
}

TEST_F(PushLinkTest, TheStoredSolutionsPullFirstAndNeverShowIt) {
    // They wake the character before the push, and in 19, 21 and 24 the
    // push then drives it through the portal, asleep while it passes: that
    // wait is the portal's, not a pull's.
    auto* watch = link->gameObject().AddComponent<TrailWatch>();
    watch->link = link;
    // The watch sees a trail when there is one.
    Play(5);
    TapElectroMagnet(*push);
    StepSeconds(0.3);
    ASSERT_GT(watch->most, 0);
    for (int stage : {5, 17, 19, 20, 21, 23, 24}) {
        SCOPED_TRACE(stage);
        Play(stage);
        ASSERT_NE(push, nullptr);
        watch->most = 0;
        PlayStoredSolution(stage);
        ASSERT_TRUE(StepUntil([&] { return ui->isWin; }, 300)) << "the solution wins";
        EXPECT_EQ(watch->most, 0);
        WaitUntilSettled();
    }
}

TEST_F(PushLinkTest, PastTheGateTheShutdownTrailNoLongerInvites) {
    // Stage 21, as its stored solution plays it: the pull wakes the
    // character, the push drives it, the pull goes off so the gate opens and
    // the push takes it through; then the pull on again brings it home.
    // Before the gate the button invites a press; past it, it does not.
    Play(21);
    ASSERT_TRUE(push && pulls.size() == 1u);
    game::ElectroMagnet* pull = pulls[0];
    auto* shutdown = ui->uiGameplay->GetComponent<game::ShutdownLink>();
    ASSERT_TRUE(shutdown && shutdown->gateInPlay());
    TapElectroMagnet(*pull);
    EXPECT_EQ(shutdown->trails(), 1) << "the character waits in front of the gate";
    StepSeconds(0.55);
    TapElectroMagnet(*push);
    StepSeconds(0.4);
    TapElectroMagnet(*pull);
    ASSERT_TRUE(AllOff(*pull));
    game::Kibbo* kibbo = gm->kibbos.front().Get();
    ASSERT_TRUE(StepUntil([&] { return !shutdown->BeforeGate(); }, 90)) << "the push takes it through";
    ASSERT_FALSE(kibbo->ro->isFinish);
    TapElectroMagnet(*pull);
    ASSERT_TRUE(AllOn(*pull));
    ASSERT_EQ(ui->uiGameplay->limitShutdown, game::UIGameplay::SHUTDOWN_USES) << "the button can act";
    ASSERT_FALSE(ui->isWin || ui->isLose);
    EXPECT_EQ(shutdown->trails(), 0);
    EXPECT_EQ(Shown(shutdown->dots), 0);
    EXPECT_TRUE(StepUntil([&] { return ui->isWin; }, 150)) << "and the push brings it home";
}

}  // namespace
}  // namespace zvtest
