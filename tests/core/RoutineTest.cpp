// SPDX-License-Identifier: MIT
// Routines: every kind of wait, time scale 0, child routines, and stopping
// (explicitly, by deactivation, by destruction) with the frame's locals freed.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

namespace {

// Runs small coroutines on a live scene and checks when each one resumes and when its frame is
// freed. The routines and the Owner component append to one global list, events, so a single
// comparison shows routine steps in order against Update and FixedUpdate. A Guard local in each
// routine keeps liveGuards equal to the number of bodies begun and not yet destroyed. Tests start
// routines through owner, advance frames, then read or empty the list. The fixture resets these
// globals before each test and checks the guard count after teardown.
std::vector<std::string> events;
// Fixed steps come and go with the frame rate; only tests about them record them.
bool recordFixed = false;

// Counts live routine frames through a local that every routine below keeps.
int liveGuards = 0;
struct Guard {
    Guard() { ++liveGuards; }
    ~Guard() { --liveGuards; }
    // A copy would run the destructor's decrement without a matching increment, so copying is
    // ruled out to keep the count true.
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

class Owner : public zv::Component {
public:
    int updates = 0;
    void Update() override {
        ++updates;
        events.push_back("Update");
    }
    void FixedUpdate() override {
        if (recordFixed)
            events.push_back("FixedUpdate");
    }
};

class FakeRequest : public zv::AsyncRequest {
public:
    bool done = false;
    bool IsDone() const override { return done; }
};

// Logs name0, name1 and so on, one per frame, then the end line on the resume after the last wait.
// With 2 frames it needs two resumes after its start; with 0 it finishes without suspending at
// all.
zv::Routine Steps(std::string name, int frames) {
    Guard guard;
    for (int i = 0; i < frames; ++i) {
        events.push_back(name + std::to_string(i));
        co_await zv::NextFrame{};
    }
    events.push_back(name + " end");
}

zv::Routine FixedSteps(int steps) {
    Guard guard;
    for (int i = 0; i < steps; ++i) {
        co_await zv::WaitForFixedUpdate{};
        // The logged number is the engine's running step count, not the loop index, so it also
        // shows which fixed step woke the routine.
        events.push_back("fixed " + std::to_string(zv::Time::fixedStepCount));
    }
}

zv::Routine GameSeconds(float seconds) {
    Guard guard;
    co_await zv::WaitForSeconds{seconds};
    events.push_back("game done");
}

zv::Routine RealSeconds(float seconds) {
    Guard guard;
    co_await zv::WaitForSecondsRealtime{seconds};
    events.push_back("real done");
}

zv::Routine Request(std::shared_ptr<FakeRequest> request) {
    Guard guard;
    co_await zv::WaitUntilDone{request};
    events.push_back("request done");
}

zv::Routine Until(std::shared_ptr<int> counter) {
    Guard guard;
    // Named first: see Routine.h on lambdas that own captures.
    auto reached = [counter] { return *counter >= 3; };
    co_await zv::WaitUntil{reached};
    events.push_back("until done");
}

zv::Routine Parent() {
    Guard guard;
    events.push_back("parent begins");
    co_await Steps("child", 2);
    events.push_back("parent resumes");
    co_await Steps("second", 0);
    events.push_back("parent end");
}

zv::Routine Forever() {
    Guard guard;
    while (true)
        co_await zv::NextFrame{};
}

// Keeps two frames alive, its own and the child's, so it counts as 2 in liveGuards.
zv::Routine NestedForever() {
    Guard guard;
    co_await Forever();
}

class RoutineTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The engine's loop is tested at 60 frames a second, whatever rate
        // the game's settings pick.
        zv::Time::targetFrameRate = 60;
        events.clear();
        liveGuards = 0;
        recordFixed = false;
        owner = scene().CreateGameObject("owner")->AddComponent<Owner>();
    }
    void TearDown() override {
        // The scene has to be gone before the count is read: SceneTeardownFreesSuspendedRoutines
        // ends with three live guards on purpose and relies on this check.
        EngineTest::TearDown();
        EXPECT_EQ(liveGuards, 0) << "a routine frame outlived the scene";
    }
    // Returns the events so far and leaves the list empty, so the next comparison covers just the
    // steps after this call.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    Owner* owner = nullptr;
};

using Events = std::vector<std::string>;

TEST_F(RoutineTest, FirstStepRunsInsideStartRoutineThenOneStepPerFrameAfterUpdate) {
    zv::RoutineHandle handle = owner->StartRoutine(Steps("s", 2));
    EXPECT_TRUE(handle);
    EXPECT_EQ(Take(), (Events{"s0"}));
    Step();
    EXPECT_EQ(Take(), (Events{"Update", "s1"}));
    Step();
    EXPECT_EQ(Take(), (Events{"Update", "s end"}));
    EXPECT_FALSE(scene().routines().IsRunning(handle.id));
    EXPECT_EQ(liveGuards, 0);
}

