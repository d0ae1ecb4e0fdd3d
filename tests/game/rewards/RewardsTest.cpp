// SPDX-License-Identifier: MIT
// The win, reward, lose and shop screens, driven through the real screens
// and the real state machine by tapping their buttons; the rewarded videos
// come from the recording form of the screens' services, ended by the test
// as watched to the end (Earn) or closed early (Cancel).
#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/platform/Ads.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/data/ResourceManager.h"
#include "game/play/Bomb.h"
#include "game/play/Kibbo.h"
#include "game/play/RootObject.h"
#include "game/rewards/BoxParticle.h"
#include "game/rewards/CoinParticle.h"
#include "game/rewards/UIReward.h"
#include "game/rewards/UIShop.h"
#include "game/rewards/UISkinButton.h"
#include "game/rewards/UIWin.h"
#include "game/screens/CoinCountUp.h"
#include "game/screens/ScreenServices.h"
#include "game/screens/UICoin.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UILose.h"
#include "game/services/AdsManager.h"
#include "game/services/ServicesSetup.h"
#include "tests/game/play/PlayTest.h"

namespace zvtest {
namespace {

using game::UISTATE;

// Keeps every stored text of the player record, in the order written.
class SaveLog : public zv::MemoryPlayerPrefsStorage {
public:
    // Notes a write only when it carries the player record under \"data\"; other writes are passed
    // on without an entry. The text is parsed before the base class stores the values, and a text
    // that is not JSON throws here.
    bool Write(const std::map<std::string, std::string>& values) override {
        auto it = values.find("data");
        if (it != values.end())
            saves.push_back(nlohmann::json::parse(it->second));
        return MemoryPlayerPrefsStorage::Write(values);
    }
    // Grows with each save of the record. A test clears it right before the step whose saves it
    // wants to count.
    std::vector<nlohmann::json> saves;
};

// Base of the win, box, lose and shop tests. It puts recording services in place of the installed
// ones for the length of a test, and its helpers take the routine steps: win an attempt, wait for
// the next one, follow the balance and read what a screen shows.
class RewardsTest : public PlayTest {
protected:
    // The plain pointer is taken before ownership passes to Install, which hands back the services
    // it replaces so that TearDown can put them back.
    void SetUp() override {
        PlayTest::SetUp();
        auto recording = std::make_unique<game::RecordingScreenServices>();
        services = recording.get();
        previous = game::ScreenServices::Install(std::move(recording));
    }
    // Undoes SetUp in reverse order: the earlier services return first, then the base class cleans
    // up. The pointer in services is not to be used after this.
    void TearDown() override {
        game::ScreenServices::Install(std::move(previous));
        PlayTest::TearDown();
    }

    // Plays the record's level to a win with `coins` coins picked up on the
    // course; `giftBefore` wins since the last mystery box.
    void WinWith(int coins, int giftBefore = 0) {
        // Set before the win because it decides which screen comes: with 3 this is the fourth win,
        // which opens the mystery box instead of the win screen.
        ui->SetGiftCounter(giftBefore);
        ASSERT_TRUE(LoadLevel(ui->Level()));
        ui->SetUIState(UISTATE::GAMEPLAY);
        // A coin on the course is worth 10, so WinWith(3) puts 30 into the attempt.
        ui->attempt.SetCoins(10 * coins);
        // Ends the attempt directly, so no character has to reach the finish.
        ui->EndGame();
        ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::WIN; }, 120));
        // The screen's entry animation.
        StepSeconds(0.5);
    }

    // Runs until the fade has taken the player to the next attempt.
    void WaitForNextAttempt() {
        // Both conditions are needed: the state alone would not rule out a fade that is still
        // running.
        ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::GAMEPLAY && !ui->isFading(); }, 300))
            << "the screen never moved on";
        Step(2);
    }

    // The balance's rises while the payout runs, until the next attempt.
    std::vector<int> PayoutRises() {
        // Compares the balance after each frame with the last one seen and keeps the difference
        // when it has changed. Two payments within one frame show up as a single rise.
        std::vector<int> rises;
        int last = ui->Coins();
        // 300 frames is the limit and not the length of the wait. The loop ends early once the
        // next attempt is on screen, and if it runs out the rises seen so far are returned.
        for (int frame = 0; frame < 300; ++frame) {
            Step();
            if (ui->Coins() != last) {
                rises.push_back(ui->Coins() - last);
                last = ui->Coins();
            }
            if (ui->currState == UISTATE::GAMEPLAY && !ui->isFading())
                break;
        }
        return rises;
    }

    // An unset label gives a fixed text, so a comparison fails with a readable message instead of
    // following a null reference.
    std::string Text(const zv::Ref<zv::Text>& t) const { return t ? t->text : "<none>"; }
    // A component under a hidden parent counts as hidden too, and so does a null pointer.
    static bool Shown(const zv::Component* c) { return c && c->gameObject().activeInHierarchy(); }
    // The two templates unwrap the kinds of reference the screens use. The cast to the base
    // pointer makes sure the call ends in the form above.
    template <class T>
    static bool Shown(const zv::Ref<T>& c) {
        return Shown(static_cast<const zv::Component*>(c.Get()));
    }
    template <class T>
    static bool Shown(const game::ScreenRef<T>& c) {
        return Shown(static_cast<const zv::Component*>(c.Get()));
    }
    // The pictures a player sees under `root`: active, not transparent and
    // not shrunk to nothing, each as its texture and its size on screen.
    static std::vector<std::pair<std::string, glm::vec2>> Pictures(zv::GameObject& root) {
        std::vector<std::pair<std::string, glm::vec2>> out;
        for (zv::Image* image : root.GetComponentsInChildren<zv::Image>()) {
            zv::RectTransform* rt = image->rectTransform();
            // Drops images that are disabled or inactive, that have no rectangle, or whose drawn
            // alpha is 0.01 or less.
            if (!image->isActiveAndEnabled() || !rt || image->drawColor().w <= 0.01f)
                continue;
            zv::Rect r = rt->rect();
            glm::mat3 m = rt->LocalToScreen();
            // Takes two opposite corners of the local rectangle to the screen and keeps the
            // absolute difference, so a mirrored picture still has a positive size. At a screen
            // scale of 0.5 a picture of 100 by 50 comes out as 50 by 25.
            glm::vec2 size =
                glm::abs(glm::vec2(m * glm::vec3(r.max, 1.0f)) - glm::vec2(m * glm::vec3(r.min, 1.0f)));
            // Being below 1 in one direction is enough: such a picture has been shrunk away, even
            // if its object is still active.
            if (size.x < 1.0f || size.y < 1.0f)
                continue;
            // An image without a sprite is still something the player sees, so it is listed under
            // a fixed name and not skipped.
            out.emplace_back(image->sprite ? image->sprite->texture : "<plain>", size);
        }
        return out;
    }
    static bool ShowsPicture(zv::GameObject& root, const std::string& texture) {
        for (const auto& [shown, size] : Pictures(root)) {
            if (shown == texture)
                return true;
        }
        return false;
    }
    // Gives the value of the latest matching call as a float, whether it was logged as a number or
    // as text. No call gives -1, which the tables use for an event that must not happen; a value
    // of another type gives -2, so a failure tells the two apart.
    float EventValue(const std::string& kind, const std::string& name) const {
        auto calls = services->Of(kind, name);
        if (calls.empty())
            return -1.0f;
        const auto& v = calls.back().value;
        if (const int* i = std::get_if<int>(&v))
            return static_cast<float>(*i);
        if (const std::string* s = std::get_if<std::string>(&v))
            return std::stof(*s);
        return -2.0f;
    }

    game::RecordingScreenServices* services = nullptr;
    std::shared_ptr<game::ScreenServices> previous;
};

