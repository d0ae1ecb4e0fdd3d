// SPDX-License-Identifier: MIT
// The renderer's warm-up draws, out of sight, every pipeline state play
// draws with, so that the software renderer builds no code in a frame of
// play (each state it meets for the first time costs a few milliseconds,
// the first frame of a stage dozens). Checked in a real GL context: after
// the warm-up, a stage loaded and played through its stored solution with
// the game's screens draws with no state it had not drawn before.
#include <string>
#include <vector>

#include "engine/app/Window.h"
#include "engine/render/Renderer.h"
#include "tests/game/play/PlayTest.h"
#include "tests/support/HiddenWindow.h"

namespace zvtest {
namespace {

// Gathers, each frame, the states the frame before drew with first (from
// its second Update on: the frame before its first was drawn before it was
// made, and before the warm-up).
class FirstDrawWatch : public zv::Component {
public:
    zv::Renderer* renderer = nullptr;
    std::vector<std::string> first;
    int frames = 0;
    void Update() override {
        if (frames++ == 0)
            return;
        for (const zv::DrawState& state : renderer->statesFirstDrawn())
            first.push_back("frame " + std::to_string(frames - 1) + ": " + state.Describe());
    }
};

class ShaderWarmUpTest : public PlayTest {
protected:
    void SetUp() override {
        // The context first, so that the scene's first frames draw in it.
        window = OpenHiddenWindow(270, 480);
        if (!window)
            GTEST_SKIP() << NO_GL_DISPLAY;
        window->UpdateScreenSize();
        PlayTest::SetUp();
        renderer = &scene().GetSystem<zv::Renderer>();
    }
    void TearDown() override {
        renderer = nullptr;
        // The engine's GPU copies go with the context; the scene goes first.
        engine.reset();
        window.reset();
        PlayTest::TearDown();
    }

    std::unique_ptr<zv::Window> window;
    zv::Renderer* renderer = nullptr;
};

TEST_F(ShaderWarmUpTest, AStagePlayedAfterTheWarmUpDrawsWithNoNewPipelineState) {
    constexpr int LEVEL = 29;
    CreateScreens();
    renderer->WarmUpAll();
    ASSERT_EQ(renderer->warmUpPending(), 0u);
    auto* watch = scene().CreateGameObject("First draws")->AddComponent<FirstDrawWatch>();
    watch->renderer = renderer;
    ASSERT_TRUE(LoadLevel(LEVEL));
    PlayStoredSolution(LEVEL);
    Step(120);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(watch->frames, 100);
    EXPECT_GT(renderer->stats().meshes, 0) << "the stage was drawn";
    std::string list;
    for (const std::string& line : watch->first)
        list += "\n  " + line;
    EXPECT_TRUE(watch->first.empty()) << "drawn first in play:" << list;
}

}  // namespace
}  // namespace zvtest
