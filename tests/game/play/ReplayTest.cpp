// SPDX-License-Identifier: MIT
// Headless runs are reproducible: the same stage with the same taps gives the
// same physics, step for step and bit for bit, even when the worker thread
// that reads stage files is held back.
#include <bit>
#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/platform/Worker.h"
#include "game/play/Bomb.h"
#include "game/play/Kibbo.h"
#include "game/screens/SolutionPlayer.h"
#include "game/screens/UIGameplay.h"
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

namespace zvtest {
namespace {

// A step no player could tap stops the player with one message naming the
// stage, the step and what is in the way; a tap that changes nothing is named too.
class SolutionPlayerTest : public PlayTest {
protected:
    game::SolutionPlayer Play(const game::Solution& solution) {
        game::SolutionPlayer player(scene(), solution, "stage 3");
        for (int i = 0; i < 30 * 30 && player.Advance(i == 0 ? 0.0 : zv::Time::unscaledDeltaTime) ==
                                           game::SolutionPlayer::State::PLAYING;
             ++i)
            Step();
        return player;
    }
};

TEST_F(SolutionPlayerTest, AStepNoPlayerCouldTapStopsWithTheStageAndStepNamed) {
    struct Case {
        game::Solution solution;
        bool hideScreen;
        const char* message;
    };
    const game::SolutionStep shutdown{game::SolutionStep::SHUTDOWN, 0.5};
    for (const Case& c :
         {Case{{{0, 0.5}, {7, 0.5}},
               false,
               "stage 3, step 2 of 2 [7,0.50]: electromagnet 7 does not exist (the stage has 2)"},
          Case{{shutdown},
               true,
               "stage 3, step 1 of 1 [\"shutdown\",0.50]: the shutdown button is not shown"}}) {
        ASSERT_TRUE(LoadLevel(3));
        ui->UIGameplay->SetActive(!c.hideScreen);
        game::SolutionPlayer player = Play(c.solution);
        EXPECT_EQ(player.state(), game::SolutionPlayer::State::FAILED);
        EXPECT_EQ(player.error(), c.message);
        ui->UIGameplay->SetActive(true);
    }
}

TEST_F(SolutionPlayerTest, ShutdownStepsTapTheButtonAndATapThatChangesNothingIsNamed) {
    ASSERT_TRUE(LoadLevel(3));
    // Magnet 1 on, the shutdown switches it off; a second tap on a magnet
    // is a real switch as well, so the player names no miss.
    game::SolutionPlayer played = Play({{1, 0.5}, {game::SolutionStep::SHUTDOWN, 0.5}, {1, 0.2}});
    EXPECT_EQ(played.state(), game::SolutionPlayer::State::DONE) << played.error();
    EXPECT_EQ(played.taps(), 3);
    EXPECT_TRUE(played.missed().empty()) << played.missed();
    EXPECT_EQ(ui->uiGameplay->limitShutdown, game::UIGameplay::SHUTDOWN_USES - 1);
    EXPECT_TRUE(AllOn(*ElectroMagnets().at(1)));

    // A shutdown while its look is still under way does nothing.
    ASSERT_TRUE(LoadLevel(3));
    game::SolutionPlayer twice =
        Play({{1, 0.1}, {game::SolutionStep::SHUTDOWN, 0.0}, {game::SolutionStep::SHUTDOWN, 0.5}});
    EXPECT_EQ(twice.missed(), "stage 3, step 3 of 3 [\"shutdown\",0.50]: the tap did not use the shutdown");
}

}  // namespace
}  // namespace zvtest
