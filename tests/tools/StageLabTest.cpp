// SPDX-License-Identifier: MIT
// The stage tools on the real engine: zorvane-verify's checks catch the
// faults they name on small stage files made for the purpose, pass the
// shipped stages, and zorvane-solve finds a schedule that the verifier's
// replay wins.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"
#include "tools/stagelab/Fork.h"
#include "tools/stagelab/Solve.h"
#include "tools/stagelab/Verify.h"

namespace zvtest {
namespace {

namespace fs = std::filesystem;

const char* DICT =
    "1;Prefabs/Stage/Stage2|2;Prefabs/Ground|3;Prefabs/Kibbo|4;Prefabs/ElectroMagnet|5;Prefabs/"
    "Finish|6;Prefabs/Coin|"
    "7;Prefabs/Wall|8;Prefabs/Bomb|9;Prefabs/Obstacle|10;Prefabs/Stage/ElectroMagnetWeak|11;Prefabs/Stage/"
    "ElectroMagnetStrong|12;Prefabs/Portal|14;Prefabs/Stage/ElectroMagnetPush";

struct Obj {
    int k;
    float x, z, sx = 1, sz = 1, sy = 1;
};

// A walled 10 x 20 course with the given objects and stored solution, and
// its portals out of the way in the corners behind the start.
std::string Course(std::vector<Obj> objs, const std::string& solution, int portals = 1, int fewest = -1) {
    std::vector<Obj> all = {{1, 0, 0},
                            {2, 0, 6, 10, 20},
                            {7, -5.25f, 6, 0.5f, 20},
                            {7, 5.25f, 6, 0.5f, 20},
                            {7, 0, -4.25f, 11, 0.5f},
                            {7, 0, 16.25f, 11, 0.5f}};
    for (int i = 0; i < portals; ++i)
        all.push_back({12, i % 2 ? 3.6f : -3.6f, -2.6f});
    all.insert(all.end(), objs.begin(), objs.end());
    nlohmann::json doc;
    doc["ds"] = DICT;
    doc["objs"] = nlohmann::json::array();
    for (const Obj& o : all) {
        doc["objs"].push_back({{"k", o.k},
                               {"p", {{"x", o.x * 1000}, {"y", 0}, {"z", o.z * 1000}}},
                               {"s", {{"x", o.sx * 1000}, {"y", o.sy * 1000}, {"z", o.sz * 1000}}},
                               {"r", {{"x", 0}, {"y", 0}, {"z", 0}}}});
    }
    doc["solution"] = nlohmann::json::parse(solution);
    // The solver's fewest taps: by default the stored solution's own.
    int taps = static_cast<int>(doc["solution"].size());
    if (fewest != 0)
        doc["fewest"] = fewest > 0 ? fewest : std::max(1, taps);
    return doc.dump();
}

class StageLabTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        assets = fs::temp_directory_path() / ("zorvane-stagelab-test-" + std::to_string(rd()));
        fs::path real = zv::Paths::AssetsFolder();
        fs::create_directories(assets / "Data/Map/default");
        fs::create_directory_symlink(real / "Settings", assets / "Settings");
        fs::create_directory_symlink(real / "Resources", assets / "Resources");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(assets, ec);
    }
    void Write(int stage, const std::string& text) {
        std::ofstream(assets / "Data/Map/default" / (std::to_string(stage) + ".txt")) << text;
    }
    stagelab::StageReport Verify(int stage) {
        stagelab::VerifyOptions options;
        options.assets = assets.string();
        return stagelab::VerifyStage(stage, options);
    }
    static bool HasFault(const stagelab::StageReport& r, const std::string& part) {
        for (auto& f : r.faults) {
            if (f.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    fs::path assets;
};

struct FaultCase {
    const char* name;
    std::string stage;
    const char* fault;  // part of the fault line expected; "" for none
};

class StageFaultTest : public StageLabTest, public ::testing::WithParamInterface<FaultCase> {};

// The character at (0, 0); the finish between it and the electromagnet.
const std::vector<Obj> STRAIGHT = {{3, 0, 0}, {5, 0, 8}, {4, 0, 12}};
// A block across the way: the electromagnet behind it alone never wins, the
// one at the side first and then it does.
const std::vector<Obj> ROUND = {{3, 0, 0}, {9, 0.5f, 5, 7, 0.6f}, {5, 0, 10}, {4, 0, 14}, {4, -4.3f, 6.5f}};

TEST_P(StageFaultTest, VerifierNamesTheFault) {
    const FaultCase& c = GetParam();
    Write(5, c.stage);
    stagelab::StageReport r = Verify(5);
    if (std::string(c.fault).empty()) {
        EXPECT_TRUE(r.ok) << r.Line();
        EXPECT_EQ(r.solution.outcome, stagelab::Outcome::Win) << r.Line();
    } else {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(HasFault(r, c.fault)) << r.Line();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StageFaultTest,
    ::testing::Values(
        FaultCase{"OnlyElectromagnetOnWins", Course(STRAIGHT, "[[0, 5.0]]"),
                  "every electromagnet on from the start wins"},
        FaultCase{"OneOfTwoAloneWins", Course({{3, 0, 0}, {5, 0, 8}, {4, 0, 12}, {4, -4, 2}}, "[[0, 5.0]]"),
                  "electromagnet 0 alone from the start wins"},
        FaultCase{"RoundTheBlockIsAPuzzle", Course(ROUND, "[[1, 3.0], [0, 4.0], [1, 6.0]]"), ""},
        FaultCase{"SolutionThatDoesNotWin", Course(ROUND, "[[0, 5.0]]"), "the solution ends in timeout"},
        FaultCase{"MissingElectromagnet", Course(ROUND, "[[4, 1.0]]"), "does not exist"},
        FaultCase{
            "BombNoScheduleMoves",
            Course(
                {{3, 0, 0}, {9, 0.5f, 5, 7, 0.6f}, {5, 0, 10}, {4, 0, 14}, {4, -4.3f, 6.5f}, {8, 3.5f, 12}},
                "[[1, 3.0], [0, 4.0], [1, 6.0]]"),
            "no simple schedule brings a bomb"},
        // The push drives the character at the gate and the bomb beyond it;
        // the button switches the one weak pull off in time and the
        // character coasts through. That one pull is as quickly switched
        // off by hand, a moment later than the button's press.
        FaultCase{"OnePullAsQuicklyOffByHand",
                  Course({{12, 0, 5},
                          {7, -3.1f, 5, 3.8f, 0.5f},
                          {7, 3.1f, 5, 3.8f, 0.5f},
                          {5, -2, 11.5f},
                          {10, -4.3f, 14.5f, 0.85f, 0.85f, 0.85f},
                          {14, 0, -3, 1.2f, 1.2f, 1.2f},
                          {3, -0.3f, 0},
                          {8, -1.8f, 8}},
                         R"([[0, 0.25], [1, 2.0], ["shutdown", 0.75], [0, 2.9]])", 0, 4),
                  "with the button's pulls switched off by hand it is won in 4 taps"},
        FaultCase{"NoSolutionStored", Course(ROUND, "[]"), "no stored solution"},
        FaultCase{"NoPortal", Course(ROUND, "[[1, 3.0], [0, 4.0], [1, 6.0]]", 0), "0 portals (want one)"},
        FaultCase{"TwoPortals", Course(ROUND, "[[1, 3.0], [0, 4.0], [1, 6.0]]", 2), "2 portals (want one)"},
        // Straight at the finish with needless taps: on, off, on again; one
        // tap wins.
        FaultCase{"ATapFewerWins", Course(STRAIGHT, "[[0, 0.5], [0, 0.5], [0, 5.0]]"),
                  "won in 1 taps, fewer than the stored solution's 3"},
        FaultCase{"NoFewestRecorded", Course(ROUND, "[[1, 3.0], [0, 4.0], [1, 6.0]]", 1, 0),
                  "no fewest-tap count recorded"},
        FaultCase{"MoreTapsThanTheFewest", Course(ROUND, "[[1, 3.0], [0, 4.0], [1, 6.0]]", 1, 2),
                  "the stored solution has 3 taps, the solver's fewest is 2"},
        // A bomb far off to the side never changes how a schedule ends.
        FaultCase{
            "BombThatNeverMatters",
            Course(
                {{3, 0, 0}, {9, 0.5f, 5, 7, 0.6f}, {5, 0, 10}, {11, 0, 14}, {4, -4.3f, 6.5f}, {8, 4.5f, 1}},
                "[[1, 3.0], [0, 4.0], [1, 6.0]]"),
            "the bomb does not matter"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageLabTest, AStrongElectromagnetDragsABombHomeAndANormalOneDoesNot) {
    // The weight gate the stages rely on: the bomb right before the finish.
    for (int key : {4, 11}) {
        Write(5, Course({{3, -4, 0}, {8, 0, 6}, {5, 0, 9}, {key, 0, 13}}, "[[0, 1.0]]"));
        stagelab::RunResult r = stagelab::PlayStage(assets.string(), 5, {{0, 6.0}});
        EXPECT_EQ(r.bombFinished, key == 11) << "electromagnet key " << key;
    }
}

TEST_F(StageLabTest, PortalGatePassesACharacterOnlyWhileEveryElectromagnetIsOff) {
    // A wall across the course whose gap is the portal's gate.
    std::vector<Obj> gate = {{3, 0, 0},    {12, 0, 5},    {7, -3.1f, 5, 3.8f, 0.5f}, {7, 3.1f, 5, 3.8f, 0.5f},
                             {5, 0, 9.5f}, {11, 0, 13.5f}};
    Write(5, Course(gate, "[[0, 0.75], [0, 1.0], [0, 3.0]]"));
    stagelab::RunResult kept = stagelab::PlayStage(assets.string(), 5, {{0, 6.0}});
    EXPECT_EQ(kept.outcome, stagelab::Outcome::Timeout) << "held at the gate while pulled";
    stagelab::RunResult coasted = stagelab::PlayStage(assets.string(), 5, {{0, 0.75}, {0, 1.0}, {0, 3.0}});
    EXPECT_EQ(coasted.outcome, stagelab::Outcome::Win) << "switched off before the gate, it coasts through";
}

TEST_F(StageLabTest, TwoStagesThatAreOnePuzzleAreAFault) {
    // Stage 6: stage 5 mirrored, its block 0.3 further up and a coin added;
    // stage 7: another layout with stage 5's taps, waits 0.05 s off; stage
    // 8: a layout of its own and taps of its own.
    std::vector<Obj> mirrored = {{3, 0, 0},  {9, -0.5f, 5.3f, 7, 0.6f}, {5, 0, 10},
                                 {4, 0, 14}, {4, 4.3f, 6.5f},           {6, 1, 3}};
    // Two portals, one in each corner, so that the course itself mirrors.
    Write(5, Course(ROUND, "[[1, 3.0], [0, 4.0], [1, 6.0]]", 2));
    Write(6, Course(mirrored, "[[1, 2.0], [0, 5.0], [1, 6.0]]", 2));
    Write(7, Course(STRAIGHT, "[[1, 3.05], [0, 3.95], [1, 6.0]]"));
    Write(8, Course({{3, 0, 0}, {5, 0, 8}, {4, 0, 12}, {4, -4, 2}}, "[[0, 5.0]]"));
    std::vector<stagelab::StageReport> reports(4);
    for (int i = 0; i < 4; ++i)
        reports[static_cast<size_t>(i)].stage = 5 + i;
    stagelab::CheckDistinct(reports, assets.string());
    EXPECT_TRUE(reports[0].ok);
    EXPECT_TRUE(HasFault(reports[1], "one puzzle with stage 5: the layout of stage 5 mirrored"));
    EXPECT_TRUE(HasFault(reports[2], "one puzzle with stage 5: the same taps as stage 5"));
    EXPECT_TRUE(reports[3].ok) << reports[3].Line();
}

TEST(LayoutTest, MatchesWithinHalfAUnitAsTheyStandOrMirrored) {
    struct Case {
        const char* name;
        float dx, dz;  // the second layout's block moved
        bool mirror;   // the second layout mirrored
        bool same, sameMirrored;
    };
    auto layout = [](float dx, float dz, bool mirror) {
        float m = mirror ? -1.0f : 1.0f;
        std::vector<stagelab::Placed> out(3);
        out[0] = {"Prefabs/Kibbo", {m * 1.0f, 0, 0}, {1, 1, 1}, 0};
        out[1] = {"Prefabs/Obstacle", {m * (0.5f + dx), 0, 5 + dz}, {7, 1, 0.6f}, 0};
        out[2] = {"Prefabs/ElectroMagnet", {m * -4.3f, 0, 6.5f}, {1, 1, 1}, 0};
        return out;
    };
    for (const Case& c :
         {Case{"as it stands", 0, 0, false, true, false}, Case{"0.4 off", 0.3f, 0.25f, false, true, false},
          Case{"0.6 off", 0.6f, 0, false, false, false}, Case{"mirrored", 0, 0, true, false, true},
          Case{"mirrored, 0.3 off", 0, 0.3f, true, false, true}}) {
        auto a = layout(0, 0, false);
        auto b = layout(c.dx, c.dz, c.mirror);
        EXPECT_EQ(stagelab::SameLayout(a, b, false), c.same) << c.name;
        EXPECT_EQ(stagelab::SameLayout(a, b, true), c.sameMirrored) << c.name;
    }
    // Another template in one place is another layout.
    auto a = layout(0, 0, false);
    auto b = layout(0, 0, false);
    b[2].path = "Prefabs/Stage/ElectroMagnetStrong";
    EXPECT_FALSE(stagelab::SameLayout(a, b, false));
}

TEST(ForkTest, AChildAnswersFromTheParentsStateAndLeavesItAsItWas) {
    int value = 41;
    std::optional<std::string> answer = stagelab::InChild([&] {
        ++value;
        return std::to_string(value);
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, "42");
    EXPECT_EQ(value, 41) << "the child's change stays in the child";
    // A child that ends without answering gives no answer, not an empty one.
    std::optional<std::string> none = stagelab::InChild([]() -> std::string { _exit(3); });
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(stagelab::InChild([] { return std::string(); }), std::string());
}

namespace {
int MappingCount() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int n = 0;
    while (std::getline(maps, line))
        ++n;
    return n;
}
char staticData[3 * 4096] = "static data";
}  // namespace

TEST(ForkTest, FreshMappingsKeepEveryByteWhereItWasAndStayPrivate) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's memory is left where it is";
#endif
    // In a child: the move is made once per process and this one is the test's.
    std::optional<std::string> answer = stagelab::InChild([]() -> std::string {
        std::vector<int> heap(100000);
        for (size_t i = 0; i < heap.size(); ++i)
            heap[i] = static_cast<int>(i * 7);
        staticData[2 * 4096] = 'z';
        auto* mapped = static_cast<char*>(
            mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mapped[12345] = 'm';
        int before = MappingCount();
        if (stagelab::FreshMappings() <= 0)
            return "nothing moved";
        if (MappingCount() > before)
            return "more mappings than before";
        for (size_t i = 0; i < heap.size(); ++i) {
            if (heap[i] != static_cast<int>(i * 7))
                return "the heap changed at " + std::to_string(i);
        }
        if (std::string(staticData) != "static data" || staticData[2 * 4096] != 'z' || mapped[12345] != 'm' ||
            mapped[0] != 0)
            return "static or mapped data changed";
        // Still writable, the heap still grows, and a child's writes stay its own.
        staticData[0] = 'S';
        std::vector<char> grown(64 << 20, 'g');
        std::optional<std::string> child = stagelab::InChild([&] {
            staticData[0] = 'c';
            heap[5] = -1;
            mapped[12345] = 'x';
            return std::string(1, staticData[0]) + std::to_string(heap[5]) + mapped[12345];
        });
        if (child != "c-1x")
            return "the child saw " + child.value_or("nothing");
        if (staticData[0] != 'S' || heap[5] != 35 || mapped[12345] != 'm' || grown.back() != 'g')
            return "a child's write reached its parent";
        return "ok";
    });
    EXPECT_EQ(answer.value_or("no answer"), "ok");
}

TEST(ForkTest, SavedMemoryPutsBackWhatWasWrittenAndTakesUpdates) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's memory is not saved";
#endif
    // In a child: the test process's memory stays as it is.
    std::optional<std::string> answer = stagelab::InChild([]() -> std::string {
        auto* heap = new std::vector<int>(200000);
        for (size_t i = 0; i < heap->size(); ++i)
            (*heap)[i] = static_cast<int>(i * 3);
        staticData[4096] = 'a';
        // A thread that ended leaves its stack to the next one, as the
        // engine's file worker does before a state is saved.
        std::thread([] {}).join();
        stagelab::SavedMemory saved;
        if (!saved.Save())
            return "unsupported";
        // What a play does: writes the heap and static data, allocates and
        // frees, grows the heap past its end, runs a thread.
        auto play = [&](int mark) {
            for (size_t i = 0; i < heap->size(); i += 1000)
                (*heap)[i] = -mark;
            staticData[4096] = static_cast<char>('a' + mark);
            auto* leak = new std::vector<char>(48 << 20, 'x');
            (void)leak;
            std::thread([&] { staticData[0] = 'T'; }).join();
        };
        auto intact = [&](int value0, char data) {
            for (size_t i = 1; i < heap->size(); ++i) {
                if ((*heap)[i] != static_cast<int>(i * 3))
                    return false;
            }
            return (*heap)[0] == value0 && staticData[4096] == data && staticData[0] == 's';
        };
        for (int round = 1; round <= 3; ++round) {
            play(round);
            if (!saved.Restore())
                return "not restored in round " + std::to_string(round);
            if (!intact(0, 'a'))
                return "round " + std::to_string(round) + " left a change";
            if (saved.pages() <= 0)
                return "nothing was copied back";
        }
        // An update makes the memory as it stands the saved state.
        (*heap)[0] = 77;
        if (!saved.Update() || saved.pages() <= 0)
            return "not updated";
        play(4);
        if (!saved.Restore() || !intact(77, 'a'))
            return "the update was not kept";
        // A block mapped since cannot be undone: the state is lost, and said so.
        void* block = mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        static_cast<char*>(block)[0] = 1;
        if (saved.Restore())
            return "a mapping made since was let through";
        if (saved.saved() || saved.Restore())
            return "a lost state still restores";
        return "ok";
    });
    if (answer == "unsupported")
        GTEST_SKIP() << "the kernel has no asynchronous write tracking";
    EXPECT_EQ(answer.value_or("no answer"), "ok");
}

TEST(ScheduleTest, ReadsTheStoredFormAndRefusesOthers) {
    struct Case {
        const char* text;
        bool ok;
        size_t steps;
    };
    for (const Case& c : {Case{"[[0, 1.5], [2, 0]]", true, 2}, Case{"[[0, 1.0], [\"shutdown\", 2]]", true, 2},
                          Case{"[[\"off\", 1.0]]", false, 0}, Case{"{\"solution\": [[1, 0.25]]}", true, 1},
                          Case{"[]", true, 0}, Case{"[[0]]", false, 0}, Case{"[[-1, 1.0]]", false, 0},
                          Case{"[[0, -2]]", false, 0}, Case{"[[0.5, 1]]", false, 0},
                          Case{"{\"objs\": []}", false, 0}, Case{"[[0, 1", false, 0}}) {
        std::string error;
        auto s = stagelab::ParseSchedule(c.text, error);
        EXPECT_EQ(s.has_value(), c.ok) << c.text;
        if (s)
            EXPECT_EQ(s->size(), c.steps) << c.text;
        else
            EXPECT_FALSE(error.empty()) << c.text;
    }
}

// A coarse search: it keeps the tree small (the tests run under the
// sanitizers too).
stagelab::SolveOptions CoarseSearch(const std::string& assets) {
    stagelab::SolveOptions options;
    options.assets = assets;
    options.maxTaps = 3;
    options.interval = 1.0;
    options.horizon = 7.0;
    options.workers = 4;
    options.shutdown = false;
    return options;
}

TEST_F(StageLabTest, SolverFindsTheWayRoundTheBlockAndItsScheduleWins) {
    Write(5, Course(ROUND, "[]"));
    stagelab::SolveResult s = stagelab::Solve(5, CoarseSearch(assets.string()));
    ASSERT_TRUE(s.found);
    EXPECT_GE(s.schedule.size(), 2u) << "one tap cannot win this course";
    stagelab::RunResult replay = stagelab::PlayStage(assets.string(), 5, s.schedule);
    EXPECT_EQ(replay.outcome, stagelab::Outcome::Win);
}

TEST_F(StageLabTest, SolverGivesTheSameScheduleEveryTime) {
    Write(5, Course(ROUND, "[]"));
    stagelab::SolveOptions options = CoarseSearch(assets.string());
    options.beam = 8;
    stagelab::SolveResult first = stagelab::Solve(5, options);
    // Other process counts answer in another order.
    options.workers = 1;
    stagelab::SolveResult second = stagelab::Solve(5, options);
    ASSERT_TRUE(first.found) << first.error;
    EXPECT_EQ(first.schedule, second.schedule);
    EXPECT_EQ(first.run.frames, second.run.frames);
}

// The character sits in a pocket open towards the start: the electromagnet
// beyond the finish only holds it against the pocket's end, so every win
// starts with the one behind the start pulling it out, away from home.
const std::vector<Obj> POCKET = {{7, -1.2f, 3, 0.4f, 4.4f},
                                 {7, 1.2f, 3, 0.4f, 4.4f},
                                 {7, 0, 5.4f, 2.8f, 0.4f},
                                 {3, 0, 3.8f},
                                 {5, 0, 10},
                                 {4, 0, 14},
                                 {4, -4.3f, -3.5f}};

TEST_F(StageLabTest, SolverKeepsAMoveThatOnlyPrepares) {
    Write(5, Course(POCKET, "[]"));
    stagelab::SolveOptions options = CoarseSearch(assets.string());
    // A beam of one by nearness to home: the pull away from it lives only
    // through the place each sequence of taps keeps.
    options.beam = 1;
    options.interval = 0.5;
    stagelab::SolveResult s = stagelab::Solve(5, options);
    ASSERT_TRUE(s.found) << s.error;
    ASSERT_GE(s.schedule.size(), 2u);
    EXPECT_EQ(s.schedule.front().magnet, 1) << "the way out of the pocket starts away from home";
    EXPECT_EQ(stagelab::PlayStage(assets.string(), 5, s.schedule).outcome, stagelab::Outcome::Win);
}

TEST_F(StageLabTest, ShutdownButtonSwitchesEveryElectromagnetOffAndCountsItsUses) {
    // Both electromagnets on, then the button on the gameplay screen.
    std::vector<Obj> two = {{3, 0, 0}, {5, 3, 9}, {4, -3, 12}, {4, 3, 12}};
    Write(5, Course(two, "[]"));
    {
        stagelab::StageRun run(assets.string(), 5);
        ASSERT_TRUE(run.Load());
        run.Tap(0);
        run.Tap(1);
        ASSERT_TRUE(run.MagnetOn(0) && run.MagnetOn(1));
        ASSERT_TRUE(run.TapShutdown()) << "the button is on screen";
        EXPECT_FALSE(run.MagnetOn(0));
        EXPECT_FALSE(run.MagnetOn(1));
    }
    // Through the schedule form as well: a second shutdown ends the attempt.
    stagelab::RunResult r = stagelab::PlayStage(
        assets.string(), 5,
        {{0, 0.5}, {stagelab::Step::SHUTDOWN, 1.5}, {1, 0.5}, {stagelab::Step::SHUTDOWN, 3.0}});
    EXPECT_FALSE(r.tapMissed);
    EXPECT_FALSE(r.offScreen);
    EXPECT_EQ(r.outcome, stagelab::Outcome::Lose) << "the second use loses 2 s later";
    EXPECT_LT(r.seconds, 8.0);
}

TEST(ShippedStagesTest, RunsStoppedAtRestEndAsTheyDoPlayedToTheEnd) {
    // The verifier's runs stop once nothing moves; played on to the end of
    // the countdown (or 120 s without a tap) they end the same way.
    for (int stage : {4, 9, 13, 17}) {
        stagelab::StageRun probe("", stage);
        ASSERT_TRUE(probe.Load());
        int magnets = probe.MagnetCount();
        std::vector<stagelab::Schedule> schedules = {{}};
        stagelab::Schedule all;
        for (int i = 0; i < magnets; ++i) {
            all.push_back({i, 0.0});
            schedules.push_back({{i, 0.0}});
        }
        schedules.push_back(all);
        for (const stagelab::Schedule& s : schedules) {
            stagelab::RunOptions full;
            full.stopAtRest = false;
            stagelab::RunResult early = stagelab::PlayStage("", stage, s);
            stagelab::RunResult whole = stagelab::PlayStage("", stage, s, full);
            EXPECT_EQ(early.outcome, whole.outcome) << "stage " << stage << " " << stagelab::ScheduleJson(s);
            EXPECT_EQ(early.bombFinished, whole.bombFinished)
                << "stage " << stage << " " << stagelab::ScheduleJson(s);
            EXPECT_LE(early.frames, whole.frames);
        }
    }
}

TEST(ShippedStagesTest, AWatchedPlayTapsAndEndsAsAPlainOne) {
    // zorvane-solve --trace prints the bodies from inside the play; a
    // watcher must not shift a tap, or a trace shows another outcome than
    // the plain --play of the same schedule (stage 9's release is a window
    // of a few frames in front of the gate).
    for (const stagelab::Schedule& s :
         {stagelab::Schedule{{0, 1.1}, {0, 0.0}}, stagelab::Schedule{{0, 0.85}, {0, 0.0}}}) {
        stagelab::RunResult plain = stagelab::PlayStage("", 9, s);
        int frames = 0;
        std::vector<float> seen;
        stagelab::StageRun run("", 9);
        ASSERT_TRUE(run.Load());
        stagelab::RunOptions watched;
        watched.afterFrame = [&] {
            ++frames;
            seen.push_back(run.BodyPositions().front().z);
        };
        stagelab::RunResult traced = run.Run(s, watched);
        EXPECT_EQ(traced.outcome, plain.outcome) << stagelab::ScheduleJson(s);
        EXPECT_EQ(traced.frames, plain.frames) << stagelab::ScheduleJson(s);
        EXPECT_DOUBLE_EQ(traced.seconds, plain.seconds) << stagelab::ScheduleJson(s);
        EXPECT_GT(frames, 30) << "the watcher sees the play frame by frame";
        EXPECT_NE(seen.front(), seen.back()) << "the character moved while watched";
    }
}

TEST(ShippedStagesTest, PlaysFromASavedStateEndAsForkedPlaysDo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's memory is not saved";
#endif
    // The verifier plays most schedules one after another in one process,
    // the loaded stage put back in memory between them: each must end
    // exactly as it does played in a process forked from the loaded stage.
    constexpr size_t SIZE = 512;
    constexpr int MOST = 64;
    auto* shared = static_cast<char*>(
        mmap(nullptr, SIZE * MOST * 2, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(shared, MAP_FAILED);
    for (int stage : {3, 12, 22}) {
        std::memset(shared, 0, SIZE * MOST * 2);
        std::optional<std::string> answer = stagelab::InChild([&]() -> std::string {
            auto run = std::make_unique<stagelab::StageRun>("", stage);
            if (!run->Load())
                return run->error();
            std::vector<stagelab::Schedule> schedules = {{}};
            for (int m = 0; m < run->MagnetCount(); ++m) {
                schedules.push_back({{m, 0.0}});
                for (double wait : {0.3, 0.65, 1.2})
                    schedules.push_back({{m, wait}, {m, 0.0}});
                for (int other = 0; other < run->MagnetCount(); ++other) {
                    if (other != m)
                        schedules.push_back({{m, 0.4}, {other, 0.0}});
                }
                schedules.push_back({{m, 0.5}, {stagelab::Step::SHUTDOWN, 0.0}});
            }
            if (static_cast<int>(schedules.size()) > MOST)
                schedules.resize(MOST);
            // Each played in a process forked from the loaded stage ...
            for (size_t i = 0; i < schedules.size(); ++i) {
                std::optional<std::string> forked =
                    stagelab::InChild([&] { return stagelab::ResultJson(run->Run(schedules[i])).dump(); });
                std::strncpy(shared + 2 * i * SIZE, forked.value_or("none").c_str(), SIZE - 1);
            }
            // ... and then all in this process, from the state saved.
            stagelab::SavedMemory saved;
            if (!saved.Save())
                return "unsupported";
            for (size_t i = 0; i < schedules.size(); ++i) {
                {
                    // Gone before the state is put back: what was allocated
                    // since is not there afterwards. Kept where putting the
                    // state back does not reach.
                    std::string here = stagelab::ResultJson(run->Run(schedules[i])).dump();
                    std::strncpy(shared + (2 * i + 1) * SIZE, here.c_str(), SIZE - 1);
                }
                if (!saved.Restore())
                    return "not restored after " + stagelab::ScheduleJson(schedules[i]);
            }
            return std::to_string(schedules.size());
        });
        if (answer == "unsupported")
            GTEST_SKIP() << "the kernel has no asynchronous write tracking";
        ASSERT_TRUE(answer && std::isdigit(static_cast<unsigned char>((*answer)[0])))
            << "stage " << stage << ": " << answer.value_or("no answer");
        int played = std::stoi(*answer);
        EXPECT_GE(played, 8);
        for (int i = 0; i < played; ++i) {
            std::string forked(shared + 2 * i * SIZE), here(shared + (2 * i + 1) * SIZE);
            EXPECT_EQ(here, forked) << "stage " << stage << ", schedule " << i;
            EXPECT_NE(forked.find("\"frames\""), std::string::npos);
        }
    }
    munmap(shared, SIZE * MOST * 2);
}

TEST(ShippedStagesTest, EveryStageIsAPuzzle) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Tens of thousands of forked plays: too slow under a sanitizer. The
    // sanitized suites still play every stage through the other tests, and
    // .ci/run runs the whole verifier on the ci build.
    GTEST_SKIP() << "the whole search runs in zorvane-verify on the ci build";
#endif
    std::vector<int> stages;
    for (int n = 1; n <= 30; ++n)
        stages.push_back(n);
    std::vector<stagelab::StageReport> reports = stagelab::VerifyStages(stages, {});
    stagelab::CheckDistinct(reports, "");
    for (auto& r : reports)
        EXPECT_TRUE(r.ok) << r.Line();
}

}  // namespace
}  // namespace zvtest
