// SPDX-License-Identifier: MIT
#include "tests/game/play/PlayTest.h"

#include "game/screens/UIGameplay.h"
#include "game/screens/UIManager.h"

#include <chrono>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIInputSystem.h"
#include "game/GameSetup.h"
#include "game/data/SoundManager.h"
#include "game/screens/SolutionPlayer.h"

namespace zvtest {

namespace fs = std::filesystem;

// Puts a live gameplay scene under each test and drives it as a player would, by touches at screen
// pixels followed by stepped frames. SetUp and RestartEngine both end in BuildScene, which refills
// gm and ui, so pointers taken before a restart are stale. UseStageFiles redirects the assets
// folder and has to run before the LoadLevel that reads its stages. The vibrator is handed over to
// a global slot, so it outlives an engine restart; the raw pointer kept here is valid until
// TearDown clears that slot.
void PlayTest::SetUp() {
    EngineTest::SetUp();
    auto recording = std::make_unique<zv::RecordingVibrator>();
    vibrator = recording.get();
    zv::Vibrator::Set(std::move(recording));
    BuildScene();
}

void PlayTest::BuildScene() {
    game::BuildGameplayScene(scene());
    // Asked for only after the scene is built: with no manager in place, Instance() makes one on a
    // holder object of its own.
    gm = game::GameManager::Instance();
    ui = game::UIManager::Instance();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(ui, nullptr);
    Step();
    CreateScreens();
    ui->SetUIState(game::UISTATE::GAMEPLAY);
}

// The routine advances with the frames and reports through done, so the wait has to step them: 300
// frames at most.
void PlayTest::CreateScreens() {
    bool done = false;
    ui->StartRoutine(game::CreateScreens(ui, &done));
    ASSERT_TRUE(StepUntil([&] { return done; }, 300)) << "the screens are created";
}

bool PlayTest::TapButton(zv::Button* button) {
    if (!button) {
        ADD_FAILURE() << "no button to tap";
        return false;
    }
    auto* rect = button->gameObject().GetComponent<zv::RectTransform>();
    if (!rect || !button->gameObject().activeInHierarchy()) {
        ADD_FAILURE() << "button " << button->gameObject().name << " is not on screen";
        return false;
    }
    zv::Rect r = rect->GetWorldRect();
    glm::vec2 centre = (r.min + r.max) * 0.5f;
    bool inside = centre.x >= 0.0f && centre.y >= 0.0f && centre.x < static_cast<float>(zv::Screen::width) &&
                  centre.y < static_cast<float>(zv::Screen::height);
    // Asks the input system which button a touch here would reach; anything lying on top makes hit
    // differ from button. The centre of a rect from (100, 200) to (300, 260) is (200, 230).
    zv::Button* hit = scene().GetSystem<zv::UIInputSystem>().ButtonAt(centre);
    if (!inside || hit != button) {
        ADD_FAILURE() << "button " << button->gameObject().name << " at pixel (" << centre.x << ", "
                      << centre.y << ") is " << (inside ? "covered by something else" : "off the screen");
        return false;
    }
    Tap(centre);
    Step(2);
    return true;
}

void PlayTest::RestartEngine() {
    // Read before the engine goes: after UseStageFiles this is the private copy, and the new
    // engine must serve the same files.
    std::string assets = zv::Paths::AssetsFolder();
    engine.reset();
    // Each restart counts up to a new folder, restart-1 then restart-2, so no save carries over.
    fs::path data = dataDir / ("restart-" + std::to_string(++restarts_));
    fs::create_directories(data);
    zv::EngineOptions options;
    options.dataDir = data.string();
    options.assetsDir = assets;
    engine = std::make_unique<zv::Engine>(options);
    zv::Random::Seed(12345);
    // The recorder survived the old engine; without this, its earlier requests would count towards
    // the new run.
    vibrator->requests.clear();
    BuildScene();
}

void PlayTest::TearDown() {
    // The engine goes first, so nothing in the scene is left to use the vibrator or the copied
    // assets when they are removed.
    engine.reset();
    zv::Vibrator::Set(nullptr);
    if (!assetsCopy.empty()) {
        std::error_code ec;
        // Deletes the links themselves without following them, so the real assets stay. The
        // error_code form reports a failure without throwing.
        fs::remove_all(assetsCopy, ec);
    }
    EngineTest::TearDown();
}

void PlayTest::UseStageFiles(const std::map<int, std::string>& files,
                             const std::map<std::string, std::string>& templates) {
    fs::path real = zv::Paths::AssetsFolder();
    // The copy is made once per test; later calls only add or replace files in it. Its map folder
    // starts empty, so only stages given by the test exist there.
    if (assetsCopy.empty()) {
        assetsCopy = dataDir / "assets";
        fs::create_directories(assetsCopy / "Data/Map/default");
        fs::create_directories(assetsCopy / "Resources");
        fs::create_directory_symlink(real / "Settings", assetsCopy / "Settings");
        // Links each entry rather than Resources itself, so that a template can be added without
        // writing into the real folder.
        for (auto& entry : fs::directory_iterator(real / "Resources")) {
            fs::create_directory_symlink(entry.path(), assetsCopy / "Resources" / entry.path().filename());
        }
        zv::Paths::SetAssetsFolder(assetsCopy.string());
        // Resources cached while the scene was built came from the real folder and would otherwise
        // still be served.
        zv::Resources::ClearCache();
    }
    for (auto& [number, text] : files) {
        std::ofstream(assetsCopy / "Data/Map/default" / (std::to_string(number) + ".txt")) << text;
    }
    for (auto& [path, text] : templates) {
        fs::path file = assetsCopy / "Resources" / (path + ".json");
        // The copy's folders are links into the real assets: each one on the
        // way becomes a folder of its own (of links to what it held), so the
        // file lands in this test's copy, not in the source tree.
        fs::path dir = assetsCopy / "Resources";
        // Goes from the outermost folder inwards: for "Prefabs/Stage/X", opening up Prefabs
        // creates the link Stage, which the next turn opens up in the same way. Folders that are
        // already real, or do not exist yet, are skipped.
        for (const fs::path& part : fs::path(path).parent_path()) {
            dir /= part;
            if (!fs::is_symlink(dir))
                continue;
            fs::path target = fs::read_symlink(dir);
            fs::remove(dir);
            fs::create_directory(dir);
            for (auto& entry : fs::directory_iterator(target)) {
                if (entry.is_directory())
                    fs::create_directory_symlink(entry.path(), dir / entry.path().filename());
                else
                    fs::create_symlink(entry.path(), dir / entry.path().filename());
            }
        }
        fs::create_directories(file.parent_path());
        // Writing through a link would overwrite the real template, so the link is removed first.
        if (fs::is_symlink(file))
            fs::remove(file);
        std::ofstream(file) << text;
    }
}

bool PlayTest::LoadLevel(int level) {
    gm->LoadStage(level);
    // The file is read on a worker thread, which a busy machine may hold
    // back for a while: bound the wait by wall time, not by frames.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gm->isLoading() && std::chrono::steady_clock::now() < deadline)
        Step();
    // True says only that loading ended, not that the stage holds what the test expects.
    return !gm->isLoading();
}

glm::vec2 PlayTest::ScreenPointOf(const glm::vec3& world) const {
    glm::vec3 p = zv::Camera::main()->WorldToScreenPoint(world);
    return {p.x, p.y};
}

void PlayTest::TapWorld(const glm::vec3& world, int fingerId) {
    glm::vec3 p = zv::Camera::main()->WorldToScreenPoint(world);
    // Depth is checked too, since a point behind the camera can still project to a pixel within
    // the screen.
    if (p.z <= 0.0f || p.x < 0.0f || p.y < 0.0f || p.x >= static_cast<float>(zv::Screen::width) ||
        p.y >= static_cast<float>(zv::Screen::height)) {
        ADD_FAILURE() << "tap at (" << world.x << ", " << world.y << ", " << world.z << ") shows at pixel ("
                      << p.x << ", " << p.y << ") depth " << p.z << ", outside the " << zv::Screen::width
                      << "x" << zv::Screen::height << " screen: no player can touch it";
        return;
    }
    Tap({p.x, p.y}, fingerId);
}

void PlayTest::PlayStoredSolution(int level) {
    std::string error;
    std::optional<game::Solution> solution = game::StoredSolution(level, error);
    ASSERT_TRUE(solution && !solution->empty()) << "stage " << level << " has no stored solution: " << error;
    game::SolutionPlayer player(scene(), *solution, "stage " + std::to_string(level));
    // Bounded by the longest schedule a stage stores, with room to spare.
    for (int i = 0; i < 30 * 600 && player.Advance(i == 0 ? 0.0 : zv::Time::unscaledDeltaTime) ==
                                        game::SolutionPlayer::State::PLAYING;
         ++i)
        Step();
    ASSERT_NE(player.state(), game::SolutionPlayer::State::FAILED) << player.error();
    ASSERT_EQ(player.state(), game::SolutionPlayer::State::DONE)
        << "stage " << level << " is still being played";
    EXPECT_TRUE(player.missed().empty()) << player.missed();
}

void PlayTest::TapElectroMagnet(game::ElectroMagnet& electro, int fingerId) {
    TapWorld(electro.transform().position() + glm::vec3(0.0f, 0.75f, 0.0f), fingerId);
    Step(2);
}

void PlayTest::WaitForSounds() {
    ASSERT_TRUE(StepUntil([] { return game::SoundManager::Instance()->preloaded(); }, 600));
}

std::vector<game::ElectroMagnet*> PlayTest::ElectroMagnets() const {
    return engine->scene().FindObjectsOfType<game::ElectroMagnet>();
}

zv::GameObject* PlayTest::Environment() const {
    return gm->environment.Get();
}

int PlayTest::EnvironmentRoots() const {
    int count = 0;
    for (zv::Transform* root : engine->scene().RootTransforms()) {
        // A replaced stage's root can still be listed while it is being destroyed, so it is left
        // out of the count.
        if (root->gameObject().name == "Environment" && !root->gameObject().IsDestroying())
            ++count;
    }
    return count;
}

// A null entry counts as not on, and an empty list gives false. AllOff treats both the same way,
// so the two are not opposites: with one magnet on and one off, both are false.
bool PlayTest::AllOn(const game::ElectroMagnet& electro) {
    for (auto& m : electro.m_magnets) {
        if (!m || !m->isMagnetActive)
            return false;
    }
    return !electro.m_magnets.empty();
}

bool PlayTest::AllOff(const game::ElectroMagnet& electro) {
    for (auto& m : electro.m_magnets) {
        if (!m || m->isMagnetActive)
            return false;
    }
    return !electro.m_magnets.empty();
}

std::string StageText(const std::string& ds, const std::vector<PlacedObject>& objects) {
    nlohmann::json doc;
    doc["l"] = "test";
    doc["ds"] = ds;
    // Set explicitly so that a stage without objects is written as [] and not null.
    doc["objs"] = nlohmann::json::array();
    auto vec = [](const glm::vec3& v) {
        // Stage files hold whole thousandths: -3.5 becomes -3500, and 0.0004 rounds to 0.
        return nlohmann::json{{"x", std::lround(v.x * 1000.0f)},
                              {"y", std::lround(v.y * 1000.0f)},
                              {"z", std::lround(v.z * 1000.0f)}};
    };
    for (const PlacedObject& o : objects) {
        doc["objs"].push_back(
            {{"k", o.key}, {"p", vec(o.position)}, {"s", vec(o.scale)}, {"r", vec(o.rotation)}});
    }
    return doc.dump();
}

}  // namespace zvtest