// --- Win screen --------------------------------------------------------------

enum class Choice { PLAIN, WATCHED, CLOSED_EARLY, NO_VIDEO };

// The first fields set up the visit, choice is what the player does, and the rest is expected. In
// ThreeCoinsTriple, 3 coins earn 30, the bonus label and the payment are 90, the click event
// carries 30 and the success event 90.
struct WinCase {
    const char* name;
    int level;
    int coins;
    bool triple;
    Choice choice;
    const char* plainLabel;
    const char* bonusLabel;
    int paid;
    int clickValue;    // -1: no click event
    int successValue;  // -1: no success event
    // The offer this visit leaves for the next one: double after a video watched to its end,
    // triple after the other choices.
    bool nextTriple;
};

class WinScreenTableTest : public RewardsTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(WinScreenTableTest, LabelsPaymentEventsAndTheNextOffer) {
    const WinCase& c = GetParam();
    // The level, the offer and the video are settled before WinWith, which loads the record's
    // level and brings up the screen that has to show them.
    ui->userData.level = c.level;
    ui->uiWin->isTripleAds = c.triple;
    services->videoReady = c.choice != Choice::NO_VIDEO;
    WinWith(c.coins);
    game::UIWin& win = *ui->uiWin;
    EXPECT_EQ(Text(win.text_Claim), c.plainLabel);
    zv::Button* bonus = c.triple ? win.claim3X.Get() : win.claim2X.Get();
    // The bonus that is not on offer must be hidden, so exactly one of the two claim buttons
    // shows.
    zv::Button* other = c.triple ? win.claim2X.Get() : win.claim3X.Get();
    EXPECT_TRUE(Shown(bonus));
    EXPECT_FALSE(Shown(other));
    EXPECT_EQ(Text(c.triple ? win.text_Claim3x : win.text_Claim2x), c.bonusLabel);
    EXPECT_EQ(Shown(win.text_Timer), c.level != 1) << "the first level hides the time";
    // Without a loaded video the bonus stays visible but cannot be used.
    EXPECT_EQ(bonus->interactable, c.choice != Choice::NO_VIDEO);

    // Read before any claim is tapped, so the difference at the end is the payout alone.
    const int before = ui->Coins();
    const std::string suffix = c.triple ? "3X" : "2X";
    if (c.choice == Choice::PLAIN || c.choice == Choice::NO_VIDEO) {
        ASSERT_TRUE(TapButton(win.next.Get()));
    } else {
        ASSERT_TRUE(TapButton(bonus));
        // A video closed early still pays the plain amount: ThreeCoinsTripleClosedEarly gets 30,
        // with a click event but no success event.
        ASSERT_TRUE(c.choice == Choice::WATCHED ? services->Earn() : services->Cancel());
    }
    WaitForNextAttempt();
    EXPECT_EQ(ui->Coins(), before + c.paid);
    // The same figures go out as two kinds of event. In rows without a bonus tap there is no call
    // of either kind, and EventValue's -1 matches the table.
    EXPECT_EQ(EventValue("Design", "ClickClaim" + suffix), c.clickValue);
    EXPECT_EQ(EventValue("App", "ClickClaim" + suffix), c.clickValue);
    EXPECT_EQ(EventValue("Design", "SuccessClaim" + suffix), c.successValue);
    EXPECT_EQ(EventValue("App", "SuccessClaim" + suffix), c.successValue);
    EXPECT_EQ(win.isTripleAds, c.nextTriple);
    EXPECT_EQ(ui->Level(), c.level + 1);
}

// A win without a coin still earns 10, as the first two rows show: 10 for the plain claim and 20
// for the doubled one.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinScreenTableTest,
    ::testing::Values(WinCase{"FirstLevelNoCoinsPlain", 1, 0, false, Choice::PLAIN, "Claim 10 Coins",
                              "Claim \n20 Coins", 10, -1, -1, true},
                      WinCase{"FirstLevelNoCoinsDouble", 1, 0, false, Choice::WATCHED, "Claim 10 Coins",
                              "Claim \n20 Coins", 20, 10, 20, false},
                      WinCase{"ThreeCoinsTriple", 2, 3, true, Choice::WATCHED, "Claim 30 Coins",
                              "Claim \n90 Coins", 90, 30, 90, false},
                      WinCase{"ThreeCoinsTripleClosedEarly", 2, 3, true, Choice::CLOSED_EARLY,
                              "Claim 30 Coins", "Claim \n90 Coins", 30, 30, -1, true},
                      WinCase{"ThreeCoinsDoubleWithoutVideo", 5, 3, false, Choice::NO_VIDEO, "Claim 30 Coins",
                              "Claim \n60 Coins", 30, -1, -1, true},
                      WinCase{"SixCoinsDouble", 7, 6, false, Choice::WATCHED, "Claim 60 Coins",
                              "Claim \n120 Coins", 120, 60, 120, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The count's amounts, moment by moment, for a whole count at 30 frames a
// second: from 0 up to the target, never back, never past it, and the
// target itself only once its time is up.
TEST(CoinCountUpTest, CountsFromZeroToTheTargetWithoutGoingBackOrPast) {
    const float seconds = game::CoinCountUp::SECONDS;
    for (int target : {10, 30, 90, 300, 12345}) {
        SCOPED_TRACE(target);
        std::vector<int> seen;
        // 41 samples from 0 to 40/30, about 1.33 seconds. That has to reach past the end of the
        // count, since the last sample must be the target.
        for (int frame = 0; frame <= 40; ++frame)
            seen.push_back(game::CoinCountUp::ValueAt(target, static_cast<float>(frame) / 30.0f, seconds));
        EXPECT_EQ(seen.front(), 0);
        EXPECT_EQ(seen.back(), target);
        for (size_t i = 1; i < seen.size(); ++i) {
            EXPECT_GE(seen[i], seen[i - 1]) << "frame " << i;
            EXPECT_LE(seen[i], target) << "frame " << i;
            const bool timeUp = static_cast<float>(i) / 30.0f >= seconds;
            // Checked in both directions: the target may not show before its time is up, and must
            // show from then on. For a target of 10 this rules out an early 10 that comes from
            // rounding 9.6 up.
            EXPECT_EQ(seen[i] == target, timeUp) << "frame " << i;
        }
        // It eases out: half the amount has gone by within the first third.
        EXPECT_GE(game::CoinCountUp::ValueAt(target, seconds / 3.0f, seconds), target / 2);
    }
    EXPECT_EQ(game::CoinCountUp::ValueAt(0, 0.3f, seconds), 0);
    EXPECT_EQ(game::CoinCountUp::ValueAt(-20, 0.3f, seconds), 0) << "nothing earned counts nothing";
    EXPECT_EQ(game::CoinCountUp::ValueAt(30, 0.1f, 0.0f), 30) << "a count of no length shows the amount";
    EXPECT_EQ(game::CoinCountUp::Label(30), "+30");
}

// On the real win screen the earned coins count up on the holder's row as
// the panel lands, ending on what the plain claim pays; a win without a coin
// counts to the 10 it pays.
TEST_F(RewardsTest, TheWinScreensEarnedCoinsCountUpToThePlainClaim) {
    ui->userData.level = 2;
    for (int coins : {3, 0}) {
        SCOPED_TRACE(coins);
        // The steps of WinWith are written out here because its half-second wait at the end would
        // let the count run before it could be watched from 0.
        ui->SetGiftCounter(0);
        ASSERT_TRUE(LoadLevel(ui->Level()));
        ui->SetUIState(UISTATE::GAMEPLAY);
        ui->attempt.SetCoins(10 * coins);
        ui->EndGame();
        ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::WIN; }, 120));
        auto* count = ui->UIWin->GetComponent<game::CoinCountUp>();
        ASSERT_NE(count, nullptr);
        ASSERT_TRUE(count->text) << "the count writes a label of the screen";
        const int earned = coins == 0 ? 10 : 10 * coins;
        std::vector<int> shown;
        for (int frame = 0; frame < 60; ++frame) {
            Step();
            // Keeps a value only when it differs from the one before, so the size of the list
            // tells how many amounts were shown on the way.
            if (shown.empty() || shown.back() != count->shown())
                shown.push_back(count->shown());
        }
        ASSERT_GE(shown.size(), 3u) << "the amount counts through several values";
        EXPECT_EQ(shown.front(), 0);
        EXPECT_EQ(shown.back(), earned);
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
        EXPECT_EQ(Text(count->text), "+" + std::to_string(earned));
        EXPECT_TRUE(Shown(count->text));
        EXPECT_EQ(Text(ui->uiWin->text_Claim), "Claim " + std::to_string(earned) + " Coins");
        ASSERT_TRUE(TapButton(ui->uiWin->next.Get()));
        WaitForNextAttempt();
    }
}