TEST_F(RoutineTest, PhysicsStepWaitResumesAfterTheNextFixedStep) {
    recordFixed = true;
    owner->StartRoutine(FixedSteps(2));
    Step();  // 1/60 s: no fixed step yet
    EXPECT_EQ(Take(), (Events{"Update"}));
    Step();
    EXPECT_EQ(Take(), (Events{"FixedUpdate", "fixed 1", "Update"}));
    // This longer frame holds two fixed steps. The routine wakes after the first, logs and ends,
    // so the second FixedUpdate has no routine line behind it.
    engine->Frame(0.04);
    EXPECT_EQ(Take(), (Events{"FixedUpdate", "fixed 2", "FixedUpdate", "Update"}));
    EXPECT_EQ(liveGuards, 0);
}

TEST_F(RoutineTest, GameSecondsFollowTheTimeScale) {
    owner->StartRoutine(GameSeconds(0.5f));
    // At 60 frames a second 0.5 s is 30 frames: after 29 only 0.483 s have passed, and the next
    // one completes the wait.
    Step(29);
    EXPECT_EQ(std::count(events.begin(), events.end(), "game done"), 0);
    Step();
    EXPECT_EQ(events.back(), "game done");

    Take();
    owner->StartRoutine(GameSeconds(0.5f));
    zv::Time::timeScale = 0.5f;
    // At half speed each frame adds 1/120 s of game time, so the same wait takes 60 frames.
    Step(59);
    EXPECT_EQ(std::count(events.begin(), events.end(), "game done"), 0);
    Step();
    EXPECT_EQ(events.back(), "game done");
}

TEST_F(RoutineTest, TimeScaleZeroStopsGameTimeAndPhysicsWaitsButNotRealTime) {
    recordFixed = true;
    owner->StartRoutine(GameSeconds(0.1f));
    owner->StartRoutine(FixedSteps(1));
    owner->StartRoutine(RealSeconds(0.1f));
    zv::Time::timeScale = 0.0f;
    StepSeconds(1.0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "real done"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "game done"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "FixedUpdate"), 0);
    // The real-time routine has ended; the game-time and fixed-step ones are still suspended.
    EXPECT_EQ(liveGuards, 2);

    zv::Time::timeScale = 1.0f;
    // 0.2 s at normal speed covers the whole 0.1 s game wait and at least one fixed step. That
    // step is number 1, since none ran at scale 0.
    StepSeconds(0.2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "game done"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "fixed 1"), 1);
    EXPECT_EQ(liveGuards, 0);
}

TEST_F(RoutineTest, RequestWaitResumesInTheFrameTheRequestIsDone) {
    auto request = std::make_shared<FakeRequest>();
    owner->StartRoutine(Request(request));
    Step(3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "request done"), 0);
    request->done = true;
    Step();
    EXPECT_EQ(events.back(), "request done");

    // Already done: no suspension at all.
    Take();
    owner->StartRoutine(Request(request));
    EXPECT_EQ(Take(), (Events{"request done"}));
}

TEST_F(RoutineTest, PredicateWaitIsCheckedEveryFrame) {
    auto counter = std::make_shared<int>(0);
    owner->StartRoutine(Until(counter));
    for (int i = 0; i < 2; ++i) {
        ++*counter;
        Step();
    }
    EXPECT_EQ(std::count(events.begin(), events.end(), "until done"), 0);
    ++*counter;
    Step();
    EXPECT_EQ(events.back(), "until done");
}

TEST_F(RoutineTest, ChildRoutineRunsToItsEndBeforeTheParentResumes) {
    owner->StartRoutine(Parent());
    EXPECT_EQ(Take(), (Events{"parent begins", "child0"}));
    Step();
    EXPECT_EQ(Take(), (Events{"Update", "child1"}));
    Step();
    // The child ends and the parent goes on in the same step; a child that
    // never waits does not cost a frame.
    EXPECT_EQ(Take(), (Events{"Update", "child end", "parent resumes", "second end", "parent end"}));
    EXPECT_EQ(liveGuards, 0);
}

TEST_F(RoutineTest, StopRoutineMidWaitFreesTheFrameAndItsChild) {
    zv::RoutineHandle handle = owner->StartRoutine(NestedForever());
    zv::RoutineHandle other = owner->StartRoutine(Forever());
    Step(2);
    // Two guards from NestedForever and its child, one from other.
    EXPECT_EQ(liveGuards, 3);
    owner->StopRoutine(handle);
    EXPECT_EQ(liveGuards, 1);
    EXPECT_FALSE(scene().routines().IsRunning(handle.id));
    EXPECT_TRUE(scene().routines().IsRunning(other.id));
    owner->StopRoutine(handle);
    owner->StopAllRoutines();
    EXPECT_EQ(liveGuards, 0);
    EXPECT_EQ(scene().routines().count(), 0u);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesAndReactivationDoesNotRestartThem) {
    owner->StartRoutine(Steps("s", 100));
    Step(2);
    owner->gameObject().SetActive(false);
    EXPECT_EQ(liveGuards, 0);
    owner->gameObject().SetActive(true);
    Take();
    Step(2);
    EXPECT_EQ(Take(), (Events{"Update", "Update"}));
}

