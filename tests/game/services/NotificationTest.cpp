// SPDX-License-Identifier: MIT
// The daily reminder with a test clock: what is scheduled, shown and
// withdrawn as the game goes to the background and comes back.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/platform/Notifications.h"
#include "game/services/LocalNotificationManager.h"
#include "tests/game/services/ServicesFixture.h"

namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Runs the reminder manager against a notification service whose clock the tests move with
// Advance, so a wait of 24 hours takes no real time. Make starts the manager, which draws one
// title and text for the run; Pause schedules that pair and Resume withdraws it. The tests then
// read the service's scheduled, shown and history lists through notes. The last two tests leave
// the manager out and use the desktop service directly, which keeps its state in a file.
class NotificationTest : public zvtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        auto clocked = std::make_unique<zv::ClockedLocalNotifications>();
        // Taken before the move, which hands the object over. The pointer is good only until
        // another service is set, as TearDown does.
        notes = clocked.get();
        zv::LocalNotifications::Set(std::move(clocked));
    }
    void TearDown() override {
        // The reverse of SetUp: the clocked service is still in place while the base class takes
        // down the rest.
        ServicesTest::TearDown();
        zv::LocalNotifications::Set(nullptr);
    }
    // The manager, started; `messages` replaces the authored list.
    game::LocalNotificationManager* Make(std::shared_ptr<game::PushNotificationMessages> messages = nullptr) {
        zv::GameObject* object = scene().CreateGameObject("Reminders");
        // Inactive until messages is set, because the manager picks its pair when it starts. With
        // null it loads the authored list itself, which the first test relies on.
        object->SetActive(false);
        auto* manager = object->AddComponent<game::LocalNotificationManager>();
        manager->messages = messages;
        object->SetActive(true);
        Step();
        return manager;
    }
    // Titles and texts belong together by index. The lists may differ in length, and
    // MessageListTest uses that to get a title without a text.
    static std::shared_ptr<game::PushNotificationMessages> Messages(std::vector<std::string> t,
                                                                    std::vector<std::string> b) {
        auto m = std::make_shared<game::PushNotificationMessages>();
        m->pushNotificationProperty.t = std::move(t);
        m->pushNotificationProperty.b = std::move(b);
        return m;
    }
    void Pause() { engine->SendApplicationPause(true); }
    void Resume() { engine->SendApplicationPause(false); }

    zv::ClockedLocalNotifications* notes = nullptr;
};

TEST_F(NotificationTest, StartWithdrawsEverythingAndDrawsAPairFromTheAuthoredList) {
    game::LocalNotificationManager* manager = Make();
    EXPECT_EQ(notes->cancelCalls, 1);
    EXPECT_EQ(notes->removeCalls, 1);
    ASSERT_TRUE(manager->messages);
    const auto& t = manager->messages->pushNotificationProperty.Title();
    const auto& b = manager->messages->pushNotificationProperty.Body();
    ASSERT_FALSE(t.empty());
    ASSERT_EQ(t.size(), b.size()) << "every authored title has its text";
    // Finds the first equal title, so the text check below holds for a repeated title only if its
    // text is repeated too.
    auto at = std::find(t.begin(), t.end(), manager->title);
    ASSERT_NE(at, t.end());
    EXPECT_EQ(manager->body, b[static_cast<size_t>(at - t.begin())]);
    // A pair with an empty title or text is never scheduled, as MessageListTest shows, so one
    // blank entry in the authored list would cost some runs their reminder.
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_FALSE(t[i].empty());
        EXPECT_FALSE(b[i].empty());
    }
}

TEST_F(NotificationTest, PauseThenResumeWithinAMinuteLeavesNothing) {
    Make();
    Pause();
    EXPECT_EQ(notes->scheduled().size(), 1u);
    notes->Advance(seconds(40));
    Resume();
    EXPECT_TRUE(notes->scheduled().empty());
    // Far beyond the 24 hours at which the reminder would have been due, so an empty list means it
    // was withdrawn, not that it is still waiting.
    notes->Advance(hours(72));
    EXPECT_TRUE(notes->shown().empty());
    EXPECT_TRUE(log->Contains("cancel All Notifications"));
}

TEST_F(NotificationTest, AwayForMoreThanADayShowsTheRunsReminderAfter24Hours) {
    game::LocalNotificationManager* manager = Make();
    zv::NotificationTime pausedAt = notes->Now();
    Pause();
    EXPECT_TRUE(log->Contains("setOneDay Notification"));
    // Stops one second short, so this step and the next pin the moment exactly: nothing at
    // 23:59:59, shown at 24:00:00.
    notes->Advance(hours(24) - seconds(1));
    EXPECT_TRUE(notes->shown().empty());
    notes->Advance(seconds(1));
    ASSERT_EQ(notes->shown().size(), 1u);
    const zv::Notification shown = notes->shown()[0];
    EXPECT_EQ(shown.title, manager->title);
    EXPECT_EQ(shown.text, manager->body);
    EXPECT_EQ(shown.channelId, "com.zv.quarvel.sdk.ANDROID");
    EXPECT_EQ(shown.fireTime - pausedAt, hours(24));
    ASSERT_EQ(notes->channels().size(), 1u);
    const zv::NotificationChannel channel = notes->channels()[0];
    EXPECT_EQ(channel.id, "com.zv.quarvel.sdk.ANDROID");
    EXPECT_EQ(channel.name, "Quarvel Channel");
    EXPECT_EQ(channel.description, "This channel for Quarvel Games");
    EXPECT_EQ(channel.importance, 4);
    // Coming back removes it from the tray.
    Resume();
    EXPECT_TRUE(notes->shown().empty());
}

