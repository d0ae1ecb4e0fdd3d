// SPDX-License-Identifier: MIT
#include "game/DesignerLoop.h"

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIInputSystem.h"
#include "game/data/Quarvel.h"
#include "game/play/GameManager.h"
#include "game/play/Stage.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UIManager.h"

namespace game {

namespace fs = std::filesystem;

void StageFileWatch::Start() {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->stageFile.empty())
        return;
    std::error_code ec;
    seen_ = fs::last_write_time(gm->stageFile, ec);
    known_ = !ec;
}

void StageFileWatch::Update() {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->stageFile.empty())
        return;
    waited_ += zv::Time::unscaledDeltaTime;
    if (waited_ < interval)
        return;
    waited_ = 0.0f;
    std::error_code ec;
    fs::file_time_type now = fs::last_write_time(gm->stageFile, ec);
    if (ec || (known_ && now == seen_) || gm->isLoading())
        return;  // gone for a moment (an editor saving), unchanged, or a load under way
    bool first = !known_;
    seen_ = now;
    known_ = true;
    if (first)
        return;
    Quarvel::Log("Stage file " + gm->stageFile + " changed; loading it again");
    // Templates edited along with the stage show in this load too.
    if (int dropped = zv::Resources::DropChangedTemplates())
        Quarvel::Log(std::to_string(dropped) + " changed template(s) are read again");
    gm->LoadStage(level);
}

namespace {

// Runs each replay's player at the end of the frame, between two frames, as
// the headless drivers run theirs: a tap made there lands in the next frame,
// and a check made there sees everything the frame did (a button's click
// comes after every Update).
class SolutionReplayClock : public zv::SceneSystem {
public:
    std::vector<zv::Ref<SolutionReplay>> replays;
    void EndOfFrame() override {
        for (auto& replay : replays) {
            if (replay && replay->gameObject().activeInHierarchy() && replay->enabled())
                replay->FrameEnded();
        }
    }
};

}  // namespace

void SolutionReplay::Start() {
    gameObject().scene().GetSystem<SolutionReplayClock>().replays.emplace_back(this);
}

void SolutionReplay::Finish(Outcome outcome) {
    outcome_ = outcome;
    if (quitAtOutcome && outcome == Outcome::NOT_WON)
        if (zv::Engine* engine = zv::Engine::Current())
            engine->RequestQuit();
}

std::string SolutionReplay::Name() const {
    return name.empty() ? file : name;
}

void SolutionReplay::Update() {
    GameManager* gm = GameManager::Instance();
    UIManager* ui = UIManager::Instance();
    if (player_ || outcome_ != Outcome::PENDING || !gm || !ui || gm->isLoading() || !gm->currStage)
        return;
    if (ui->currState == UISTATE::MAINMENU && ui->uiMainMenu && ui->uiMainMenu->play &&
        zv::Time::realtimeSinceStartup >= pressAt_) {
        // The player's first touch: Play on the main menu, once it is shown
        // and nothing covers it; again a little later if the menu was still
        // coming in.
        zv::Button* play = ui->uiMainMenu->play.Get();
        auto* rect = play->gameObject().GetComponent<zv::RectTransform>();
        if (rect && play->interactable && play->gameObject().activeInHierarchy()) {
            zv::Rect r = rect->GetWorldRect();
            glm::vec2 centre = (r.min + r.max) * 0.5f;
            if (gameObject().scene().GetSystem<zv::UIInputSystem>().ButtonAt(centre) == play) {
                zv::Input::Tap(centre, 0);
                pressAt_ = zv::Time::realtimeSinceStartup + 1.0;
            }
        }
    }
}

void SolutionReplay::FrameEnded() {
    GameManager* gm = GameManager::Instance();
    UIManager* ui = UIManager::Instance();
    if (!gm || !ui)
        return;
    if (outcome_ != Outcome::PENDING) {
        // Quit once the outcome's screen has come up, so that what it does on
        // entry (the record saved on a win) is done.
        if (quitAtOutcome && (ui->currState == UISTATE::WIN || ui->currState == UISTATE::LOSE))
            if (zv::Engine* engine = zv::Engine::Current())
                engine->RequestQuit();
        return;
    }
    if (!player_) {
        if (gm->isLoading() || !gm->currStage || !gm->isGameplay || ui->currState != UISTATE::GAMEPLAY)
            return;
        std::string error;
        std::optional<Solution> solution = StoredSolutionOfFile(file, error);
        if (!solution) {
            Quarvel::LogError("Replay: " + error + "; nothing is replayed");
            Finish(Outcome::NOT_WON);
            return;
        }
        player_ = std::make_unique<SolutionPlayer>(gameObject().scene(), std::move(*solution), Name());
        player_->Advance(0.0);
    } else {
        player_->Advance(zv::Time::deltaTime);
    }
    if (!player_->missed().empty() && !missReported_) {
        missReported_ = true;
        Quarvel::LogError("Replay: " + player_->missed());
    }
    switch (player_->state()) {
        case SolutionPlayer::State::PLAYING:
            return;
        case SolutionPlayer::State::FAILED:
            Quarvel::LogError("Replay: " + player_->error() + "; the replay stops");
            Finish(Outcome::NOT_WON);
            return;
        case SolutionPlayer::State::DONE:
            break;
    }
    if (ui->isWin && !ui->isLose) {
        zv::Log::Info("Replay: " + Name() + " won after " + std::to_string(player_->taps()) + " taps");
        Finish(Outcome::WON);
    } else if (AttemptDecided()) {
        Quarvel::LogError("Replay: " + Name() + " was lost after " + std::to_string(player_->taps()) +
                          " taps");
        Finish(Outcome::NOT_WON);
    }
}

ZV_REGISTER_TYPE(StageFileWatch) {
    type.Field("interval", &StageFileWatch::interval).Field("level", &StageFileWatch::level);
}

ZV_REGISTER_TYPE(SolutionReplay) {
    type.Field("file", &SolutionReplay::file)
        .Field("name", &SolutionReplay::name)
        .Field("quitAtOutcome", &SolutionReplay::quitAtOutcome);
}

}  // namespace game
