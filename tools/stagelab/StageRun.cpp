// SPDX-License-Identifier: MIT
#include "tools/stagelab/StageRun.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/GameSetup.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/magnets/Magnet.h"
#include "game/play/Bomb.h"
#include "game/play/Coins.h"
#include "game/play/Finish.h"
#include "game/play/GameManager.h"
#include "game/play/Kibbo.h"
#include "game/play/Portal.h"
#include "game/play/RootObject.h"
#include "game/play/Stage.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UIManager.h"

namespace stagelab {

namespace fs = std::filesystem;

// Boots a headless engine in this process, loads one level into it and plays a schedule of taps
// frame by frame until the outcome is known. Load runs Boot and then LoadLevel; the rest relies on
// the engine, game manager and UI manager these two set up. From then on time passes through
// Frame, which keeps frames_ and seconds_ in step with the engine, while booting and loading step
// the engine directly and zero both counters afterwards. The queries read the live scene, so their
// answers hold for the current frame, apart from the electromagnets and finish positions, which
// are cached per load.
const char* OutcomeName(Outcome o) {
    switch (o) {
        case Outcome::Win:
            return "win";
        case Outcome::Lose:
            return "lose";
        case Outcome::Timeout:
            return "timeout";
    }
    // Reached by a value outside the enum, which the unchecked cast in ResultFrom can produce from
    // a foreign number.
    return "?";
}

std::optional<Schedule> ParseSchedule(const std::string& text, std::string& error) {
    return game::ParseSolution(text, error);
}

std::string ScheduleJson(const Schedule& s) {
    return game::SolutionJson(s);
}

// The outcome travels as its integer, so the order of the enumerators is part of the format.
// ResultFrom asks for each key with at(), which throws when one is missing: a new field goes into
// both functions together.
nlohmann::json ResultJson(const RunResult& r) {
    return {{"outcome", static_cast<int>(r.outcome)},
            {"bombFinished", r.bombFinished},
            {"timeLeft", r.timeLeft},
            {"coins", r.coins},
            {"frames", r.frames},
            {"seconds", r.seconds},
            {"taps", r.taps},
            {"offScreen", r.offScreen},
            {"tapMissed", r.tapMissed},
            {"missed", r.missed},
            {"error", r.error}};
}

RunResult ResultFrom(const nlohmann::json& j) {
    RunResult r;
    r.outcome = static_cast<Outcome>(j.at("outcome").get<int>());
    r.bombFinished = j.at("bombFinished").get<bool>();
    r.timeLeft = j.at("timeLeft").get<float>();
    r.coins = j.at("coins").get<int>();
    r.frames = j.at("frames").get<int>();
    r.seconds = j.at("seconds").get<double>();
    r.taps = j.at("taps").get<int>();
    r.offScreen = j.at("offScreen").get<bool>();
    r.tapMissed = j.at("tapMissed").get<bool>();
    r.missed = j.at("missed").get<std::string>();
    r.error = j.at("error").get<std::string>();
    return r;
}

StageRun::StageRun(const std::string& assets, int level) : assets_(assets), level_(level) {}

StageRun::~StageRun() {
    // The engine goes first, because the data folder deleted below is the one it was given.
    engine_.reset();
    zv::Input::Reset();
    // The asset folder is the process's: give back the one that was there.
    if (!previousAssets_.empty())
        zv::Paths::SetAssetsFolder(previousAssets_);
    // Empty when Boot never ran. The error_code overload keeps a failed delete from throwing out
    // of the destructor.
    if (!dataDir_.empty()) {
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
    }
}

bool StageRun::Load() {
    return Boot() && LoadLevel();
}

bool StageRun::Boot() {
    std::random_device rd;
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    if (ec)
        temp = "/tmp";
    // Random numbers in the name give runs going on side by side a data folder each.
    fs::path dir = temp / ("zorvane-stagelab-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir, ec);
    dataDir_ = dir.string();
    // Read before the engine is built with assets_, so that the destructor has the earlier folder
    // to put back.
    previousAssets_ = zv::Paths::AssetsFolder();
    zv::EngineOptions options;
    options.dataDir = dataDir_;
    options.assetsDir = assets_;
    options.headless = true;
    engine_ = std::make_unique<zv::Engine>(options);
    // Seeded before the scene is built, so draws made while building it come from the same
    // sequence in each run.
    zv::Random::Seed(12345);
    game::BuildGameplayScene(engine_->scene());
    gm_ = game::GameManager::Instance();
    ui_ = game::UIManager::Instance();
    if (!gm_ || !ui_) {
        error_ = "the gameplay scene has no game manager";
        return false;
    }
    engine_->Frame();
    bool screens = false;
    // The screens the gameplay state shows: the HUD with its countdown and buttons.
    ui_->StartRoutine(game::CreateScreens(ui_, &screens));
    // The routine reports through the flag whose address it was given; it gets at most 600 frames
    // to do so.
    for (int i = 0; i < 600 && !screens; ++i)
        engine_->Frame();
    if (!screens) {
        error_ = "the screens were not created";
        return false;
    }
    frames_ = 0;
    seconds_ = 0.0;
    return true;
}

bool StageRun::LoadLevel() {
    if (!gm_ || !ui_) {
        error_ = "the engine is not booted";
        return false;
    }
    // Both caches describe the stage loaded before; emptying them makes Electros and
    // FinishPositions search the scene again.
    electros_.clear();
    finishes_.clear();
    ui_->SetUIState(game::UISTATE::GAMEPLAY);
    // Played, not saved: the countdown rule (none on level 1) reads this.
    ui_->userData.level = level_;
    gm_->LoadStage(level_);
    // The limit is wall-clock time, not play time: however many frames the wait takes, it ends
    // after 20 real seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    engine_->Frame();
    while (gm_->isLoading() && std::chrono::steady_clock::now() < deadline)
        engine_->Frame();
    if (gm_->isLoading()) {
        error_ = "the stage did not load within 20 s";
        return false;
    }
    // An end to loading does not mean success: a stage must be there, with at least one kibbo in
    // it.
    if (!gm_->currStage || gm_->kibbos.empty()) {
        error_ = "the stage did not load (see the log)";
        return false;
    }
    frames_ = 0;
    seconds_ = 0.0;
    return true;
}

// An empty cache stands for "not looked up yet", so a stage without electromagnets is searched at
// each call.
std::vector<game::ElectroMagnet*> StageRun::Electros() const {
    // The stage's electromagnets stay for as long as the stage: found once.
    if (electros_.empty())
        electros_ = engine_->scene().FindObjectsOfType<game::ElectroMagnet>();
    return electros_;
}

int StageRun::MagnetCount() const {
    return static_cast<int>(Electros().size());
}

glm::vec2 StageRun::ScreenPointOf(int magnet) const {
    return game::TargetOf(engine_->scene(), magnet).point;
}

bool StageRun::OnScreen(int magnet) const {
    return game::TargetOf(engine_->scene(), magnet).tappable;
}

// One active magnet is enough. An index out of range makes at() throw; a negative one does too,
// since the cast turns it into a huge number.
bool StageRun::MagnetOn(int magnet) const {
    auto electros = Electros();
    for (auto& m : electros.at(static_cast<size_t>(magnet))->m_magnets) {
        if (m && m->isMagnetActive)
            return true;
    }
    return false;
}

void StageRun::Frame() {
    engine_->Frame();
    ++frames_;
    // Read after the engine's step, so it is the length of the frame just played; being unscaled,
    // it does not follow a change of the game's time scale.
    seconds_ += zv::Time::unscaledDeltaTime;
}

// The point is taken once, before the two frames that deliver the tap. Both frames count as play
// time. Unlike TapShutdown, this does not test whether the target is tappable.
void StageRun::Tap(int magnet) {
    zv::Input::Tap(ScreenPointOf(magnet), 0);
    Frame();
    Frame();
}

// On false no frame has been played and the clock stands where it was.
bool StageRun::TapShutdown() {
    game::SolutionTarget target = game::TargetOf(engine_->scene(), game::SolutionStep::SHUTDOWN);
    if (!target.tappable)
        return false;
    zv::Input::Tap(target.point, 0);
    Frame();
    Frame();
    return true;
}

void StageRun::Play(double seconds) {
    // The margin absorbs rounding in the summed frame times. Ten additions of the double 0.1 make
    // 0.9999999999999999, so a wait of 1.0 would otherwise play an eleventh frame.
    double end = seconds_ + seconds - 1e-9;
    while (seconds_ < end && !Decided())
        Frame();
}

bool StageRun::Won() const {
    return ui_->isWin;
}
bool StageRun::Lost() const {
    return ui_->isLose;
}
bool StageRun::Decided() const {
    return game::AttemptDecided();
}

bool StageRun::BombFinished() const {
    for (auto& b : gm_->bombs) {
        if (b && b->ro && b->ro->isFinish)
            return true;
    }
    return false;
}

bool StageRun::TimerRunning() const {
    return gm_->startTimer && level_ != 1;
}

float StageRun::TimeLeft() const {
    return ui_->uiGameplay ? ui_->uiGameplay->timer : 0.0f;
}

// Zero means no countdown, as on level 1; Run tests this before it gives TimeLeft any meaning.
float StageRun::TimeLimit() const {
    return level_ == 1 ? 0.0f : ui_->timer;
}

int StageRun::Characters() const {
    return static_cast<int>(gm_->kibbos.size());
}
int StageRun::Bombs() const {
    return static_cast<int>(gm_->bombs.size());
}

int StageRun::Portals() const {
    return static_cast<int>(engine_->scene().FindObjectsOfType<game::Portal>().size());
}

// Clearing the list as well as switching the objects off is what makes Bombs, BombFinished and
// Bodies stop counting them.
int StageRun::RemoveBombs() {
    int removed = 0;
    for (auto& b : gm_->bombs) {
        if (b) {
            b->gameObject().SetActive(false);
            ++removed;
        }
    }
    gm_->bombs.clear();
    return removed;
}

// A coin counts as taken once its collider is disabled; one without a collider adds nothing.
int StageRun::Coins() const {
    int taken = 0;
    for (game::Coins* c : engine_->scene().FindObjectsOfType<game::Coins>()) {
        zv::Collider* col = c->GetComponent<zv::Collider>();
        if (col && !col->enabled())
            taken += game::Coins::VALUE;
    }
    return taken;
}

// The order is kibbos, bombs, then other bodies. BodyPositions, BodyVelocities and BodiesFinished
// all walk this list, so within one frame the same index means the same body in each. Null entries
// are skipped, which shifts the later indexes.
std::vector<StageRun::Body> StageRun::Bodies() const {
    std::vector<Body> out;
    for (auto& k : gm_->kibbos) {
        if (k && k->skin())
            out.push_back({k->skin(), k->ro.Get()});
    }
    for (auto& b : gm_->bombs) {
        if (b)
            out.push_back({&b->gameObject(), b->ro.Get()});
    }
    // Then every other body a magnet moves (iron, the floating sled), once.
    for (auto& ref : gm_->magnets) {
        game::Magnet* m = ref.Get();
        zv::Rigidbody* rb = m ? m->RigidBody.Get() : nullptr;
        if (!rb || m->MagneticPole != game::Pole::North)
            continue;
        zv::GameObject* object = &rb->gameObject();
        // Parent and child count as one body in either direction, because a kibbo is listed by its
        // skin while the Rigidbody may sit above or below it. The test also stops several magnets
        // on one Rigidbody from listing it twice.
        bool known = std::any_of(out.begin(), out.end(), [&](const Body& b) {
            return b.object == object || b.object->transform().IsChildOf(object->transform()) ||
                   object->transform().IsChildOf(b.object->transform());
        });
        if (!known)
            out.push_back({object, nullptr});
    }
    return out;
}

std::vector<glm::vec3> StageRun::BodyPositions() const {
    std::vector<glm::vec3> out;
    for (const Body& body : Bodies())
        out.push_back(body.object->transform().position());
    return out;
}

std::vector<glm::vec3> StageRun::BodyVelocities() const {
    std::vector<glm::vec3> out;
    for (const Body& body : Bodies()) {
        zv::Rigidbody* rb = body.object->GetComponent<zv::Rigidbody>();
        if (!rb)
            rb = body.object->GetComponentInChildren<zv::Rigidbody>();
        // A body without a Rigidbody still gets an entry, zero, to keep the indexes aligned.
        out.push_back(rb ? rb->velocity() : glm::vec3(0.0f));
    }
    return out;
}

// Bodies listed only for their magnets have no root object and read as false.
std::vector<bool> StageRun::BodiesFinished() const {
    std::vector<bool> out;
    for (const Body& body : Bodies())
        out.push_back(body.ro && body.ro->isFinish);
    return out;
}

// Positions are those at the first call after loading; a finish that moves later is not followed.
std::vector<glm::vec3> StageRun::FinishPositions() const {
    if (finishes_.empty()) {
        for (game::Finish* f : engine_->scene().FindObjectsOfType<game::Finish>())
            finishes_.push_back(f->transform().position());
    }
    return finishes_;
}

int StageRun::ShutdownsLeft() const {
    return ui_->uiGameplay ? ui_->uiGameplay->limitShutdown : 0;
}

RunResult StageRun::Run(const Schedule& schedule, const RunOptions& options) {
    RunResult r;
    game::SolutionPlayer player(engine_->scene(), schedule, "stage " + std::to_string(level_));
    // The first Advance passes no time, so the player can act before any frame is played. After
    // that each frame is played first and its length handed over next.
    for (game::SolutionPlayer::State state = player.Advance(0.0);
         state == game::SolutionPlayer::State::PLAYING; state = player.Advance(zv::Time::unscaledDeltaTime)) {
        Frame();
        if (options.afterFrame)
            options.afterFrame();
    }
    r.taps = player.taps();
    r.offScreen = player.offScreen();
    r.tapMissed = !player.missed().empty();
    r.missed = player.missed();
    // The outcome, coins and time left keep their defaults here; only the tap data, error and
    // clock are filled in.
    if (player.state() == game::SolutionPlayer::State::FAILED) {
        r.error = player.error();
        r.frames = frames_;
        r.seconds = seconds_;
        return r;
    }
    // Then on until the outcome, the end of the countdown, the cap, or rest.
    double cap = seconds_ + options.maxSeconds;
    std::vector<glm::vec3> last = BodyPositions();
    double lastMoved = seconds_;
    // Rest takes two quiet checks in a row. With the last movement seen at 2.0 s, the check at
    // about 2.5 s goes on and the one at about 3.0 s stops the run.
    double checkAt = seconds_ + 0.5;
    while (!Decided() && seconds_ < cap) {
        Frame();
        if (options.afterFrame)
            options.afterFrame();
        if (options.stopAtRest && seconds_ >= checkAt) {
            checkAt = seconds_ + 0.5;
            std::vector<glm::vec3> now = BodyPositions();
            // A changed number of bodies counts as movement, since the two lists no longer pair up
            // by index.
            bool moved = now.size() != last.size();
            for (size_t i = 0; !moved && i < now.size(); ++i)
                moved = glm::distance(now[i], last[i]) > 0.01f;
            // Slow as well as back where it was: a body swinging through
            // its old place at a check is not at rest.
            for (const glm::vec3& v : BodyVelocities())
                moved = moved || glm::length(v) > 0.05f;
            if (moved) {
                lastMoved = seconds_;
                // Replaced only after movement, so slow drift adds up: 0.006 per check passes the
                // first time, but the second sees 0.012, over the 0.01 limit.
                last = now;
            } else if (seconds_ - lastMoved >= 1.0) {
                break;
            }
        }
    }
    r.bombFinished = BombFinished();
    // The order of the cases matters: a win that is also marked lost falls through to the others.
    // With a 30 s limit, an attempt decided against the player with 12 s left is a Lose, and with
    // 0 left a Timeout. Stopping at rest or at the cap is a Timeout too, unless a bomb is at the
    // finish. Without a countdown, only that bomb makes a Lose.
    if (Won() && !Lost())
        r.outcome = Outcome::Win;
    else if (BombFinished() || (Decided() && TimeLimit() > 0.0f && TimeLeft() > 0.0f))
        r.outcome = Outcome::Lose;  // a bomb at the finish, or the shutdown's uses spent
    else
        r.outcome = Outcome::Timeout;
    // Clamped so that a timer that has run below zero is reported as 0.
    r.timeLeft = TimeLimit() > 0.0f ? std::max(0.0f, TimeLeft()) : 0.0f;
    r.coins = Coins();
    r.frames = frames_;
    r.seconds = seconds_;
    return r;
}

// The engine lives for this one call. If loading fails, the result carries the error and defaults
// for the rest.
RunResult PlayStage(const std::string& assets, int level, const Schedule& schedule,
                    const RunOptions& options) {
    StageRun run(assets, level);
    if (!run.Load()) {
        RunResult r;
        r.error = run.error();
        return r;
    }
    return run.Run(schedule, options);
}

}  // namespace stagelab
