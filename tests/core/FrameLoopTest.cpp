// SPDX-License-Identifier: MIT
// The frame loop's order and its clock: fixed steps per frame, the cap on a
// long frame, time scale, and where systems and routines run in a frame.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/FrameStats.h"
#include "engine/app/HeadlessFrontEnd.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

namespace {

// Runs the engine loop for a known number of frames and checks what ran, in what order, and what
// the clock reads afterwards. Small components, a scene system and two routines append a word to
// this shared list when called, so its order is the frame's order, and it has to be cleared before
// the part under test. Other tests read the static counters of zv::Time, feed milliseconds to
// FrameStats or count work in FrameProfile. The last two run the headless front end with a
// FrameStats attached, which joins loop and measurement.
std::vector<std::string> events;

class Recorder : public zv::Component {
public:
    void FixedUpdate() override { events.push_back("FixedUpdate"); }
    void Update() override { events.push_back("Update"); }
};

class RecordingSystem : public zv::SceneSystem {
public:
    void FixedStep() override { events.push_back("FixedStep"); }
    void AfterUpdate() override { events.push_back("AfterUpdate"); }
    void Draw() override { events.push_back("Draw"); }
    void EndOfFrame() override { events.push_back("EndOfFrame"); }
};

class Doomed : public zv::Component {
public:
    void OnDestroy() override { events.push_back("OnDestroy"); }
};

// The endless loop does not block: co_await hands control back to the engine, which resumes the
// routine after a fixed step.
zv::Routine FixedWaiter() {
    while (true) {
        co_await zv::WaitForFixedUpdate{};
        events.push_back("fixed routine");
    }
}

zv::Routine FrameWaiter() {
    while (true) {
        co_await zv::NextFrame{};
        events.push_back("frame routine");
    }
}

class FrameLoopTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The engine's loop is tested at 60 frames a second, whatever rate
        // the game's settings pick.
        zv::Time::targetFrameRate = 60;
        events.clear();
    }
};

TEST_F(FrameLoopTest, PhasesRunInFrameOrder) {
    scene().GetSystem<RecordingSystem>();
    auto* recorder = scene().CreateGameObject("r")->AddComponent<Recorder>();
    recorder->StartRoutine(FixedWaiter());
    recorder->StartRoutine(FrameWaiter());
    scene().CreateGameObject("d")->AddComponent<Doomed>();
    // A first frame lets the components start and the routines reach their waits. It lasts 1/60 s,
    // less than the 0.02 s step, so no fixed step runs and 0.0167 s stays in the accumulator.
    Step();
    events.clear();
    scene().Destroy(scene().Find("d"));
    // The 0.0167 s left over plus 0.02 s makes 0.0367 s, which holds one fixed step, so each entry
    // is expected once. The destroy asked for before the frame is carried out only after Draw.
    engine->Frame(0.02);
    EXPECT_EQ(events,
              (std::vector<std::string>{"FixedUpdate", "FixedStep", "fixed routine", "Update",
                                        "frame routine", "AfterUpdate", "Draw", "OnDestroy", "EndOfFrame"}));
}

TEST_F(FrameLoopTest, SixtyFramesOfASecondMakeFiftyFixedSteps) {
    ASSERT_FLOAT_EQ(zv::Time::fixedDeltaTime, 0.02f);
    ASSERT_EQ(zv::Time::targetFrameRate, 60);
    std::vector<int64_t> perFrame;
    for (int i = 0; i < 60; ++i) {
        int64_t before = zv::Time::fixedStepCount;
        Step();
        perFrame.push_back(zv::Time::fixedStepCount - before);
    }
    EXPECT_EQ(zv::Time::fixedStepCount, 50);
    for (int64_t n : perFrame)
        EXPECT_LE(n, 1);
    // 0.0167 s frames against 0.02 s steps: the first frame has none, the next five one each.
    EXPECT_EQ(perFrame[0], 0);
    // The remainder carries over: 0.0333 s runs a step and leaves 0.0133, then 0.01, 0.0067,
    // 0.0033 and 0 s are left after the frames that follow.
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(perFrame[static_cast<size_t>(i)], 1);
    EXPECT_EQ(zv::Time::frameCount, 60);
    EXPECT_NEAR(zv::Time::time, 1.0, 1e-5);
    EXPECT_NEAR(zv::Time::realtimeSinceStartup, 1.0, 1e-9);
}

TEST_F(FrameLoopTest, LongFrameIsCappedAtAThirdOfASecond) {
    // One second counts as 0.3333 s of game time: 16 steps use 0.32 s and 0.0133 s waits for the
    // next frame. The unscaled and real-time clocks still get the whole second.
    engine->Frame(1.0);
    EXPECT_EQ(zv::Time::fixedStepCount, 16);
    EXPECT_NEAR(zv::Time::deltaTime, 0.3333333f, 1e-6);
    EXPECT_FLOAT_EQ(zv::Time::unscaledDeltaTime, 1.0f);
    EXPECT_NEAR(zv::Time::time, 0.3333333, 1e-6);
    EXPECT_NEAR(zv::Time::realtimeSinceStartup, 1.0, 1e-9);
    EXPECT_NEAR(engine->fixedAccumulator(), 0.0133333, 1e-5);
}

