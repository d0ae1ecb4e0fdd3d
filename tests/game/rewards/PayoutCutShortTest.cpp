// SPDX-License-Identifier: MIT
// A payout cut short: the game quits, or the application is paused (the
// window losing focus, the system sending it away), while the coins of a
// win or a mystery box are on their way to the counter. The record on disk
// must hold the whole payout then, and the coins that land afterwards must
// not pay it twice.
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/HeadlessFrontEnd.h"
#include "engine/platform/PlayerPrefs.h"
#include "game/rewards/UIReward.h"
#include "game/rewards/UIWin.h"
#include "game/screens/ScreenServices.h"
#include "tests/game/play/PlayTest.h"

namespace zvtest {
namespace {

using game::UISTATE;

enum class Payout { PLAIN_WIN, DOUBLED_WIN, BOX };
enum class Cut { QUIT, PAUSE };

struct CutCase {
    const char* name;
    Payout payout;
    Cut cut;
    // Seconds after the tap: the holder's burst lasts 0.45 s, the first coin
    // lands at 0.95 s, the 9th at 1.75 s, the 10th at 1.85 s.
    double after;
    int paid;
};

class PayoutCutShortTest : public PlayTest, public ::testing::WithParamInterface<CutCase> {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        auto recording = std::make_unique<game::RecordingScreenServices>();
        services = recording.get();
        previous = game::ScreenServices::Install(std::move(recording));
    }
    void TearDown() override {
        game::ScreenServices::Install(std::move(previous));
        PlayTest::TearDown();
    }

    // The record as the next start would read it: the file on disk.
    nlohmann::json StoredRecord() const {
        std::ifstream in(dataDir / zv::FilePlayerPrefsStorage::FILE_NAME);
        nlohmann::json prefs = nlohmann::json::parse(in, nullptr, false);
        if (!prefs.is_object() || !prefs.contains("data") || !prefs["data"].is_string())
            return {};
        return nlohmann::json::parse(prefs["data"].get<std::string>(), nullptr, false);
    }

    game::RecordingScreenServices* services = nullptr;
    std::shared_ptr<game::ScreenServices> previous;
};

TEST_P(PayoutCutShortTest, TheRecordHoldsTheWholePayoutAndNothingPaysItTwice) {
    const CutCase& c = GetParam();
    const bool box = c.payout == Payout::BOX;
    ui->userData.level = box ? 4 : 2;
    ui->SetGiftCounter(box ? 3 : 0);
    services->videoReady = c.payout == Payout::DOUBLED_WIN;
    ui->uiWin->isTripleAds = false;
    ASSERT_TRUE(LoadLevel(ui->Level()));
    ui->SetUIState(UISTATE::GAMEPLAY);
    ui->attempt.SetCoins(30);  // three coins picked up on the course
    ui->EndGame();
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::WIN; }, 120));
    StepSeconds(0.5);
    ui->SetCoins(100);
    const int level = ui->Level();

    if (c.payout == Payout::BOX) {
        ASSERT_TRUE(TapButton(ui->uiReward->next.Get()));
    } else if (c.payout == Payout::DOUBLED_WIN) {
        ASSERT_TRUE(TapButton(ui->uiWin->claim2X.Get()));
        ASSERT_TRUE(services->Earn());
    } else {
        ASSERT_TRUE(TapButton(ui->uiWin->next.Get()));
    }
    StepSeconds(c.after);
    ASSERT_LT(ui->Coins(), 100 + c.paid) << "the cut comes before the payout ends";

    if (c.cut == Cut::QUIT) {
        // The front end's last frame, then the quit; the process ends there.
        zv::FrontEndOptions options;
        options.frames = 1;
        zv::HeadlessFrontEnd().Run(*engine, options);
        EXPECT_EQ(StoredRecord().value("coin", -1), 100 + c.paid);
        EXPECT_EQ(StoredRecord().value("level", -1), level);
        return;
    }
    engine->SendApplicationPause(true);
    EXPECT_EQ(StoredRecord().value("coin", -1), 100 + c.paid) << "paid at once, on the pause";
    StepSeconds(1.0);
    engine->SendApplicationPause(false);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::GAMEPLAY && !ui->isFading(); }, 300))
        << "the screen moves on after the pause";
    EXPECT_EQ(ui->Coins(), 100 + c.paid) << "the coins that landed later paid again";
    EXPECT_EQ(StoredRecord().value("coin", -1), 100 + c.paid);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PayoutCutShortTest,
    ::testing::Values(CutCase{"QuitDuringTheBurst", Payout::PLAIN_WIN, Cut::QUIT, 0.2, 30},
                      CutCase{"QuitHalfWay", Payout::PLAIN_WIN, Cut::QUIT, 1.2, 30},
                      CutCase{"QuitWithTheTenthInTheAir", Payout::PLAIN_WIN, Cut::QUIT, 1.7, 30},
                      CutCase{"PauseDuringTheBurst", Payout::PLAIN_WIN, Cut::PAUSE, 0.2, 30},
                      CutCase{"PauseHalfWay", Payout::PLAIN_WIN, Cut::PAUSE, 1.2, 30},
                      CutCase{"PauseWithTheTenthInTheAir", Payout::PLAIN_WIN, Cut::PAUSE, 1.7, 30},
                      CutCase{"QuitDuringADoubledFlight", Payout::DOUBLED_WIN, Cut::QUIT, 1.2, 60},
                      CutCase{"QuitDuringTheBoxFlight", Payout::BOX, Cut::QUIT, 1.2, 30},
                      CutCase{"PauseBeforeTheBoxsClosingStep", Payout::BOX, Cut::PAUSE, 1.9, 30}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zvtest
