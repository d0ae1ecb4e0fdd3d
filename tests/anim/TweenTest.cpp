// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/anim/Tween.h"
#include "engine/anim/TweenSystem.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineTest.h"

namespace {

// Runs tweens on one object and checks the values they reach, their completion callbacks, frozen
// time, destroyed targets and killing, then tests the easing curves alone. A tween started through
// zv::Tween belongs to the scene's TweenSystem, which moves it on as the fixture steps frames.
class TweenTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The engine's loop is tested at 60 frames a second, whatever rate
        // the game's settings pick.
        zv::Time::targetFrameRate = 60;
        coin = scene().CreateGameObject("Coin");
    }
    zv::GameObject* coin = nullptr;
};

TEST_F(TweenTest, MoveReachesItsTargetAtTheDurationAndCallsBackOnce) {
    int done = 0;
    auto handle =
        zv::Tween::Move(coin->transform(), {10, 0, 0}, 0.5f).SetEase(zv::Ease::LINEAR).OnComplete([&] {
            ++done;
        });
    StepSeconds(0.25);
    // Halfway through a linear 0.5 s: 10 * 0.5 = 5.
    EXPECT_NEAR(coin->transform().localPosition().x, 5.0f, 0.01f);
    EXPECT_TRUE(handle.IsActive());
    // The total of 0.55 s passes the duration, so the position must stop at exactly 10 and not run
    // past it.
    StepSeconds(0.3);
    EXPECT_EQ(coin->transform().localPosition(), glm::vec3(10, 0, 0));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(handle.IsActive());
    Step(10);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, ACompletionCallbackCanStartTheNextTween) {
    std::vector<std::string> order;
    // Each callback starts a tween while another is completing, so the system must accept
    // additions at that moment. The three take 0.2 + 0.2 + 0 s, well inside the second stepped
    // below.
    zv::Tween::Move(coin->transform(), {0, 5, 0}, 0.2f).OnComplete([&] {
        order.push_back("moved");
        zv::Tween::Scale(coin->transform(), {0.5f, 0.5f, 0}, 0.2f).OnComplete([&] {
            order.push_back("scaled");
            // A duration of zero must still reach its target and call back.
            zv::Tween::Move(coin->transform(), {0, 0, 0}, 0.0f).OnComplete([&] { order.push_back("back"); });
        });
    });
    StepSeconds(1.0);
    EXPECT_EQ(order, (std::vector<std::string>{"moved", "scaled", "back"}));
    EXPECT_EQ(coin->transform().localScale(), glm::vec3(0.5f, 0.5f, 0));
    EXPECT_EQ(coin->transform().localPosition(), glm::vec3(0));
    EXPECT_EQ(scene().GetSystem<zv::TweenSystem>().activeCount(), 0u);
}

TEST_F(TweenTest, GameTimeTweensWaitWhileTimeIsFrozenAndRealTimeOnesDoNot) {
    auto* other = scene().CreateGameObject("Other");
    zv::Tween::Move(coin->transform(), {1, 0, 0}, 0.5f);
    zv::Tween::Move(other->transform(), {1, 0, 0}, 0.5f).SetUnscaledTime(true);
    // Only the tween on unscaled time moves during this second; the other waits at 0 and finishes
    // once the scale is 1 again.
    zv::Time::timeScale = 0.0f;
    StepSeconds(1.0);
    EXPECT_EQ(coin->transform().localPosition().x, 0.0f);
    EXPECT_EQ(other->transform().localPosition().x, 1.0f);
    zv::Time::timeScale = 1.0f;
    StepSeconds(1.0);
    EXPECT_EQ(coin->transform().localPosition().x, 1.0f);
}

TEST_F(TweenTest, ADestroyedTargetTakesItsTweensWithIt) {
    int done = 0;
    zv::Tween::Move(coin->transform(), {1, 0, 0}, 0.5f).OnComplete([&] { ++done; });
    Step(3);
    // Three frames in, the tween is far from done; it must be dropped without calling back.
    scene().Destroy(coin);
    StepSeconds(1.0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(scene().GetSystem<zv::TweenSystem>().activeCount(), 0u);
}

TEST_F(TweenTest, KillStopsATargetsTweensWithoutCallingBack) {
    int done = 0;
    zv::Tween::Move(coin->transform(), {1, 0, 0}, 0.5f).OnComplete([&] { ++done; });
    zv::Tween::Scale(coin->transform(), {2, 2, 2}, 0.5f).OnComplete([&] { ++done; });
    Step(3);
    // Returns the number of tweens stopped, here the move and the scale. The object stays where it
    // had got to, neither reset nor finished.
    EXPECT_EQ(zv::Tween::Kill(coin->transform()), 2);
    glm::vec3 where = coin->transform().localPosition();
    StepSeconds(1.0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(coin->transform().localPosition(), where);

    zv::Tween::Move(coin->transform(), {3, 0, 0}, 0.5f).OnComplete([&] { ++done; });
    // With true, the tween jumps to its target and calls back at once, with no frame stepped.
    EXPECT_EQ(zv::Tween::Kill(*coin, true), 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(coin->transform().localPosition().x, 3.0f);
}

TEST_F(TweenTest, WidgetsFadeAndMoveByAnchoredPosition) {
    auto* rt = coin->AddComponent<zv::RectTransform>();
    auto* image = coin->AddComponent<zv::Image>();
    zv::Tween::Fade(*image, 0.0f, 0.3f);
    // OUT_BACK swings past its target before settling, so the exact position is checked only after
    // the tween has ended.
    zv::Tween::MoveAnchored(*rt, {100, -50}, 0.3f).SetEase(zv::Ease::OUT_BACK);
    StepSeconds(0.5);
    EXPECT_EQ(image->color.w, 0.0f);
    EXPECT_EQ(rt->anchoredPosition, glm::vec2(100, -50));
}

TEST(EaseTest, CurvesStartAtZeroAndEndAtOne) {
    // Counts through the enum, so it relies on LINEAR being first, OUT_BOUNCE last and the values
    // having no gaps; a curve added after OUT_BOUNCE would go untested.
    for (int e = static_cast<int>(zv::Ease::LINEAR); e <= static_cast<int>(zv::Ease::OUT_BOUNCE); ++e) {
        SCOPED_TRACE(e);
        EXPECT_NEAR(zv::EaseValue(static_cast<zv::Ease>(e), 0.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(zv::EaseValue(static_cast<zv::Ease>(e), 1.0f), 1.0f, 1e-5f);
    }
    // The ends cannot tell the two directions apart, but the middle can: OUT_QUAD gives 0.75 there
    // and IN_QUAD 0.25.
    EXPECT_GT(zv::EaseValue(zv::Ease::OUT_QUAD, 0.5f), 0.5f);
    EXPECT_LT(zv::EaseValue(zv::Ease::IN_QUAD, 0.5f), 0.5f);
}

}  // namespace