TEST_F(RewardsTest, EveryWinScreenShowsTheEarnedCoinTheFirstOneShowed) {
    // The coin flight shrinks and hides what it flies; the next visit of the
    // screen shows the coin holder as the first visit did.
    ui->userData.level = 2;
    std::vector<std::pair<std::string, glm::vec2>> first;
    for (int visit = 1; visit <= 3; ++visit) {
        SCOPED_TRACE(visit);
        // Gives 0, 1 and 2 wins since the last box, so none of the three visits is the fourth win
        // that would bring the box instead.
        WinWith(1, visit - 1);
        ASSERT_TRUE(Shown(ui->uiWin->text_Coins));
        auto holder = Pictures(ui->uiWin->coinAnim->gameObject());
        if (visit == 1) {
            first = holder;
            ASSERT_FALSE(first.empty()) << "the first win screen shows a coin under \"Coins earned\"";
        } else {
            ASSERT_EQ(holder.size(), first.size())
                << "the holder shows fewer pictures than on the first visit";
            for (size_t i = 0; i < holder.size(); ++i) {
                EXPECT_EQ(holder[i].first, first[i].first);
                // Only the width is compared, with a tenth of the first visit's as leeway: a coin
                // 100 wide at first may be 90 to 110 wide later.
                EXPECT_NEAR(holder[i].second.x, first[i].second.x, first[i].second.x * 0.1f);
            }
        }
        ASSERT_TRUE(TapButton(ui->uiWin->next.Get()));
        WaitForNextAttempt();
    }
}

TEST_F(RewardsTest, ThreeCoinsPayThreeAtEachOfTheTenArrivals) {
    ui->userData.level = 2;
    WinWith(3);
    ui->SetCoins(100);
    ASSERT_TRUE(TapButton(ui->uiWin->next.Get()));
    // The 30 earned are split over ten arrivals. The vector holds ten threes, not the pair 10 and
    // 3, so an arrival that pays nothing or pays double changes the list even if the sum stays
    // right.
    EXPECT_EQ(PayoutRises(), std::vector<int>(10, 3));
    EXPECT_EQ(ui->Coins(), 130);
}

TEST_F(RewardsTest, TheOfferAlternatesByHowTheLastVisitEnded) {
    services->videoReady = true;
    // Declined -> triple; earned -> double; closed early -> triple; earned triple -> double.
    const std::vector<std::pair<Choice, bool>> visits = {{Choice::PLAIN, true},
                                                         {Choice::WATCHED, false},
                                                         {Choice::CLOSED_EARLY, true},
                                                         {Choice::WATCHED, false}};
    ui->userData.level = 2;
    // The first visit is expected to offer the double claim.
    bool triple = false;
    for (auto [choice, nextTriple] : visits) {
        // Four wins are played in a row, and setting the count back to 0 each time keeps the
        // mystery box from replacing one of the win screens.
        WinWith(2, 0);
        EXPECT_EQ(Shown(ui->uiWin->claim3X), triple);
        EXPECT_EQ(Shown(ui->uiWin->claim2X), !triple);
        if (choice == Choice::PLAIN) {
            ASSERT_TRUE(TapButton(ui->uiWin->next.Get()));
        } else {
            ASSERT_TRUE(TapButton(triple ? ui->uiWin->claim3X.Get() : ui->uiWin->claim2X.Get()));
            ASSERT_TRUE(choice == Choice::WATCHED ? services->Earn() : services->Cancel());
        }
        WaitForNextAttempt();
        EXPECT_EQ(ui->uiWin->isTripleAds, nextTriple);
        // Carries the offer into the next pass, where it decides which button must show and which
        // one is tapped.
        triple = nextTriple;
    }
}

TEST_F(RewardsTest, TheBarShowsTheBoxProgressAndTheEntryAddsAQuarterInTwentySixSteps) {
    struct Row {
        int giftBefore;
        float startFill;
        const char* startText;
        const char* endText;
    };
    // Each win since the last box stands for a quarter of the bar, so one earlier win starts it at
    // 0.25 with the text 25%. A row for 3 is left out because that win opens the box.
    for (Row row : {Row{0, 0.0f, "0%", "25%"}, Row{1, 0.25f, "25%", "50%"}, Row{2, 0.5f, "50%", "75%"}}) {
        SCOPED_TRACE(row.giftBefore);
        ui->SetGiftCounter(row.giftBefore);
        ASSERT_TRUE(LoadLevel(ui->Level()));
        ui->SetUIState(UISTATE::GAMEPLAY);
        ui->EndGame();
        ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::WIN; }, 120));
        game::UIWin& win = *ui->uiWin;
        // Checked as soon as the state changes, before the entry animation has added anything; a
        // wait here would miss the starting value.
        EXPECT_FLOAT_EQ(win.fillBox->fillAmount, row.startFill);
        EXPECT_EQ(Text(win.text_progress), row.startText);
        // The entry animation starts the count: 26 physics steps of 0.01 each.
        ASSERT_TRUE(StepUntil([&] { return win.fillBox->fillAmount > row.startFill; }, 60));
        StepSeconds(1.5);
        // 26 steps of 0.01 add 0.26 and not 0.25, so the bar ends a little past its label: from
        // 0.25 it reaches 0.51 while the text says 50%.
        EXPECT_NEAR(win.fillBox->fillAmount, row.startFill + 0.26f, 1e-4f);
        EXPECT_EQ(Text(win.text_progress), row.endText);
        ASSERT_TRUE(TapButton(win.next.Get()));
        WaitForNextAttempt();
    }
}

TEST_F(RewardsTest, ASecondTapALateRewardOrTheBackKeyNeverPaysTwice) {
    services->videoReady = true;
    ui->userData.level = 2;
    WinWith(4);
    // From a balance of 0 the final amount is the payout itself, which for four coins is 40.
    ui->SetCoins(0);
    game::UIWin& win = *ui->uiWin;
    // The bonus video is up when the player takes the plain claim.
    ASSERT_TRUE(TapButton(win.claim2X.Get()));
    ASSERT_TRUE(TapButton(win.next.Get()));
    EXPECT_FALSE(win.next->interactable);
    // A second tap, the reward arriving late, and the back key during the flight.
    Tap(win.next->gameObject().GetComponent<zv::RectTransform>()->GetWorldRect().min + glm::vec2(20.0f));
    Step(2);
    // The result is not checked: it does not matter here whether the recording still has a video
    // to end, as long as nothing more is paid.
    services->Earn();
    PressKey(zv::Key::ESCAPE);
    WaitForNextAttempt();
    // One more second after the next attempt has begun, in which a late second payment would land.
    StepSeconds(1.0);
    EXPECT_EQ(ui->Coins(), 40);
    EXPECT_EQ(ui->Level(), 3);
}

