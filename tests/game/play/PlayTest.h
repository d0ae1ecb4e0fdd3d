// SPDX-License-Identifier: MIT
// Fixture of the stage-play tests: the real gameplay scene (managers,
// solver, camera) over the real templates and stage files, a recording
// vibrator, and helpers to load stages, tap objects on screen and reach the
// stage's cast. Stage files written by a test go to a private copy of the
// data folder whose templates are the real ones.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/platform/Vibrator.h"
#include "engine/ui/Button.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/magnets/Magnet.h"
#include "game/play/GameManager.h"
#include "game/screens/UIManager.h"
#include "tests/support/EngineTest.h"

namespace zvtest {

class PlayTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves these stage files (number -> text) instead of the shipped ones;
    // extra templates (resource path -> JSON) are added beside the real ones.
    void UseStageFiles(const std::map<int, std::string>& files,
                       const std::map<std::string, std::string>& templates = {});
    // Starts a load and runs frames until it has ended; false if it did not.
    bool LoadLevel(int level);
    // Creates every screen as the boot does (without starting a stage load).
    void CreateScreens();
    // A tap at the centre of a button, then the frames to deliver it. Fails
    // the test (false) when a player could not tap it there: off the
    // screen, hidden, or covered by something else.
    bool TapButton(zv::Button* button);
    // A tap on the screen point where a world position shows. A point that
    // shows outside the screen (or behind the camera) is no touch a player
    // could make: the test fails there and nothing is tapped.
    void TapWorld(const glm::vec3& world, int fingerId = 0);
    // A tap on an electromagnet's touch target, then the frames to deliver it.
    void TapElectroMagnet(game::ElectroMagnet& electro, int fingerId = 0);
    // Plays a shipped stage's stored solution through the game's one player
    // of solutions (game::SolutionPlayer): taps on the electromagnets, and on
    // the gameplay screen's shutdown button for a shutdown step. Fails the
    // test at a step no player could tap.
    void PlayStoredSolution(int level);
    glm::vec2 ScreenPointOf(const glm::vec3& world) const;
    // Ends this engine and starts the gameplay scene afresh in a new one,
    // with an empty save folder of its own and the fixture's random seed.
    void RestartEngine();
    // Runs frames until the sound manager has its clips.
    void WaitForSounds();

    std::vector<game::ElectroMagnet*> ElectroMagnets() const;
    zv::GameObject* Environment() const;
    int EnvironmentRoots() const;
    static bool AllOn(const game::ElectroMagnet& electro);
    static bool AllOff(const game::ElectroMagnet& electro);

    game::GameManager* gm = nullptr;
    game::UIManager* ui = nullptr;
    zv::RecordingVibrator* vibrator = nullptr;
    std::filesystem::path assetsCopy;

    // Builds the scene a test plays in; by default the gameplay scene,
    // stepped once and put in the gameplay state.
    virtual void BuildScene();

private:
    int restarts_ = 0;
};

// A stage document from a dictionary and object records written compactly:
// each object is {key, {px, py, pz}, {sx, sy, sz}, {rx, ry, rz}} in scene units.
struct PlacedObject {
    int key;
    glm::vec3 position{0.0f};
    glm::vec3 scale{1.0f};
    glm::vec3 rotation{0.0f};
};
std::string StageText(const std::string& ds, const std::vector<PlacedObject>& objects);

}  // namespace zvtest