TEST_F(FrameLoopTest, TimeScaleScalesGameTimeAndZeroRunsNoFixedStep) {
    // Sixty frames of 1/60 s at half speed are 0.5 s of game time, and 0.5 / 0.02 gives 25 steps.
    zv::Time::timeScale = 0.5f;
    Step(60);
    EXPECT_NEAR(zv::Time::time, 0.5, 1e-5);
    EXPECT_EQ(zv::Time::fixedStepCount, 25);
    EXPECT_NEAR(zv::Time::deltaTime, 1.0 / 120, 1e-6);
    EXPECT_NEAR(zv::Time::unscaledDeltaTime, 1.0 / 60, 1e-6);

    // At scale 0 the game clock stands still, but Update is still called in each of the 30 frames
    // and real time goes on from 1.0 to 1.5 s.
    zv::Time::timeScale = 0.0f;
    scene().CreateGameObject("r")->AddComponent<Recorder>();
    events.clear();
    Step(30);
    EXPECT_EQ(zv::Time::fixedStepCount, 25);
    EXPECT_NEAR(zv::Time::time, 0.5, 1e-5);
    EXPECT_EQ(zv::Time::deltaTime, 0.0f);
    EXPECT_EQ(std::count(events.begin(), events.end(), "FixedUpdate"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Update"), 30);
    EXPECT_NEAR(zv::Time::realtimeSinceStartup, 1.5, 1e-9);
}

TEST_F(FrameLoopTest, DeltaTimeInsideAFixedStepIsTheStep) {
    struct Probe : zv::Component {
        float seen = -1.0f;
        bool inStep = false;
        void FixedUpdate() override {
            seen = zv::Time::deltaTime;
            inStep = zv::Time::inFixedTimeStep;
        }
    };
    auto* p = scene().CreateGameObject("p")->AddComponent<Probe>();
    // Two fixed steps fit in 0.05 s. Inside them deltaTime reads 0.02, and the frame's own 0.05
    // has to be back once they are done.
    engine->Frame(0.05);
    EXPECT_FLOAT_EQ(p->seen, 0.02f);
    EXPECT_TRUE(p->inStep);
    EXPECT_FALSE(zv::Time::inFixedTimeStep);
    EXPECT_FLOAT_EQ(zv::Time::deltaTime, 0.05f);
}

TEST_F(FrameLoopTest, StepHelpersCountFramesAndFixedSteps) {
    // The first 1/60 s frame has no fixed step, so three steps take four frames.
    StepFixed(3);
    EXPECT_EQ(zv::Time::fixedStepCount, 3);
    EXPECT_EQ(zv::Time::frameCount, 4);
    StepSeconds(0.5);
    EXPECT_EQ(zv::Time::frameCount, 34);
    EXPECT_TRUE(StepUntil([] { return zv::Time::frameCount == 40; }));
    EXPECT_FALSE(StepUntil([] { return false; }, 5));
}

TEST_F(FrameLoopTest, HeadlessFrontEndRunsTheAskedFramesOrStopsOnQuit) {
    zv::HeadlessFrontEnd frontEnd;
    zv::FrontEndOptions options;
    options.frames = 7;
    EXPECT_EQ(frontEnd.Run(*engine, options), 0);
    EXPECT_EQ(zv::Time::frameCount, 7);

    struct Quitter : zv::Component {
        void Update() override {
            // The count goes on from the 7 frames of the first run, so the quit comes in the third
            // frame of the second run, long before its 100 are used up.
            if (zv::Time::frameCount == 10)
                zv::Engine::Current()->RequestQuit();
        }
    };
    scene().CreateGameObject("q")->AddComponent<Quitter>();
    options.frames = 100;
    EXPECT_EQ(frontEnd.Run(*engine, options), 0);
    EXPECT_EQ(zv::Time::frameCount, 10);

    options.screenshot = "shot.png";
    EXPECT_EQ(frontEnd.Run(*engine, options), 2);
}

// Nearest-rank percentiles: the value at rank ceil(p/100 * n) of the sorted
// frames, so p99 of 100 frames is the second longest and of 50 the longest.
TEST(FrameStats, PercentilesAreNearestRankAndSlowFramesAreThoseOver33Ms) {
    struct Case {
        std::vector<double> frames;
        double p50, p99, max;
        size_t slow;
    };
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i)
        hundred.push_back(i);  // 100 down to 1 ms: the order added does not matter
    std::vector<double> fifty(hundred.begin() + 50, hundred.end());  // 50 down to 1
    // For {4, 2}, p50 is rank ceil(1) = 1, the 2, and p99 is rank ceil(1.98) = 2, the 4. Exactly
    // 33 ms is not slow, 33.01 is. Of 1 to 100, the 67 values from 34 up are slow.
    const Case cases[] = {
        {{}, 0, 0, 0, 0},           {{7}, 7, 7, 7, 0},
        {{4, 2}, 2, 4, 4, 0},       {{33, 33.01, 5}, 33, 33.01, 33.01, 1},
        {hundred, 50, 99, 100, 67}, {fifty, 25, 50, 50, 17},
    };
    for (const Case& c : cases) {
        zv::FrameStats stats;
        for (double ms : c.frames)
            stats.Add(ms);
        SCOPED_TRACE(c.frames.size());
        EXPECT_EQ(stats.count(), c.frames.size());
        EXPECT_DOUBLE_EQ(stats.Percentile(50), c.p50);
        EXPECT_DOUBLE_EQ(stats.Percentile(99), c.p99);
        EXPECT_DOUBLE_EQ(stats.Max(), c.max);
        EXPECT_EQ(stats.SlowFrames(), c.slow);
    }
    zv::FrameStats stats;
    for (double ms : {1.0, 2.5, 40.0})
        stats.Add(ms);
    EXPECT_EQ(stats.Report(), "frame work: 3 frames, p50 2.50 ms, p99 40.00 ms, max 40.00 ms, 1 over 33 ms");
}

TEST(FrameStats, SlowFramesAreListedWithWhereTheirTimeWent) {
    zv::FrameStats stats;
    stats.Add(1.0, "fast one");
    stats.Add(40.0, "update 39.0");
    stats.Add(33.0, "at the bound");
    stats.Add(50.5);
    // Frames are numbered from 1 in the order added, fast ones included, and the brackets appear
    // only when a note was given.
    EXPECT_EQ(stats.SlowFramesReport(), "frame 2: 40.00 ms (update 39.0)\nframe 4: 50.50 ms\n");
    EXPECT_EQ(zv::FrameStats().SlowFramesReport(), "");
}

// Work met inside a frame is counted by kind; a kind nested in itself (a
// load that loads more) counts once, for the outermost.
TEST(FrameProfile, CountsWorkByKindAndNestedWorkOnce) {
    zv::FrameProfile::SetOn(true);
    zv::FrameProfile::Begin();
    {
        // The block ends these timers before the next one starts; otherwise that LOAD would count
        // as nested too and the total would be 1.
        zv::FrameProfile::Timer outer(zv::FrameProfile::LOAD);
        zv::FrameProfile::Timer inner(zv::FrameProfile::LOAD);
        zv::FrameProfile::Timer other(zv::FrameProfile::SHADER);
    }
    { zv::FrameProfile::Timer again(zv::FrameProfile::LOAD); }
    EXPECT_EQ(zv::FrameProfile::WorkCount(zv::FrameProfile::LOAD), 2);
    EXPECT_EQ(zv::FrameProfile::WorkCount(zv::FrameProfile::SHADER), 1);
    EXPECT_EQ(zv::FrameProfile::WorkCount(zv::FrameProfile::INSTANTIATE), 0);
    std::string line = zv::FrameProfile::Line();
    EXPECT_NE(line.find("; load 2 ("), std::string::npos) << line;
    EXPECT_EQ(line.find("instantiate"), std::string::npos) << line;
    zv::FrameProfile::SetOn(false);
    // Begin clears the two loads from before, so the 0 below shows that a timer counts nothing
    // while the profile is off.
    zv::FrameProfile::Begin();
    { zv::FrameProfile::Timer off(zv::FrameProfile::LOAD); }
    EXPECT_EQ(zv::FrameProfile::WorkCount(zv::FrameProfile::LOAD), 0);
}

TEST_F(FrameLoopTest, HeadlessFrontEndAddsEveryFrameToTheFrameStats) {
    zv::HeadlessFrontEnd frontEnd;
    zv::FrameStats stats;
    zv::FrontEndOptions options;
    options.frames = 12;
    options.frameStats = &stats;
    EXPECT_EQ(frontEnd.Run(*engine, options), 0);
    EXPECT_EQ(stats.count(), 12u);
    EXPECT_GE(stats.Percentile(50), 0.0);
}

class SlowUpdate : public zv::Component {
public:
    void Update() override {
        // sleep_for waits at least the asked time, so this frame is sure to pass the 33 ms bound.
        if (zv::Time::frameCount == 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
};

TEST_F(FrameLoopTest, AHeadlessSlowFrameSaysWhichPhaseTookTheTime) {
    scene().CreateGameObject("slow")->AddComponent<SlowUpdate>();
    zv::HeadlessFrontEnd frontEnd;
    zv::FrameStats stats;
    zv::FrontEndOptions options;
    options.frames = 5;
    options.frameStats = &stats;
    // Frame 3 of the clock has to be frame 3 of the stats, which number from 1.
    zv::Time::frameCount = 0;
    EXPECT_EQ(frontEnd.Run(*engine, options), 0);
    std::string report = stats.SlowFramesReport();
    // Other frames may be slow on a busy machine, so the line of frame 3 is looked up instead of
    // comparing the whole report.
    size_t third = report.find("frame 3: ");
    ASSERT_NE(third, std::string::npos) << report;
    size_t update = report.find("update ", third);
    ASSERT_NE(update, std::string::npos) << report;
    EXPECT_GE(std::stod(report.substr(update + 7)), 40.0) << report;
    EXPECT_FALSE(zv::FrameProfile::On());
}

}  // namespace