// --- Mystery-box reward screen -------------------------------------------------

TEST_F(RewardsTest, TheFourthWinOpensTheBoxAndTheAdvertClaimAddsAHundred) {
    services->videoReady = true;
    ui->userData.level = 4;
    // Three wins came before this one, so the box screen takes the place of the win screen and the
    // counter goes back to 0.
    WinWith(5, 3);
    EXPECT_TRUE(Shown(ui->uiReward));
    EXPECT_FALSE(Shown(ui->uiWin));
    EXPECT_EQ(ui->GiftCounter(), 0);
    game::UIReward& reward = *ui->uiReward;
    // Five coins are worth 50. The advert claim adds 100 to that, while the plain claim stays at
    // 50.
    EXPECT_EQ(Text(reward.text_Claim), "Claim \n150 Coins");
    EXPECT_EQ(Text(reward.text_Claim1X), "Claim: 50 Coins");
    const int before = ui->Coins();
    ASSERT_TRUE(TapButton(reward.claimAds.Get()));
    ASSERT_TRUE(services->Earn());
    // The box opens, its burst shows, the coins come out, and the claim pays once.
    ASSERT_TRUE(StepUntil([&] { return reward.giftBox->IsPlaying("OpenBox"); }, 5));
    auto* box = reward.giftBox->GetComponent<game::BoxParticle>();
    ASSERT_TRUE(box && box->particleEffect);
    ASSERT_TRUE(StepUntil([&] { return box->particleEffect->activeInHierarchy(); }, 30));
    ASSERT_TRUE(StepUntil([&] { return reward.coinAnim->IsPlaying("EnterCoin"); }, 30));
    // The whole 150 arrives as a single rise, whereas the plain claim of the box comes in ten
    // shares.
    EXPECT_EQ(PayoutRises(), std::vector<int>{150});
    EXPECT_EQ(ui->Coins(), before + 150);
    // The click event carries the plain amount and the success event the amount paid.
    EXPECT_EQ(EventValue("Design", "ClickClaimReward"), 50);
    EXPECT_EQ(EventValue("App", "ClickClaimReward"), 50);
    EXPECT_EQ(EventValue("Design", "SuccessClaimReward"), 150);
    EXPECT_EQ(EventValue("App", "SuccessClaimReward"), 150);
    EXPECT_EQ(ui->Level(), 5);
}

// The box's opening in order: it rattles, its lid leaves before the coins
// come out, the coins burst out and then fly together onto the coin counter,
// arriving as the claim pays them.
TEST_F(RewardsTest, TheOpenedBoxsCoinsBurstOutAfterTheLidAndFlyToTheCounterAsTheyArePaid) {
    services->videoReady = true;
    ui->userData.level = 4;
    WinWith(2, 3);
    game::UIReward& reward = *ui->uiReward;
    ASSERT_TRUE(TapButton(reward.claimAds.Get()));
    ASSERT_TRUE(services->Earn());
    // Found by its path below the gift box, so this test depends on those two object names.
    zv::Transform* lid = reward.giftBox->transform().Find("Box/Lid");
    ASSERT_NE(lid, nullptr);
    auto* lidRect = lid->gameObject().GetComponent<zv::RectTransform>();
    ASSERT_NE(lidRect, nullptr);
    ASSERT_TRUE(StepUntil([&] { return reward.giftBox->IsPlaying("OpenBox"); }, 5));
    ASSERT_TRUE(StepUntil([&] { return reward.coinAnim->IsPlaying("EnterCoin"); }, 60));
    // Looked at in the frame the coins' animation starts, which is what puts the lid before the
    // coins.
    EXPECT_GT(lidRect->anchoredPosition.y, 10.0f) << "the lid is off when the coins come out";

    auto* particle = reward.coinAnim->GetComponent<game::CoinParticle>();
    ASSERT_NE(particle, nullptr);
    zv::RectTransform* bubble = ui->uiCoin->bubble.Get();
    ASSERT_NE(bubble, nullptr);
    const glm::vec2 counter = bubble->GetWorldRect().center();
    // The largest distance between an active coin and the middle of the counter's coin. Hidden
    // coins are left out, and with none active the result is 0.
    auto farthest = [&] {
        float d = 0.0f;
        for (auto& c : particle->coin) {
            if (c && c->activeInHierarchy())
                d = std::max(
                    d, glm::distance(c->GetComponent<zv::RectTransform>()->GetWorldRect().center(), counter));
        }
        return d;
    };
    StepSeconds(0.5);
    // Half a second after the coins come out. A distance above 100 also shows that at least one
    // coin is active, since farthest() would give 0 otherwise.
    const float burst = farthest();
    EXPECT_GT(burst, 100.0f) << "the coins burst out round the box, away from the counter";
    const int before = ui->Coins();
    // Stops in the frame the balance changes, so the coins' places are measured at the moment of
    // payment.
    ASSERT_TRUE(StepUntil([&] { return ui->Coins() != before; }, 60));
    // Two coins worth 20 and the 100 for the video.
    EXPECT_EQ(ui->Coins(), before + 120);
    EXPECT_LT(farthest(), bubble->GetWorldRect().width() * 0.5f)
        << "the coins meet the counter's coin as they are paid";
    WaitForNextAttempt();
}

TEST_F(RewardsTest, ThePlainBoxClaimPaysOneShareAtEachCoinAndTheLastWithTheClosingStep) {
    // share is a tenth of the plain claim: five coins make 50 and shares of 5, and a win without
    // coins pays 10 in shares of 1.
    struct Row {
        int coins;
        const char* adsLabel;
        const char* plainLabel;
        int share;
    };
    for (Row row : {Row{5, "Claim \n150 Coins", "Claim: 50 Coins", 5},
                    Row{0, "Claim \n100 Coins", "Claim: 10 Coins", 1}}) {
        SCOPED_TRACE(row.coins);
        // Set back in each pass, because the win of the pass before has raised the level.
        ui->userData.level = 4;
        WinWith(row.coins, 3);
        game::UIReward& reward = *ui->uiReward;
        EXPECT_EQ(Text(reward.text_Claim), row.adsLabel);
        EXPECT_EQ(Text(reward.text_Claim1X), row.plainLabel);
        EXPECT_FALSE(reward.claimAds->interactable) << "no video is loaded";
        const int before = ui->Coins();
        ASSERT_TRUE(TapButton(reward.next.Get()));
        // Nine arrivals (every coin but the 9th), then the screen's closing step.
        EXPECT_EQ(PayoutRises(), std::vector<int>(10, row.share));
        EXPECT_EQ(ui->Coins(), before + 10 * row.share);
    }
}

TEST_F(RewardsTest, AfterTheBoxTheNextWinStartsTheBarFromZero) {
    ui->userData.level = 4;
    WinWith(1, 3);
    ASSERT_TRUE(TapButton(ui->uiReward->next.Get()));
    WaitForNextAttempt();
    // Written out instead of calling WinWith, which would set the gift counter itself. Here the
    // value the box left behind has to stand.
    ASSERT_TRUE(LoadLevel(ui->Level()));
    ui->SetUIState(UISTATE::GAMEPLAY);
    ui->EndGame();
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::WIN; }, 120));
    EXPECT_TRUE(Shown(ui->uiWin));
    // Read before the entry animation adds this win's quarter, so 0 means no progress was carried
    // over from before the box.
    EXPECT_FLOAT_EQ(ui->uiWin->fillBox->fillAmount, 0.0f);
}

