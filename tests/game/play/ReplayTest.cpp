// Headless runs are reproducible: the same stage with the same taps gives the
// same physics, step for step and bit for bit, even when the worker thread
// that reads stage files is held back.
#include <bit>
#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"
#include "engine/platform/Worker.h"
#include "game/play/Bomb.h"
#include "game/play/Kibbo.h"
#include "game/play/SolutionPlayer.h"
#include "tests/game/play/PlayTest.h"

namespace zvtest {
namespace {

// Writes down, at every physics step, where each character and bomb is:
// what the steps before it left.
class StepRecorder : public zv::Component {
public:
    std::vector<uint32_t>* out = nullptr;
    void FixedUpdate() override {
        game::GameManager* gm = game::GameManager::Instance();
        out->push_back(0xFFFFFFFFu);  // step separator
        if (!gm)
            return;
        auto put = [this](const glm::vec3& p) {
            for (int i = 0; i < 3; ++i)
                out->push_back(std::bit_cast<uint32_t>(p[i]));
        };
        for (auto& k : gm->kibbos) {
            if (k && k->skin())
                put(k->skin()->transform().position());
        }
        for (auto& b : gm->bombs) {
            if (b && b->gameObject().transform().childCount() > 0)
                put(b->gameObject().transform().GetChild(0)->position());
        }
    }
};

class ReplayTest : public PlayTest {
protected:
    static constexpr int LEVEL = 3;
    static constexpr int LOAD_FRAMES = 20;
    static constexpr int TAIL_FRAMES = 90;

    // One scripted run by frame numbers from the load's start: load, wait a
    // fixed number of frames, replay the stored taps, play on a little.
    // `busyWorker` holds the worker thread back before the stage read.
    void Play(bool busyWorker, std::vector<uint32_t>& steps) {
        zv::GameObject* probe = scene().CreateGameObject("Recorder");
        probe->AddComponent<StepRecorder>()->out = &steps;
        if (busyWorker)
            zv::Worker::Post([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
        gm->LoadStage(LEVEL);
        Step(LOAD_FRAMES);
        ASSERT_FALSE(gm->isLoading()) << "the stage is ready a fixed number of frames after the load starts";
        PlayStoredSolution(LEVEL);
        Step(TAIL_FRAMES);
    }
};

TEST_F(ReplayTest, SameTapsGiveTheSamePositionsAfterEveryPhysicsStep) {
    std::string error;
    auto solution = game::StoredSolution(LEVEL, error);
    ASSERT_TRUE(solution && !solution->empty()) << error;
    std::vector<uint32_t> first;
    Play(false, first);
    ASSERT_FALSE(HasFatalFailure());
    RestartEngine();
    std::vector<uint32_t> second;
    Play(true, second);
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_EQ(first.size(), second.size()) << "as many physics steps and bodies in both runs";
    size_t firstDifference = first.size();
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i] != second[i]) {
            firstDifference = i;
            break;
        }
    }
    EXPECT_EQ(firstDifference, first.size()) << "the runs part at record " << firstDifference;
    // The runs did something worth comparing: the character was carried home.
    EXPECT_TRUE(ui->isWin);
    EXPECT_GT(std::count(first.begin(), first.end(), 0xFFFFFFFFu), 200);
}

}  // namespace
}  // namespace zvtest
