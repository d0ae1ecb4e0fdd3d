// SPDX-License-Identifier: MIT
// Each stage's stored solution, replayed from a fresh world, gives the same
// state (every body's pose and velocities, every magnet's state) at every
// physics step in two runs, and the hash of that whole history is the one
// recorded in replays.txt. A change that moves the simulation shows there
// as a reviewed change: after one, regenerate the file with
//   ZV_UPDATE_GOLDEN=1 build/ci/tests/golden/test_golden
// and commit it with the change.
#include <bit>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/core/Component.h"
#include "engine/core/Paths.h"
#include "engine/physics/Rigidbody.h"
#include "game/magnets/Magnet.h"
#include "game/play/GameManager.h"
#include "tools/stagelab/StageRun.h"

namespace {

// FNV-1a over the bits of what it is given.
struct Hash {
    // This is the FNV-1a 64-bit offset basis, so a step with no bodies and no magnets still yields
    // a defined hash.
    uint64_t value = 14695981039346656037ull;
    void Add(uint32_t word) {
        // The bytes are taken by shifting, lowest first, so the result does not depend on the
        // machine's byte order: 0x01020304 goes in as 04, 03, 02, 01.
        for (int i = 0; i < 4; ++i) {
            value ^= (word >> (8 * i)) & 0xFFu;
            // The product wraps modulo 2^64, which is well defined for an unsigned type and is how
            // the hash is meant to work.
            value *= 1099511628211ull;
        }
    }
    // The exact bits count, with no tolerance: a difference in the last bit changes the hash, and
    // so does 0.0f turning into -0.0f.
    void Add(float f) { Add(std::bit_cast<uint32_t>(f)); }
    void Add(const glm::vec3& v) {
        for (int i = 0; i < 3; ++i)
            Add(v[i]);
    }
    void Add(const glm::quat& q) {
        for (int i = 0; i < 4; ++i)
            Add(q[i]);
    }
};

// At every physics step, the hash of the state the steps before left.
class StateHasher : public zv::Component {
public:
    // Replay sets this right after adding the component. It points at a vector the component does
    // not own, which has to outlive the run.
    std::vector<uint64_t>* out = nullptr;
    void FixedUpdate() override {
        Hash h;
        // The hash depends on order, so two runs agree only if the scene lists the same bodies in
        // the same order.
        for (zv::Rigidbody* body : gameObject().scene().FindObjectsOfType<zv::Rigidbody>()) {
            h.Add(body->position());
            h.Add(body->rotation());
            h.Add(body->velocity());
            h.Add(body->angularVelocity());
        }
        for (game::Magnet* magnet : gameObject().scene().FindObjectsOfType<game::Magnet>())
            h.Add(magnet->isMagnetActive ? 1u : 0u);
        // One entry is added per call, so the index in the vector is the number of the physics
        // step, counted from 0.
        out->push_back(h.value);
    }
};

std::string StageFile(int level) {
    std::ifstream in(zv::Paths::DataFolder() + "/Map/default/" + std::to_string(level) + ".txt");
    std::stringstream text;
    // A file that cannot be opened adds no characters, so the result is empty text and the
    // schedule parser gets to judge it.
    text << in.rdbuf();
    return text.str();
}

// One replay of the stored solution: the hash after every physics step, the outcome.
std::vector<uint64_t> Replay(int level, const stagelab::Schedule& schedule, stagelab::RunResult& result) {
    // Declared before the run, so it is destroyed after it and the hasher's pointer stays valid
    // for the run's whole life.
    std::vector<uint64_t> steps;
    stagelab::StageRun run("", level);
    if (!run.Load()) {
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // recorded here, and the empty vector makes the caller stop.
        ADD_FAILURE() << "stage " << level << ": " << run.error();
        return steps;
    }
    zv::Engine::Current()->scene().CreateGameObject("StateHasher")->AddComponent<StateHasher>()->out = &steps;
    result = run.Run(schedule);
    return steps;
}

struct Golden {
    size_t steps = 0;
    uint64_t hash = 0;
};

std::map<int, Golden> ReadGolden() {
    std::map<int, Golden> out;
    // If the file does not exist the loop reads nothing and the map stays empty, so a first update
    // can start from no file at all.
    std::ifstream in(ZV_GOLDEN_FILE);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int level = 0;
        Golden g;
        // The hash comes last because std::hex stays set on the stream; the level and the step
        // count before it are decimal.
        fields >> level >> g.steps >> std::hex >> g.hash;
        // A line with a missing or unreadable field is dropped whole. If a level appears twice,
        // the later line wins.
        if (fields)
            out[level] = g;
    }
    return out;
}