TEST_F(RewardsTest, HugeRewardsStopAtTheBalancesLimitOnEveryPath) {
    // A balance near the 32-bit limit and a level reward whose triple does not fit.
    services->videoReady = true;
    struct Row {
        int giftBefore;  // 3: the mystery box
        bool watched;
    };
    for (Row row : {Row{0, true}, Row{0, false}, Row{3, true}, Row{3, false}}) {
        SCOPED_TRACE(std::to_string(row.giftBefore) + (row.watched ? " watched" : " plain"));
        ui->userData.level = 2;
        ui->uiWin->isTripleAds = true;
        // Only 1000 below the limit, and set again in each pass, so all four ways of claiming pay
        // more than fits.
        ui->SetCoins(INT_MAX - 1000);
        ui->SetGiftCounter(row.giftBefore);
        ASSERT_TRUE(LoadLevel(2));
        ui->SetUIState(UISTATE::GAMEPLAY);
        // Three times 900000000 is 2700000000, which is more than the 2147483647 an int can hold.
        // The triple label therefore has to stop at the limit.
        ui->attempt.SetCoins(900000000);
        ui->EndGame();
        ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::WIN; }, 120));
        StepSeconds(0.5);
        if (row.giftBefore == 3) {
            // The box adds 100 instead of multiplying, so its sum still fits and the label shows
            // it in full.
            EXPECT_EQ(Text(ui->uiReward->text_Claim), "Claim \n900000100 Coins");
            ASSERT_TRUE(TapButton(row.watched ? ui->uiReward->claimAds.Get() : ui->uiReward->next.Get()));
        } else {
            EXPECT_EQ(Text(ui->uiWin->text_Claim3x), "Claim \n2147483647 Coins");
            ASSERT_TRUE(TapButton(row.watched ? ui->uiWin->claim3X.Get() : ui->uiWin->next.Get()));
        }
        if (row.watched) {
            ASSERT_TRUE(services->Earn());
        }
        WaitForNextAttempt();
        StepSeconds(0.5);
        // The plain claims reach the limit in shares and have to stay there: the shares that
        // follow must not carry the balance past it.
        EXPECT_EQ(ui->Coins(), INT_MAX);
    }
}

TEST_F(RewardsTest, TheBoxPaysOnceWhateverElseIsTapped) {
    services->videoReady = true;
    ui->userData.level = 4;
    WinWith(2, 3);
    ui->SetCoins(0);
    game::UIReward& reward = *ui->uiReward;
    ASSERT_TRUE(TapButton(reward.claimAds.Get()));
    ASSERT_TRUE(services->Earn());
    // The plain claim tapped while the box opens, then the back key.
    reward.next->Click();
    PressKey(zv::Key::ESCAPE);
    WaitForNextAttempt();
    StepSeconds(1.0);
    // 20 for the two coins and 100 for the video. A plain claim paid on top would make it 140.
    EXPECT_EQ(ui->Coins(), 120);
    EXPECT_EQ(ui->Level(), 5);
}

// --- Lose screen ---------------------------------------------------------------

struct LoseCase {
    const char* name;
    bool bomb;
    bool video;
    // Goes into UILose::isExtraTime the other way round, as that flag says whether the offer is
    // still open.
    bool extraTimeUsed;
    // The buttons expected on the screen. In each row either one of the two video offers shows
    // together with noThanks, or retry stands alone.
    bool extraTime, noBomb, noThanks, retry;
};

class LoseScreenTableTest : public RewardsTest, public ::testing::WithParamInterface<LoseCase> {};

TEST_P(LoseScreenTableTest, TheOfferFollowsTheCauseAndTheVideo) {
    const LoseCase& c = GetParam();
    ASSERT_TRUE(LoadLevel(3));
    ui->SetUIState(UISTATE::GAMEPLAY);
    // The video and the extra-time flag are settled before LoseGame sets off the way to the
    // screen, whose offer depends on both.
    services->videoReady = c.video;
    ui->uiLose->isExtraTime = !c.extraTimeUsed;
    ui->isLose = true;
    ui->LoseGame(c.bomb);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::LOSE; }, 60));
    game::UILose& lose = *ui->uiLose;
    EXPECT_EQ(Shown(lose.extraTime), c.extraTime);
    EXPECT_EQ(Shown(lose.noBomb), c.noBomb);
    EXPECT_EQ(Shown(lose.noThanks), c.noThanks);
    EXPECT_EQ(Shown(lose.retryAfterAds), c.retry);
    if (!c.video) {
        EXPECT_FALSE(gm->isBomb) << "a plain retry restarts the level with its bombs";
    }
}

// Extra time is for a time-out and is given once, so SecondTimeOutWithVideo gets the plain retry.
// A bomb has its own offer, which BombAfterExtraTimeWithVideo still gets.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoseScreenTableTest,
    ::testing::Values(LoseCase{"TimeOutWithVideo", false, true, false, true, false, true, false},
                      LoseCase{"TimeOutWithoutVideo", false, false, false, false, false, false, true},
                      LoseCase{"SecondTimeOutWithVideo", false, true, true, false, false, false, true},
                      LoseCase{"BombWithVideo", true, true, false, false, true, true, false},
                      LoseCase{"BombWithoutVideo", true, false, false, false, false, false, true},
                      LoseCase{"BombAfterExtraTimeWithVideo", true, true, true, false, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RewardsTest, TheLoseScreenShowsWhetherTheClockOrABombEndedTheAttempt) {
    struct Case {
        bool bomb;
        bool video;
    };
    // Without a video the screen offers only the plain retry and forgets the
    // bomb for the restart; the picture still tells what happened.
    for (Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
        SCOPED_TRACE(std::string(c.bomb ? "bomb" : "time out") + (c.video ? ", video" : ", no video"));
        services->videoReady = c.video;
        ui->userData.level = 3;
        ASSERT_TRUE(LoadLevel(3));
        ui->SetUIState(UISTATE::GAMEPLAY);
        ui->isLose = true;
        ui->LoseGame(c.bomb);
        ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::LOSE; }, 60));
        // Pictures() leaves out what is still transparent or tiny, so the entry animation gets
        // time to bring the icons in.
        StepSeconds(0.4);
        zv::GameObject& screen = *ui->UILose;
        // The two checks are opposites, so in each case one icon must show and the other must not.
        EXPECT_EQ(ShowsPicture(screen, "Textures/UI/IconBomb"), c.bomb);
        EXPECT_EQ(ShowsPicture(screen, "Textures/UI/IconClock"), !c.bomb);
    }
}

