// SPDX-License-Identifier: MIT
// The coin flight of the win screen's coin holder (the real template): a
// reward split into ten coins that fly to the counter, each arrival
// crediting its share, the 9th ending the flight while the 10th still pays.
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/data/ResourceManager.h"
#include "game/data/SoundManager.h"
#include "game/data/VibrateController.h"
#include "game/play/GameManager.h"
#include "game/rewards/CoinParticle.h"
#include "game/screens/UICoin.h"
#include "game/screens/UIManager.h"
#include "tests/support/EngineTest.h"

namespace {

using game::CoinParticle;
using game::UIManager;

class CoinFlightTest : public zvtest::EngineTest {
protected:
    // Builds the least that a flight needs: the managers, a counter with its bubble as the target,
    // and the real coin holder under a separate panel.
    void SetUp() override {
        EngineTest::SetUp();
        zv::GameObject* managers = scene().CreateGameObject("Managers");
        game::GameManager* gm = managers->AddComponent<game::GameManager>();
        gm->vibration = managers->AddComponent<game::VibrateController>();
        ui = managers->AddComponent<UIManager>();
        managers->AddComponent<game::SoundManager>();
        managers->AddComponent<game::ResourceManager>();

        zv::GameObject* canvas = scene().CreateGameObject("Canvas");
        canvas->AddComponent<zv::Canvas>();
        canvas->AddComponent<zv::RectTransform>();
        zv::GameObject* counter = scene().CreateGameObject("UICoin", &canvas->transform());
        counter->AddComponent<zv::RectTransform>();
        zv::GameObject* bubble = scene().CreateGameObject("Bubble", &counter->transform());
        auto* bubbleRect = bubble->AddComponent<zv::RectTransform>();
        bubbleRect->anchoredPosition = {-380.0f, 830.0f};
        bubble->transform().SetLocalPosition({-380.0f, 830.0f, 0.0f});
        ui->uiCoin = counter->AddComponent<game::UICoin>();
        ui->uiCoin->bubble = bubbleRect;

        auto holderTemplate = zv::Resources::LoadTemplate("Prefabs/UI/Parts/WinCoins");
        EXPECT_TRUE(holderTemplate);
        zv::GameObject* panel = scene().CreateGameObject("Panel", &canvas->transform());
        panel->AddComponent<zv::RectTransform>();
        // The panel is shifted from the canvas origin, so holder and bubble do not share a parent
        // space and the coins must aim at the bubble's world position.
        panel->transform().SetLocalPosition({0.0f, -20.0f, 0.0f});
        holder = zv::Instantiate(*holderTemplate, &panel->transform(), false)->GetComponent<CoinParticle>();
        EXPECT_NE(holder, nullptr);
        Step();
    }

    // What the win screen does when its reward is not zero.
    void StartFlight() {
        auto* anim = holder->GetComponent<zv::Animator>();
        anim->SetEnabled(true);
        anim->Play("CoinHolder");
    }

    // Uses activeInHierarchy, so coins also count as hidden when one of their parents is switched
    // off. Null entries are skipped.
    int VisibleCoins() const {
        int n = 0;
        for (auto& c : holder->coin)
            n += c && c->activeInHierarchy() ? 1 : 0;
        return n;
    }

    UIManager* ui = nullptr;
    CoinParticle* holder = nullptr;
};

// The reward of one attempt and the share each of the ten coins should add, rounded down.
struct Payout {
    int reward;
    int perCoin;
};

TEST_F(CoinFlightTest, TheRewardIsPaidInTenEqualSharesOneAtEachArrival) {
    // The division drops the remainder: 95 pays 9 a coin.
    for (Payout p : {Payout{30, 3}, Payout{60, 6}, Payout{10, 1}, Payout{95, 9}}) {
        SCOPED_TRACE(p.reward);
        ASSERT_EQ(holder->coin.size(), 10u);
        // All rounds share one holder, so it is switched off and on to begin each flight from a
        // fresh state.
        holder->gameObject().SetActive(false);
        holder->gameObject().SetActive(true);
        ui->SetCoins(50);
        ui->attempt.SetCoins(p.reward);
        StartFlight();
        // Holds the balance change of each frame in which it moved. Two coins landing in the same
        // frame would appear as one double entry, so ten equal entries prove that they arrive one
        // at a time. For 95 that is ten times 9, taking the balance from 50 to 140.
        std::vector<int> rises;
        int last = ui->Coins();
        for (int frame = 0; frame < 120; ++frame) {
            Step();
            if (ui->Coins() != last) {
                rises.push_back(ui->Coins() - last);
                last = ui->Coins();
            }
        }
        EXPECT_EQ(rises, std::vector<int>(10, p.perCoin));
        EXPECT_EQ(ui->Coins(), 50 + 10 * p.perCoin);
    }
}

TEST_F(CoinFlightTest, TheNinthArrivalHidesTheCoinsAndTheTenthStillPays) {
    ui->SetCoins(0);
    ui->attempt.SetCoins(30);
    StartFlight();
    // Stops at the first frame in which nine shares of 3 have been paid. The exact 27 below shows
    // that the tenth had not landed yet.
    ASSERT_TRUE(StepUntil([&] { return ui->Coins() >= 9 * 3; }, 120));
    // The 9th coin's arrival: its share, every coin hidden at once.
    EXPECT_EQ(ui->Coins(), 27);
    EXPECT_EQ(VisibleCoins(), 0);
    ASSERT_TRUE(StepUntil([&] { return ui->Coins() == 30; }, 30)) << "the 10th coin never paid";
    // Runs on well past the last arrival to show that no further share follows.
    Step(40);
    EXPECT_EQ(ui->Coins(), 30);
}

TEST_F(CoinFlightTest, TheCoinsEndAtTheCounterAtHalfSize) {
    ui->attempt.SetCoins(10);
    StartFlight();
    // Early enough that the first coin is still clearly away from the bubble, which proves that it
    // travels and does not start there.
    Step(12);
    // Halfway through the flight the first coins are on their way.
    const zv::Transform& first = holder->coin.front()->transform();
    const glm::vec3 bubble = ui->uiCoin->bubble->transform().position();
    EXPECT_GT(glm::distance(first.position(), bubble), 1.0f);
    // By now the flight is over and the coins are hidden, but their transforms keep the final
    // position and scale and can still be read.
    Step(60);
    for (auto& c : holder->coin) {
        EXPECT_LT(glm::distance(c->transform().position(), bubble), 0.5f);
        EXPECT_FLOAT_EQ(c->transform().localScale().x, 0.5f);
    }
}

// Each share is 10 but only 5 fit below INT_MAX, so the very first arrival would overflow. The
// balance must stop at the limit and stay there through the other nine.
TEST_F(CoinFlightTest, ABalanceNearTheLimitStopsThereInsteadOfTurningNegative) {
    ui->SetCoins(INT_MAX - 5);
    ui->attempt.SetCoins(100);
    StartFlight();
    Step(90);
    EXPECT_EQ(ui->Coins(), INT_MAX);
}

// Tries both ways in while coins are in the air: a direct TweenCoin call and the animation played
// again. Ten shares of 5 make 50, so a second flight that paid would push the balance above that.
// The refusal is also logged.
TEST_F(CoinFlightTest, ASecondStartDuringAFlightPaysNothingMore) {
    ui->SetCoins(0);
    ui->attempt.SetCoins(50);
    StartFlight();
    Step(8);
    holder->TweenCoin();
    StartFlight();
    Step(90);
    EXPECT_EQ(ui->Coins(), 50);
    EXPECT_TRUE(log->Contains("a flight is already paying out"));
}

}  // namespace