void WriteGolden(const std::map<int, Golden>& all) {
    std::ofstream out(ZV_GOLDEN_FILE, std::ios::trunc);
    out << "# Stored solution of each stage replayed from a fresh world: physics steps\n"
           "# to the outcome and the FNV-1a hash of every body's pose and velocities and\n"
           "# every magnet's state at each of them. Written by\n"
           "#   ZV_UPDATE_GOLDEN=1 build/ci/tests/golden/test_golden\n"
           "# stage steps hash\n";
    // The map is ordered by level, so the lines keep their places and an update shows as a change
    // to the stages that moved.
    for (auto& [level, g] : all) {
        // Room for 16 digits and the terminating null. The padding keeps leading zeros: 0xab is
        // written as 00000000000000ab.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(g.hash));
        out << level << ' ' << g.steps << ' ' << hex << '\n';
    }
}

class GoldenReplayTest : public ::testing::TestWithParam<int> {};

TEST_P(GoldenReplayTest, StoredSolutionReplaysToTheRecordedHash) {
    const int level = GetParam();
    // This comes before StageFile, which asks Paths for the data folder.
    zv::Paths::Init();
    std::string error;
    auto schedule = stagelab::ParseSchedule(StageFile(level), error);
    ASSERT_TRUE(schedule && !schedule->empty()) << "stage " << level << " has no stored solution: " << error;

    stagelab::RunResult first, second;
    std::vector<uint64_t> a = Replay(level, *schedule, first);
    std::vector<uint64_t> b = Replay(level, *schedule, second);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(first.outcome, stagelab::Outcome::Win) << "the stored solution wins";
    // The lengths must match before the loop below indexes both vectors with one counter.
    ASSERT_EQ(a.size(), b.size()) << "both runs take the same number of physics steps";
    // Comparing step by step names the first step where the runs differ, which the single hash of
    // the whole history could not tell.
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "the runs part at physics step " << i;

    Hash whole;
    for (uint64_t h : a) {
        // The low half goes in before the high half: 0x1122334455667788 is added as 0x55667788,
        // then 0x11223344.
        whole.Add(static_cast<uint32_t>(h));
        whole.Add(static_cast<uint32_t>(h >> 32));
    }
    std::map<int, Golden> golden = ReadGolden();
    if (const char* update = std::getenv("ZV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        // Only this stage's entry is replaced. The others were just read from the file and are
        // written back, so the stages can update it one after another.
        golden[level] = {a.size(), whole.value};
        WriteGolden(golden);
        return;
    }
    auto it = golden.find(level);
    ASSERT_NE(it, golden.end()) << "replays.txt has no line for stage " << level
                                << "; regenerate it (see the top of this file)";
    EXPECT_EQ(a.size(), it->second.steps) << "stage " << level << " took another number of physics steps";
    EXPECT_EQ(whole.value, it->second.hash)
        << "stage " << level << " simulates differently from the recorded run; if that is intended, "
        << "regenerate replays.txt (see the top of this file) and commit it with the change";
}

// Range leaves out its end, hence the + 1 to include the last stage.
INSTANTIATE_TEST_SUITE_P(ShippedStages, GoldenReplayTest,
                         ::testing::Range(1, game::GameManager::MAX_STAGE + 1),
                         [](const auto& info) { return "Stage" + std::to_string(info.param); });

}  // namespace