TEST_F(RewardsTest, ABombLossShowsTheWholeExplosionBeforeTheLoseScreenComesIn) {
    ui->userData.level = 3;
    ASSERT_TRUE(LoadLevel(3));
    ui->SetUIState(UISTATE::GAMEPLAY);
    WaitForSounds();
    // Stage 3's strong electromagnet drags the bomb into the finish.
    TapElectroMagnet(*ElectroMagnets().at(0));
    // The loss comes out of play itself here and not from a call to LoseGame; the bomb has 300
    // frames to get there.
    ASSERT_TRUE(StepUntil([this] { return ui->isLose; }, 30 * 10)) << "the bomb reaches the finish";
    ASSERT_TRUE(gm->isBomb);
    // Looked up anew at each call, since the effect's systems may come and go while the test
    // steps. rfind with position 0 asks whether the root's name begins with the text, so an ending
    // after it does not matter.
    auto explosion = [this] {
        std::vector<zv::ParticleSystem*> out;
        for (zv::ParticleSystem* p : engine->scene().FindObjectsOfType<zv::ParticleSystem>()) {
            if (p->transform().root()->gameObject().name.rfind("TallExplosionFire", 0) == 0)
                out.push_back(p);
        }
        return out;
    };
    // most keeps the highest number of live particles in a frame, and onScreen whether one of the
    // systems was in view at least once.
    int most = 0;
    bool onScreen = false;
    // The loop ends with the lose screen; the frame count only makes the test fail after 60 frames
    // instead of stepping on without end.
    for (int frame = 0; ui->currState != UISTATE::LOSE; ++frame) {
        ASSERT_LT(frame, 60) << "the lose screen never came";
        Step();
        int live = 0;
        for (zv::ParticleSystem* p : explosion()) {
            live += p->particleCount();
            glm::vec3 v = zv::Camera::main()->WorldToViewportPoint(p->transform().position());
            // A viewport point is in view when x and y lie between 0 and 1 and z is above 0, which
            // means in front of the camera.
            onScreen = onScreen || (v.z > 0.0f && v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f);
        }
        most = std::max(most, live);
    }
    EXPECT_GT(most, 20) << "the explosion plays while the lose screen waits";
    EXPECT_TRUE(onScreen) << "where the player sees it";
    // Counted once more in the frame the lose screen came. The peak had to exceed 20, and now no
    // particle may be left.
    int left = 0;
    for (zv::ParticleSystem* p : explosion())
        left += p->particleCount();
    EXPECT_EQ(left, 0) << "the lose screen comes in over an explosion that has not played out";
}

TEST_F(RewardsTest, ExtraTimeContinuesTheSameStageWithFifteenSecondsAndNoFade) {
    services->videoReady = true;
    ui->userData.level = 3;
    ASSERT_TRUE(LoadLevel(3));
    ui->SetUIState(UISTATE::GAMEPLAY);
    // Kept to tell a continued stage from a reloaded one, which would have an environment of its
    // own.
    zv::GameObject* stage = Environment();
    ui->isLose = true;
    ui->LoseGame(false);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::LOSE; }, 60));
    StepSeconds(0.5);  // the screen's entry animation
    ASSERT_TRUE(TapButton(ui->uiLose->extraTime.Get()));
    ASSERT_TRUE(services->Earn());
    bool faded = false;
    ASSERT_TRUE(StepUntil(
        [&] {
            // Asked at each step and remembered, because a fade that began and ended on the way
            // would not show in a check at the end.
            faded = faded || ui->isFading();
            return ui->currState == UISTATE::GAMEPLAY;
        },
        60));
    EXPECT_FALSE(faded);
    EXPECT_EQ(Environment(), stage) << "the same stage continues";
    // No step lies between the return to play and this check, so the clock still stands at its
    // full 15 seconds.
    EXPECT_FLOAT_EQ(ui->timer, 15.0f);
    EXPECT_FALSE(ui->uiLose->isExtraTime);
    EXPECT_EQ(EventValue("Design", "SuccessRevived"), 3);
    // A second time-out in the same attempt offers only the plain retry.
    ui->isLose = true;
    ui->LoseGame(false);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::LOSE; }, 60));
    // The video is still set as ready, so it is the used-up extra time and not a missing video
    // that hides the offer.
    EXPECT_FALSE(Shown(ui->uiLose->extraTime));
    EXPECT_TRUE(Shown(ui->uiLose->retryAfterAds));
}

TEST_F(RewardsTest, ExtraTimeAfterEveryCharacterArrivedEndsInAWin) {
    services->videoReady = true;
    ui->userData.level = 3;
    ASSERT_TRUE(LoadLevel(3));
    ui->SetUIState(UISTATE::GAMEPLAY);
    // Puts the counter at its full number by hand: all characters count as home while the clock
    // ends the attempt.
    ui->kibboWinCounter = ui->kibboLength;
    ui->isLose = true;
    ui->LoseGame(false);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::LOSE; }, 60));
    StepSeconds(0.5);  // the screen's entry animation
    ASSERT_TRUE(TapButton(ui->uiLose->extraTime.Get()));
    ASSERT_TRUE(services->Earn());
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::GAMEPLAY; }, 60));
    // The win is noticed as play resumes, without a further arrival to set it off.
    EXPECT_TRUE(ui->isWin);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::WIN; }, 90));
    // The level moves from 3 to 4, so the attempt counts as won in spite of the loss before it.
    EXPECT_EQ(ui->Level(), 4);
}

TEST_F(RewardsTest, TheBombFreeRetryReloadsTheLevelWithoutItsBombs) {
    for (bool video : {true, false}) {
        SCOPED_TRACE(video);
        services->videoReady = video;
        ui->userData.level = 3;
        ASSERT_TRUE(LoadLevel(3));
        ui->SetUIState(UISTATE::GAMEPLAY);
        // Without a bomb in the stage, finding none active after the retry would prove nothing.
        ASSERT_FALSE(gm->bombs.empty());
        ui->isLose = true;
        ui->LoseGame(true);
        ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::LOSE; }, 60));
        StepSeconds(0.5);  // the screen's entry animation
        // With a video the bomb-free offer is taken. Without one the plain retry is the way on,
        // and the bombs come back with the level.
        if (video) {
            ASSERT_TRUE(TapButton(ui->uiLose->noBomb.Get()));
            ASSERT_TRUE(services->Earn());
        } else {
            ASSERT_TRUE(TapButton(ui->uiLose->retryAfterAds.Get()));
        }
        WaitForNextAttempt();
        // Counts bombs whose object is active in the scene, so a bomb that is still listed but
        // switched off counts as gone.
        int active = 0;
        for (auto& b : gm->bombs)
            active += b && b->gameObject().activeInHierarchy() ? 1 : 0;
        EXPECT_EQ(active, video ? 0 : static_cast<int>(gm->bombs.size()));
        EXPECT_EQ(ui->Level(), 3);
    }
}

// --- Skin shop ---------------------------------------------------------------

class ShopTest : public RewardsTest {
protected:
    // The logging storage goes in after the base set-up, so saves made while the scene is built do
    // not reach it. SetStorage takes ownership; the plain pointer is kept for reading the log.
    void SetUp() override {
        RewardsTest::SetUp();
        auto log = std::make_unique<SaveLog>();
        saves = log.get();
        zv::PlayerPrefs::SetStorage(std::move(log));
    }
    // Takes the logging storage out before the base class cleans up. The pointer in saves is not
    // to be used after this.
    void TearDown() override {
        zv::PlayerPrefs::SetStorage(nullptr);
        RewardsTest::TearDown();
    }
    // Enters the shop by setting the state, with no button tapped, and gives the screen half a
    // second to come in.
    void OpenShop() {
        ui->SetUIState(UISTATE::SHOP);
        StepSeconds(0.5);
    }
    // Searches the shop's own list, which also holds the cells of pages that are not showing. An
    // id without a cell gives null.
    game::UISkinButton* Cell(const std::string& id) {
        for (auto& c : ui->uiShop->uiSkinButton) {
            if (c && c->id == id)
                return c.Get();
        }
        return nullptr;
    }
    // Turns the pages with the arrows until the cell shows, then taps it.
    void TapCell(const std::string& id) {
        game::UISkinButton* cell = Cell(id);
        ASSERT_NE(cell, nullptr) << id;
        // At most ten page turns, so a cell that no page shows ends in a failed tap and not in an
        // endless loop.
        for (int i = 0; i < 10 && !cell->gameObject().activeInHierarchy(); ++i)
            ASSERT_TRUE(TapButton(ui->uiShop->pageNext.Get()));
        ASSERT_TRUE(TapButton(cell->buttonSkin.Get()));
    }
    SaveLog* saves = nullptr;
};

