// SPDX-License-Identifier: MIT
#include "game/DesignerLoop.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/FileRead.h"
#include "engine/core/JsonText.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/play/GameManager.h"
#include "game/play/Stage.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UIManager.h"
#include "game/services/Quarvel.h"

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
    gm->LoadStage(level);
}

bool SolutionReplay::Read() {
    read_ = true;
    std::string text, error;
    bool read = zv::ReadWholeFile(file, zv::MAX_STAGE_FILE_BYTES, text, error) == zv::FileReadResult::READ;
    std::optional<nlohmann::json> parsed = read ? zv::ParseJsonText(text, error) : std::nullopt;
    nlohmann::json doc = parsed ? std::move(*parsed) : nlohmann::json();
    if (!read || !parsed || !doc.is_object() || !doc.contains("solution") || !doc["solution"].is_array()) {
        Quarvel::LogError("Replay: " + file + " holds no stored solution");
        return false;
    }
    steps_ = doc["solution"];
    return true;
}

void SolutionReplay::Update() {
    GameManager* gm = GameManager::Instance();
    UIManager* ui = UIManager::Instance();
    if (!gm || !ui || gm->isLoading() || !gm->currStage)
        return;
    if (!started_ && ui->currState == UISTATE::MAINMENU && ui->uiMainMenu && ui->uiMainMenu->play &&
        ui->uiMainMenu->play->gameObject().activeInHierarchy() &&
        zv::Time::realtimeSinceStartup >= pressAt_) {
        // The player's first touch: Play on the main menu.
        if (auto* rect = ui->uiMainMenu->play->gameObject().GetComponent<zv::RectTransform>()) {
            zv::Rect r = rect->GetWorldRect();
            zv::Input::Tap((r.min + r.max) * 0.5f, 0);
            // Again a little later if the menu was still coming in.
            pressAt_ = zv::Time::realtimeSinceStartup + 1.0;
        }
        return;
    }
    if (!gm->isGameplay)
        return;
    started_ = true;
    if (!read_ && !Read())
        return;
    if (next_ >= steps_.size() || zv::Time::time < waitUntil_)
        return;
    const nlohmann::json& step = steps_[next_++];
    if (!step.is_array() || step.size() != 2 || !step[0].is_number_integer() || !step[1].is_number()) {
        Quarvel::LogError("Replay: step " + step.dump() +
                          " is not [electromagnet, seconds]; the replay stops");
        next_ = steps_.size();
        return;
    }
    std::vector<ElectroMagnet*> electros = gameObject().scene().FindObjectsOfType<ElectroMagnet>();
    int index = step[0].get<int>();
    zv::Camera* camera = zv::Camera::main();
    if (index < 0 || static_cast<size_t>(index) >= electros.size() || !camera) {
        Quarvel::LogError("Replay: no electromagnet " + std::to_string(index) + "; the replay stops");
        next_ = steps_.size();
        return;
    }
    glm::vec3 p = camera->WorldToScreenPoint(electros[static_cast<size_t>(index)]->transform().position() +
                                             glm::vec3(0.0f, 0.75f, 0.0f));
    zv::Input::Tap({p.x, p.y}, 0);
    // The tap lands in the next frame and lifts in the one after.
    waitUntil_ = zv::Time::time + step[1].get<double>() + 2.0 / std::max(1, zv::Time::targetFrameRate);
}

ZV_REGISTER_TYPE(StageFileWatch) {
    type.Field("interval", &StageFileWatch::interval).Field("level", &StageFileWatch::level);
}

ZV_REGISTER_TYPE(SolutionReplay) {
    type.Field("file", &SolutionReplay::file);
}

}  // namespace game
