// SPDX-License-Identifier: MIT
#include <atomic>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Vibrator.h"
#include "game/data/CameraShake.h"
#include "game/data/Quarvel.h"
#include "game/data/VibrateController.h"
#include "game/screens/UIManager.h"
#include "tests/support/EngineTest.h"

namespace {

using game::Quarvel;

// Covers the game's logger and its vibration path. The logger tests write at each level with the
// debug flag on, off or changing, and read back the captured lines and errors. The vibration tests
// call the controller, which consults the switch in the screen controller's userData before it
// reaches the recording vibrator or the camera's shake. The flag, vibrator and preference store
// are process-wide, so each teardown restores them.
class QuarvelTest : public zvtest::EngineTest {
protected:
    // Needed because the release test and the toggling thread can leave the flag false, which
    // would silence ordinary lines in later tests.
    void TearDown() override {
        Quarvel::isDebugBuild = true;
        EngineTest::TearDown();
    }
};

TEST_F(QuarvelTest, DebugBuildWritesEveryLevelAsGiven) {
    Quarvel::Log("LoadStage:  7");
    Quarvel::LogWarning(std::string("careful"));
    Quarvel::LogError("Error while retrieving stage data");
    Quarvel::Log(42);
    // An error appears in both lists, the others only in Lines(). The double space survives, and
    // the number is written as text.
    EXPECT_EQ(log->Lines(), (std::vector<std::string>{"LoadStage:  7", "careful",
                                                      "Error while retrieving stage data", "42"}));
    EXPECT_EQ(log->Errors(), std::vector<std::string>{"Error while retrieving stage data"});
}

TEST_F(QuarvelTest, ReleaseBuildWritesOnlyErrors) {
    Quarvel::isDebugBuild = false;
    Quarvel::Log("x");
    Quarvel::LogWarning("x");
    Quarvel::LogError("x");
    EXPECT_EQ(log->Lines(), std::vector<std::string>{"x"});
    EXPECT_EQ(log->Errors(), std::vector<std::string>{"x"});
}

// The advertising SDK logs from its own thread while the game logs from the
// main one and the flag may change: every line arrives whole, none twice.
TEST_F(QuarvelTest, LinesFromManyThreadsArriveWhole) {
    constexpr int THREADS = 4;
    constexpr int LINES = 300;
    std::atomic<bool> stop{false};
    // Flips the flag for as long as the writers run, so whether an ordinary line is written is
    // left to chance. Only errors can be counted, since they ignore the flag.
    std::thread toggler([&] {
        bool value = false;
        while (!stop) {
            Quarvel::isDebugBuild = value;
            value = !value;
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t) {
        writers.emplace_back([t] {
            for (int n = 0; n < LINES; ++n) {
                std::string line = "thread " + std::to_string(t) + " line " + std::to_string(n);
                Quarvel::LogError(line);
                // The suffix makes a misplaced line visible: in the error list it would fail the
                // pattern below.
                Quarvel::Log(line + " info");
            }
        });
    }
    for (auto& w : writers)
        w.join();
    // Set only after the writers are joined, so the flag changes throughout their work; the
    // toggler would never end if it were joined first.
    stop = true;
    toggler.join();

    std::set<std::string> errors;
    // regex_match must cover the entire text, so a line cut short or two run together do not pass.
    const std::regex whole("thread [0-9]+ line [0-9]+");
    for (const std::string& line : log->Errors()) {
        EXPECT_TRUE(std::regex_match(line, whole)) << line;
        errors.insert(line);
    }
    // 4 threads with 300 lines each give 1200 distinct texts. The set shows that none is lost, the
    // list's own size that none is written twice.
    EXPECT_EQ(errors.size(), static_cast<size_t>(THREADS * LINES));
    EXPECT_EQ(log->Errors().size(), static_cast<size_t>(THREADS * LINES));
}

// The player's switch lives in the screen controller's record.
class VibrateControllerTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The raw pointer is taken before ownership moves to zv::Vibrator, and is valid only until
        // the vibrator is replaced.
        auto recording = std::make_unique<zv::RecordingVibrator>();
        vibrator = recording.get();
        zv::Vibrator::Set(std::move(recording));
        zv::PlayerPrefs::SetStorage(std::make_unique<zv::MemoryPlayerPrefsStorage>());
        controller = scene().CreateGameObject("Vibration")->AddComponent<game::VibrateController>();
    }
    void TearDown() override {
        zv::Vibrator::Set(nullptr);
        zv::PlayerPrefs::SetStorage(nullptr);
        EngineTest::TearDown();
    }
    // Runs one frame so that the screen controller is in place before a test reads its instance or
    // changes its switch.
    game::UIManager* MakeUIManager() {
        auto* ui = scene().CreateGameObject("UIManager")->AddComponent<game::UIManager>();
        Step();
        return ui;
    }
    zv::RecordingVibrator* vibrator = nullptr;
    game::VibrateController* controller = nullptr;
};

TEST_F(VibrateControllerTest, VibratesWhileTheSwitchIsOn) {
    game::UIManager* ui = MakeUIManager();
    ASSERT_EQ(game::UIManager::Instance(), ui);
    controller->Vib(50);
    controller->Vib(500);
    EXPECT_EQ(vibrator->requests, (std::vector<long>{50, 500}));
}

TEST_F(VibrateControllerTest, SwitchOffMeansNoPlatformCall) {
    game::UIManager* ui = MakeUIManager();
    ui->userData.vibrate = false;
    controller->Vib(500);
    // Both entry points are tried, as each must respect the switch.
    controller->DoVibrate(500);
    EXPECT_TRUE(vibrator->requests.empty());
    // Read at every call: switching back on takes effect at once.
    ui->userData.vibrate = true;
    controller->Vib(100);
    EXPECT_EQ(vibrator->requests, std::vector<long>{100});
}

// The camera's shake that stands in for a vibration on a desktop: only while
// vibration is on, harder for a longer vibration, and gone again with the
// camera exactly where it was put, also when it was put elsewhere meanwhile.
TEST_F(VibrateControllerTest, EachVibrationShakesTheCameraOnlyWhileTheSwitchIsOn) {
    game::UIManager* ui = MakeUIManager();
    zv::GameObject* camera = scene().CreateGameObject("Camera");
    camera->transform().SetPosition({0.0f, 17.0f, -5.5f});
    camera->transform().SetEulerAngles({58.0f, 0.0f, 0.0f});
    auto* shake = camera->AddComponent<game::CameraShake>();
    // The shake would otherwise stay off in an engine without a display, and every sway would
    // measure 0.
    shake->inHeadless = true;
    Step();
    const glm::vec3 rest = camera->transform().position();
    // Vibrates for the given time, then follows the camera for 30 frames and returns its greatest
    // distance from rest. It also requires the shake to be over and the position to be exactly
    // restored, so the next call starts clean.
    auto largestSway = [&](int ms) {
        controller->Vib(ms);
        float largest = 0.0f;
        for (int frame = 0; frame < 30; ++frame) {
            Step();
            largest = std::max(largest, glm::length(camera->transform().position() - rest));
        }
        EXPECT_FALSE(shake->shaking()) << ms << " ms: over within a second";
        EXPECT_EQ(camera->transform().position(), rest) << ms << " ms: back where it was";
        return largest;
    };
    float small = largestSway(50), big = largestSway(500);
    EXPECT_GT(small, 0.0f);
    // Ten times the duration must give more than twice the sway, but not ten times, because the
    // amplitude is capped; the 1% below allows for rounding.
    EXPECT_GT(big, small * 2.0f);
    EXPECT_LE(big, shake->maxAmplitude * 1.01f);

    ui->userData.vibrate = false;
    EXPECT_EQ(largestSway(500), 0.0f) << "vibration off: no shake";
    ui->userData.vibrate = true;

    // Framed elsewhere mid-shake: the shake ends there.
    controller->Vib(300);
    // Three frames leave the 300 ms shake still under way when the camera is moved. The new
    // position must then hold, neither pulled back to the old rest nor left with an offset.
    Step(3);
    camera->transform().SetPosition({2.0f, 15.0f, -4.0f});
    Step(30);
    EXPECT_EQ(camera->transform().position(), glm::vec3(2.0f, 15.0f, -4.0f));
}

TEST_F(VibrateControllerTest, NothingBeforeTheScreenControllerExists) {
    // Confirms that no instance is left from an earlier test; the switch cannot be read without
    // one, and the request is dropped.
    ASSERT_EQ(game::UIManager::Instance(), nullptr);
    controller->Vib(50);
    EXPECT_TRUE(vibrator->requests.empty());
}

TEST_F(VibrateControllerTest, DesktopVibratorAcceptsAndDoesNothing) {
    // Selects the desktop form, so the fixture's vibrator pointer must not be used after this.
    zv::Vibrator::Set(nullptr);
    MakeUIManager();
    controller->Vib(50);
    EXPECT_NE(dynamic_cast<zv::DesktopVibrator*>(&zv::Vibrator::Get()), nullptr);
}

}  // namespace