TEST_F(RoutineTest, ParentDeactivationStopsAChildObjectsRoutines) {
    auto* child = scene().CreateGameObject("child", &owner->transform())->AddComponent<Owner>();
    child->StartRoutine(Forever());
    owner->gameObject().SetActive(false);
    EXPECT_EQ(liveGuards, 0);
}

TEST_F(RoutineTest, DestructionStopsRoutinesAtTheEndOfTheFrame) {
    owner->StartRoutine(Steps("s", 100));
    Take();
    scene().Destroy(&owner->gameObject());
    // Destroy only marks the object, so the routine's frame stays alive until the next Step
    // reaches the end of the frame.
    EXPECT_EQ(liveGuards, 1);
    Step();
    EXPECT_EQ(liveGuards, 0);
    EXPECT_EQ(scene().routines().count(), 0u);
}

TEST_F(RoutineTest, InactiveOwnerCannotStartARoutine) {
    owner->gameObject().SetActive(false);
    zv::RoutineHandle handle = owner->StartRoutine(Steps("s", 1));
    EXPECT_FALSE(handle);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(liveGuards, 0);
    EXPECT_EQ(log->Errors(),
              std::vector<std::string>{"StartRoutine refused: a component on \"owner\" is on an "
                                       "inactive object; the routine does not run"});
}

// The routine needs its own handle, which exists only once StartRoutine has returned. The first
// wait gives the caller the chance to store it in the shared pointer before StopRoutine reads it.
zv::Routine StopsItself(Owner* self, std::shared_ptr<zv::RoutineHandle> handle) {
    Guard guard;
    co_await zv::NextFrame{};
    // Stopping from inside does not cut the body short: the code after the call runs up to the
    // next co_await, where the routine ends, so "never" is not reached.
    self->StopRoutine(*handle);
    events.push_back("after stop");
    co_await zv::NextFrame{};
    events.push_back("never");
}

TEST_F(RoutineTest, RoutineStoppingItselfEndsAtItsNextWait) {
    auto handle = std::make_shared<zv::RoutineHandle>();
    *handle = owner->StartRoutine(StopsItself(owner, handle));
    Step(3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "after stop"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "never"), 0);
    EXPECT_EQ(liveGuards, 0);
}

zv::Routine StartsAnother(Owner* self) {
    Guard guard;
    co_await zv::NextFrame{};
    self->StartRoutine(Steps("inner", 1));
    // The inner routine is stopped while suspended after inner0, so its end line is not logged;
    // this routine itself runs on to its next wait.
    self->StopAllRoutines();
    events.push_back("outer goes on");
    co_await zv::NextFrame{};
    events.push_back("never");
}

TEST_F(RoutineTest, StoppingEverythingFromInsideARoutineIsSafe) {
    owner->StartRoutine(StartsAnother(owner));
    Step(3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "inner0"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "inner end"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "never"), 0);
    EXPECT_EQ(liveGuards, 0);
}

TEST_F(RoutineTest, PredicateThatStartsAndStopsRoutinesIsSafe) {
    auto flip = std::make_shared<int>(0);
    for (int i = 0; i < 4; ++i)
        owner->StartRoutine(Forever());
    Owner* self = owner;
    // The lambda captures nothing and takes its data as parameters, because coroutine parameters
    // are copied into the frame while captures would die with this temporary lambda object.
    owner->StartRoutine([](Owner* o, std::shared_ptr<int> n) -> zv::Routine {
        Guard guard;
        // Side effects in a predicate reshuffle the scheduler's list mid-scan.
        auto meddle = [o, n] {
            // The second call stops every routine of the owner, including the one whose predicate
            // is running, then starts a new one. Testing for exactly 2 keeps this to a single
            // time.
            if (++*n == 2) {
                o->StopAllRoutines();
                o->StartRoutine(Steps("late", 1));
            }
            return false;
        };
        co_await zv::WaitUntil{meddle};
    }(self, flip));
    Step(4);
    EXPECT_EQ(std::count(events.begin(), events.end(), "late0"), 1);
}

TEST_F(RoutineTest, SceneTeardownFreesSuspendedRoutines) {
    owner->StartRoutine(NestedForever());
    owner->StartRoutine(GameSeconds(100.0f));
    Step();
    EXPECT_EQ(liveGuards, 3);
}

}  // namespace