TEST_F(ShopTest, AFreshPlayerOwnsAndWearsTheFirstSkinAndEveryOtherCellIsLocked) {
    OpenShop();
    game::UIShop& shop = *ui->uiShop;
    ASSERT_EQ(shop.uiSkinButton.size(), 61u);
    EXPECT_EQ(shop.currSelectedButton.Get(), Cell("SK001"));
    for (auto& c : shop.uiSkinButton) {
        // One comparison covers both sides: SK001 must be open and each other cell locked.
        EXPECT_EQ(c->locked, c->id != "SK001") << c->id;
        EXPECT_EQ(c->price, game::ResourceManager::Instance()->FindSkin(c->id)->Price());
    }
    EXPECT_TRUE(Shown(Cell("SK001")->equippedSkin));
    EXPECT_FALSE(Shown(Cell("SK001")->lockedSkin));
    EXPECT_TRUE(Shown(Cell("SK002")->lockedSkin));
    EXPECT_TRUE(Shown(shop.equip));
    EXPECT_FALSE(Shown(shop.unlock));
    // On opening, the preview already shows the worn skin, before a cell has been tapped.
    EXPECT_EQ(shop.preview->sprite, Cell("SK001")->icon);
}

TEST_F(ShopTest, BuyingAtExactlyThePriceLeavesNothingAndSavesTwiceInOrder) {
    // Read from the game's own data, so the test holds for whatever price the skin has.
    const int price = game::ResourceManager::Instance()->FindSkin("SK014")->Price();
    ui->SetCoins(price);
    OpenShop();
    TapCell("SK014");
    game::UIShop& shop = *ui->uiShop;
    EXPECT_TRUE(Shown(shop.unlock));
    EXPECT_EQ(Text(shop.text_UnlockCoins), std::to_string(price));
    // Cleared after the shop has opened and the cell is picked, so the two saves counted below
    // come from the purchase alone.
    saves->saves.clear();
    ASSERT_TRUE(TapButton(shop.unlock.Get()));
    EXPECT_EQ(ui->Coins(), 0);
    ASSERT_EQ(saves->saves.size(), 2u);
    // The first save has the coins taken but still the old collection with SK001 worn. The second
    // adds SK014 and wears it. Swapping the two steps would change what the first record holds.
    EXPECT_EQ(saves->saves[0]["coin"], 0);
    EXPECT_EQ(saves->saves[0]["collectedSkin"], nlohmann::json::array({"SK001"}));
    EXPECT_EQ(saves->saves[0]["equippedSkin"], "SK001");
    EXPECT_EQ(saves->saves[1]["collectedSkin"], nlohmann::json::array({"SK001", "SK014"}));
    EXPECT_EQ(saves->saves[1]["equippedSkin"], "SK014");
    game::UISkinButton* cell = Cell("SK014");
    EXPECT_EQ(shop.currSelectedButton.Get(), cell);
    EXPECT_FALSE(cell->locked);
    EXPECT_TRUE(Shown(cell->equippedSkin));
    EXPECT_FALSE(Shown(cell->lockedSkin));
    EXPECT_TRUE(Shown(cell->borderSkin));
    EXPECT_TRUE(Shown(shop.equip));
    EXPECT_FALSE(Shown(shop.unlock));
    // The mark moves with the skin: the cell worn before has to lose it, or two cells would look
    // equipped.
    EXPECT_FALSE(Shown(Cell("SK001")->equippedSkin));
}

TEST_F(ShopTest, ABalanceBelowThePriceBuysNothing) {
    const int price = game::ResourceManager::Instance()->FindSkin("SK003")->Price();
    // One coin short is the closest balance that must be refused; the test above buys at exactly
    // the price.
    ui->SetCoins(price - 1);
    OpenShop();
    TapCell("SK003");
    saves->saves.clear();
    ASSERT_TRUE(TapButton(ui->uiShop->unlock.Get()));
    EXPECT_EQ(ui->Coins(), price - 1);
    // A refused purchase writes no record at all, not even one with unchanged values.
    EXPECT_TRUE(saves->saves.empty());
    EXPECT_TRUE(Cell("SK003")->locked);
    EXPECT_EQ(ui->EquippedSkin(), "SK001");
}

TEST_F(ShopTest, LeavingAfterAPurchaseDressesTheStagesCharactersInTheNewSkin) {
    // A stage is loaded first, so there are characters to dress when the shop closes.
    ASSERT_TRUE(LoadLevel(2));
    ui->SetUIState(UISTATE::MAINMENU);
    ui->SetCoins(5000);
    OpenShop();
    TapCell("SK030");
    ASSERT_TRUE(TapButton(ui->uiShop->unlock.Get()));
    ASSERT_TRUE(TapButton(ui->uiShop->back.Get()));
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::MAINMENU; }, 60));
    Step(2);
    ASSERT_FALSE(gm->kibbos.empty());
    for (auto& k : gm->kibbos)
        EXPECT_EQ(k->skin()->name, "SK030");
}

TEST_F(ShopTest, AWornSkinWithoutACellSelectsTheFirstCell) {
    OpenShop();
    // Leaves the shop and opens it again, so that it comes up with the changed record. SK099 is
    // written in between and has no cell.
    ui->SetUIState(UISTATE::MAINMENU);
    ui->userData.equippedSkin = "SK099";
    OpenShop();
    game::UIShop& shop = *ui->uiShop;
    EXPECT_EQ(shop.currSelectedButton.Get(), Cell("SK001"));
    EXPECT_TRUE(Shown(Cell("SK001")->borderSkin));
    EXPECT_TRUE(Shown(shop.equip));
    // Equipping the selected first cell also replaces the id without a cell in the record.
    ASSERT_TRUE(TapButton(shop.equip.Get()));
    EXPECT_EQ(ui->EquippedSkin(), "SK001");
}

TEST_F(ShopTest, ASkinPutOnByTheThemeRotationIsSelectedAndOfferedForSale) {
    // With the counter at 5, SetTheme puts on SK002. The assertion makes sure of that before the
    // shop opens, since the rest depends on it.
    ui->SetSkinCounter(5);
    game::ResourceManager::Instance()->SetTheme();
    ASSERT_EQ(ui->EquippedSkin(), "SK002");
    OpenShop();
    game::UIShop& shop = *ui->uiShop;
    game::UISkinButton* cell = Cell("SK002");
    EXPECT_EQ(shop.currSelectedButton.Get(), cell);
    EXPECT_TRUE(Shown(cell->equippedSkin));
    EXPECT_FALSE(Shown(cell->lockedSkin));
    // Worn but not bought: the cell carries the equipped mark while the button below still offers
    // the purchase.
    EXPECT_TRUE(Shown(shop.unlock));
    EXPECT_FALSE(Shown(shop.equip));
}

// --- Ten levels in a row -------------------------------------------------------
//
// The program's own wiring: the screens' services go to the advert manager
// and the services controller, over the recording advert SDK, whose events
// the test delivers as the SDK would: a video loaded or not, then watched
// to the end or closed early.

enum class Video { NONE, WATCHED, CLOSED_EARLY };

class TenLevelsTest : public PlayTest {
protected:
    // The recording SDK goes in before the scene and the services are built, so they find it there
    // from the start.
    void SetUp() override {
        auto sdk = std::make_unique<zv::RecordingAdsSdk>();
        ads = sdk.get();
        zv::AdsSdk::Set(std::move(sdk));
        PlayTest::SetUp();
        // The program's services, which answer the screens' requests from now on.
        game::BuildServices(scene());
        Step(2);
        ASSERT_TRUE(gm->adsManager) << "the services controller hands the advert manager over";
    }
    // Takes things down in reverse order: the screens' services, then the scene, and the SDK last,
    // as the others may still call on it.
    void TearDown() override {
        game::ScreenServices::Install(nullptr);
        PlayTest::TearDown();
        zv::AdsSdk::Set(nullptr);
    }