// Pauses three times with no resume between, so each pause itself must remove the reminder before
// it. The pauses fall at 0, 2 and 4 hours and move the due time to 24, 26 and 28 hours.
TEST_F(NotificationTest, EveryPauseReplacesTheLastWithTheSamePair) {
    game::LocalNotificationManager* manager = Make();
    for (int pause = 0; pause < 3; ++pause) {
        Pause();
        ASSERT_EQ(notes->scheduled().size(), 1u);
        EXPECT_EQ(notes->scheduled()[0].fireTime, notes->Now() + hours(24));
        notes->Advance(hours(2));
    }
    // The history keeps the replaced notifications as well, which makes it possible to see that
    // all three carried the same pair.
    ASSERT_EQ(notes->history.size(), 3u);
    for (const zv::Notification& n : notes->history) {
        EXPECT_EQ(n.title, manager->title);
        EXPECT_EQ(n.text, manager->body);
    }
}

// Which index the draw gives decides whether the run has reminders at all.
struct ListCase {
    const char* name;
    std::vector<std::string> titles;
    std::vector<std::string> texts;
    int drawn;  // -1: whatever is drawn
    bool scheduled;
};

class MessageListTest : public NotificationTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(MessageListTest, SchedulesOnlyWithATitleAndAText) {
    const ListCase& c = GetParam();
    int count = static_cast<int>(c.titles.size());
    if (c.drawn >= 0) {
        // A seed whose first draw is the index of the case.
        uint64_t seed = 1;
        // Ends only if the wanted index can be drawn, so drawn must be below the number of titles.
        // Cases with -1 skip the search, which the one without titles needs.
        for (;; ++seed) {
            zv::Random::Seed(seed);
            if (zv::Random::Range(0, count) == c.drawn)
                break;
        }
        // The test draw above used up the first number, so the seed is set again for the manager.
        // Nothing else may draw before the manager does.
        zv::Random::Seed(seed);
    }
    Make(Messages(c.titles, c.texts));
    // Repeated because the pair is drawn once for the run: a run without a usable pair must stay
    // without reminders, and one with a pair must schedule it after every resume.
    for (int pause = 0; pause < 3; ++pause) {
        Pause();
        EXPECT_EQ(notes->scheduled().size(), c.scheduled ? 1u : 0u);
        Resume();
    }
}

// With titles A and B but only the text a, index 0 gives a complete pair, while index 1 has a
// title and no text, so nothing is scheduled.
INSTANTIATE_TEST_SUITE_P(Lists, MessageListTest,
                         ::testing::Values(ListCase{"TwoTitlesOneTextFirstDrawn", {"A", "B"}, {"a"}, 0, true},
                                           ListCase{
                                               "TwoTitlesOneTextSecondDrawn", {"A", "B"}, {"a"}, 1, false},
                                           ListCase{"EmptyTitle", {""}, {"a"}, -1, false},
                                           ListCase{"EmptyText", {"A"}, {""}, -1, false},
                                           ListCase{"NoMessages", {}, {}, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotificationTest, SetNotificationReplacesThePair) {
    game::LocalNotificationManager* manager = Make();
    manager->SetNotification("Come back", "The magnets are waiting");
    Pause();
    ASSERT_EQ(notes->scheduled().size(), 1u);
    EXPECT_EQ(notes->scheduled()[0].title, "Come back");
    // An index outside the list, too high or negative, gives an empty string.
    EXPECT_EQ(manager->GetitleMessage(99), "");
    EXPECT_EQ(manager->GetBodyMessage(-1), "");
}

// The desktop form keeps its notifications in the data folder and shows one
// that came due at the next start.
TEST_F(NotificationTest, DesktopFormShowsADueReminderAtTheNextStart) {
    {
        // The inner scope destroys this service before the next one is built, so what the next one
        // knows can come only from the file.
        zv::DesktopLocalNotifications first;
        first.RegisterChannel({"channel", "Channel", "", 4});
        first.Schedule({0, "Past", "due already", "channel", first.Now() - minutes(1)});
        first.Schedule({0, "Future", "not yet", "channel", first.Now() + hours(24)});
        // No channel named "missing" was registered, so the notification is refused, and the
        // returned id of 0 says so.
        EXPECT_EQ(first.Schedule({0, "Nowhere", "", "missing", first.Now()}), 0);
    }
    zv::DesktopLocalNotifications next;
    EXPECT_TRUE(log->Contains("Reminder: Past"));
    EXPECT_FALSE(log->Contains("Reminder: Future"));
    ASSERT_EQ(next.shown().size(), 1u);
    ASSERT_EQ(next.scheduled().size(), 1u);
    EXPECT_EQ(next.scheduled()[0].title, "Future");
    next.CancelAllScheduled();
    next.RemoveAllShown();
    // A third start shows that the two clearing calls also reached the file and did not just empty
    // the lists in memory.
    zv::DesktopLocalNotifications after;
    EXPECT_TRUE(after.scheduled().empty());
    EXPECT_TRUE(after.shown().empty());
}

TEST_F(NotificationTest, DesktopFormStartsCleanFromADamagedFile) {
    {
        // The block closes the stream, so the text is on disk before the service reads it. It
        // lacks its closing brace and also has wrong types inside.
        std::ofstream out(zv::DesktopLocalNotifications::FilePath());
        out << "{\"scheduled\": [ {\"id\": \"x\"}, 7 ], \"shown\": \"no\"";
    }
    zv::DesktopLocalNotifications desktop;
    EXPECT_TRUE(desktop.scheduled().empty());
    EXPECT_FALSE(log->Errors().empty());
}

}  // namespace