    // The SDK reports the latest requested video as loaded.
    void LoadVideo() {
        // Delivers the event for the latest rewarded request; the step after it gives the game a
        // frame to take the video in before a screen offers it.
        zv::AdsSdk::Deliver(ads->LastLoaded(zv::AdFormat::REWARDED), zv::AdEventType::LOADED);
        Step();
    }
    // The player watches the shown video to its end, or closes it early.
    void EndVideo(bool watched) {
        // Goes through the recorded calls from the newest back to the latest rewarded show. 0
        // means none found yet, which also keeps the loop going.
        uint64_t shown = 0;
        for (auto it = ads->calls.rbegin(); it != ads->calls.rend() && !shown; ++it)
            if (it->what == "show" && it->format == zv::AdFormat::REWARDED)
                shown = it->advert;
        ASSERT_NE(shown, 0u) << "no video was shown";
        // The events follow the course of a video: it opens, the reward comes if it was watched,
        // then it closes. The reward has to come before the close, because a close without one
        // counts as closed early.
        zv::AdsSdk::Deliver(shown, zv::AdEventType::OPENING);
        if (watched)
            zv::AdsSdk::Deliver(shown, zv::AdEventType::EARNED_REWARD);
        zv::AdsSdk::Deliver(shown, zv::AdEventType::CLOSED);
        Step(2);
    }

    // Plays the record's level with its stored touches until the win screen
    // (or the reward screen) is up; returns the coins picked up on the way.
    int PlayToWin() {
        const int level = ui->Level();
        // EXPECT and not ASSERT, because an ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE(LoadLevel(level));
        PlayStoredSolution(level);
        int picked = ui->tempCoins;
        for (int i = 0; i < 900 && ui->currState != UISTATE::WIN; ++i) {
            // Read before each step, so what is returned is the amount from just before the win
            // screen came, whatever that screen does to the counter.
            picked = ui->tempCoins;
            Step();
        }
        EXPECT_EQ(ui->currState, UISTATE::WIN) << "level " << level << " was not won";
        StepSeconds(0.5);
        return picked;
    }
    void WaitForNextAttempt() {
        ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::GAMEPLAY && !ui->isFading(); }, 300));
        Step(2);
    }

    static bool Shown(const zv::Component* c) { return c && c->gameObject().activeInHierarchy(); }
    template <class T>
    static bool Shown(const zv::Ref<T>& c) {
        return Shown(static_cast<const zv::Component*>(c.Get()));
    }

    zv::RecordingAdsSdk* ads = nullptr;
};

// One entry for each level, in order. With CLOSED_EARLY and bonus the player taps the bonus and
// closes the video, so the plain amount is still expected.
struct LevelPlan {
    Video video;
    bool bonus;      // take the bonus (when a video is up), else the plain claim
    bool loseFirst;  // lose once by the countdown, decline, then win
};

TEST_F(TenLevelsTest, EveryScreenPaysWhatItsTablesSay) {
    const std::vector<LevelPlan> plan = {
        {Video::NONE, false, false},        {Video::WATCHED, true, false},
        {Video::CLOSED_EARLY, true, false}, {Video::WATCHED, true, false},
        {Video::WATCHED, true, false},      {Video::CLOSED_EARLY, true, true},
        {Video::NONE, false, false},        {Video::CLOSED_EARLY, true, false},
        {Video::WATCHED, true, false},      {Video::CLOSED_EARLY, true, false},
    };
    // The sums below start from a fresh record: level 1 and a balance of 50.
    ASSERT_EQ(ui->Level(), 1);
    ASSERT_EQ(ui->Coins(), 50);
    int expected = ui->Coins();
    int wins = ui->GiftCounter();
    // The test's own note of the next offer, kept by the same rule the screens follow and starting
    // with the double claim.
    bool triple = false;
    for (size_t n = 0; n < plan.size(); ++n) {
        const LevelPlan& p = plan[n];
        const int level = ui->Level();
        SCOPED_TRACE("level " + std::to_string(level));
        // Without a delivered video the bonus button has to stay unusable, which the win screen's
        // check below asks for.
        if (p.video != Video::NONE)
            LoadVideo();
        if (p.loseFirst) {
            ASSERT_TRUE(LoadLevel(level));
            // What the countdown does when it reaches zero.
            ui->isLose = true;
            ui->LoseGame(false);
            ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::LOSE; }, 60));
            StepSeconds(0.5);  // the screen's entry animation
            ASSERT_TRUE(Shown(ui->uiLose->extraTime));
            ASSERT_TRUE(TapButton(ui->uiLose->extraTime.Get()));
            EndVideo(false);  // closed early: the plain retry
            WaitForNextAttempt();
            EXPECT_EQ(ui->Level(), level) << "a loss replays the level";
            EXPECT_EQ(ui->Coins(), expected) << "a loss pays nothing";
            // The lose screen has used up the video, so the win screen after the replay needs
            // another one.
            LoadVideo();
        }
        const int t = PlayToWin();
        ++wins;
        // Each fourth win brings the box. With the counter at 0 at the start these are levels 4
        // and 8 of the plan, one with a watched video and one closed early.
        const bool box = wins % 4 == 0;
        int paid = 0;
        if (box) {
            game::UIReward& reward = *ui->uiReward;
            ASSERT_TRUE(Shown(reward.claimAds));
            const bool watched = p.bonus && p.video == Video::WATCHED;
            if (p.bonus && p.video != Video::NONE) {
                ASSERT_TRUE(TapButton(reward.claimAds.Get()));
                EndVideo(watched);
            } else {
                ASSERT_TRUE(TapButton(reward.next.Get()));
            }
            // The advert claim pays t + 100; the plain claim ten shares of t / 10 (or 1).
            paid = watched ? t + 100 : 10 * (t == 0 ? 1 : t / 10);
        } else {
            game::UIWin& win = *ui->uiWin;
            // A win without a coin counts as 10 here, the least a win pays.
            const int earned = t == 0 ? 10 : t;
            zv::Button* bonus = triple ? win.claim3X.Get() : win.claim2X.Get();
            EXPECT_TRUE(Shown(bonus));
            EXPECT_EQ(bonus->interactable, p.video != Video::NONE);
            const bool watched = p.bonus && p.video == Video::WATCHED;
            if (p.bonus && p.video != Video::NONE) {
                ASSERT_TRUE(TapButton(bonus));
                EndVideo(watched);
            } else {
                ASSERT_TRUE(TapButton(win.next.Get()));
            }
            // With 30 picked up, a watched video pays 60, or 90 on a triple offer, and anything
            // else pays 30. The payment is worked out before the offer changes; a level with a box
            // leaves the offer as it was.
            paid = watched ? earned * (triple ? 3 : 2) : earned;
            triple = !watched;
        }
        WaitForNextAttempt();
        StepSeconds(0.5);
        expected += paid;
        EXPECT_EQ(ui->Coins(), expected) << "picked " << t << (box ? " on the box" : "");
        EXPECT_EQ(ui->Level(), level + 1);
        // The counter runs through 1, 2 and 3 and is back at 0 after the box.
        EXPECT_EQ(ui->GiftCounter(), wins % 4);
    }
    EXPECT_EQ(ui->Level(), 11);
    // Loaded afresh from the stored record and not read from the running game, so it shows that
    // the balance after ten payouts was really saved.
    EXPECT_EQ(game::UserData::Load().coin, expected) << "the balance is saved";
}

}  // namespace
}  // namespace zvtest
