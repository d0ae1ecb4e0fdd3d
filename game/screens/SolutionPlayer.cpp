// SPDX-License-Identifier: MIT
#include "game/screens/SolutionPlayer.h"

#include <cstdio>

#include "engine/core/JsonText.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIInputSystem.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/magnets/Magnet.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UIManager.h"

namespace game {

namespace {

// Seconds a stored step may wait: longer than any countdown.
constexpr double MAX_STEP_SECONDS = 600.0;
// A step's seconds count as passed this close to the end, so that sums of
// frame times that land a hair short of a whole number still end on it.
constexpr double STEP_SLACK = 1e-9;
// Where a finger lands on an electromagnet: the middle of its body.
constexpr float BODY_HEIGHT = 0.75f;

// Both lower edges count as inside and both upper edges as outside: with a width of 1280, x =
// 1279.9 passes and x = 1280 does not.
bool InsideWindow(glm::vec2 p) {
    return p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(zv::Screen::width) &&
           p.y < static_cast<float>(zv::Screen::height);
}

// Used for messages only. The coordinates are rounded to whole pixels, so an inside point at x =
// 1279.9 prints as 1280.
std::string Pixel(glm::vec2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", p.x, p.y);
    return buf;
}

// Queries the scene anew on each call, and the position in this list is the number a stored step
// uses for its electromagnet.
std::vector<ElectroMagnet*> Electros(zv::Scene& scene) {
    return scene.FindObjectsOfType<ElectroMagnet>();
}

// Null when the manager, its gameplay screen or the button link is missing; TargetOf reports that
// case as a button that is not shown.
zv::Button* ShutdownButton() {
    UIManager* ui = UIManager::Instance();
    UIGameplay* hud = ui ? ui->uiGameplay.Get() : nullptr;
    return hud ? hud->shutdown.Get() : nullptr;
}

// Gives 0 without a gameplay screen. TapNext and CheckLastTap compare two readings of this count
// to tell whether a shutdown tap took effect.
int ShutdownsLeft() {
    UIManager* ui = UIManager::Instance();
    return ui && ui->uiGameplay ? ui->uiGameplay->limitShutdown : 0;
}

}  // namespace

// The schedule of a parsed list, or of a document holding it as "solution".
static std::optional<Solution> SolutionFrom(const nlohmann::json& doc, std::string& error) {
    // A pointer lets the same checks below run on either form, the bare list or the member found
    // inside an object, without copying the JSON.
    const nlohmann::json* list = &doc;
    if (list->is_object()) {
        auto it = list->find("solution");
        if (it == list->end()) {
            error = "no \"solution\" member";
            return std::nullopt;
        }
        list = &*it;
    }
    if (!list->is_array()) {
        error = "a solution is a list of [electromagnet, seconds] pairs";
        return std::nullopt;
    }
    Solution s;
    for (const nlohmann::json& step : *list) {
        // This test comes first in each condition below, so step[0] and step[1] are read only from
        // an array of exactly two elements.
        bool pair = step.is_array() && step.size() == 2;
        bool shutdown = pair && step[0] == "shutdown";
        // The range is checked as a long long, so the later narrowing to int cannot overflow. A
        // stored -1 is refused, which leaves the word "shutdown" as the one way to reach the
        // SHUTDOWN value, and 1.0 is refused because it is not an integer.
        bool magnet = pair && step[0].is_number_integer() && step[0].get<long long>() >= 0 &&
                      step[0].get<long long>() <= 1000000;
        bool seconds = pair && step[1].is_number() && step[1].get<double>() >= 0.0 &&
                       step[1].get<double>() <= MAX_STEP_SECONDS;
        // One bad step rejects the whole list, since playing the rest would shift every later
        // touch. An empty list passes and gives an empty schedule.
        if (!(shutdown || magnet) || !seconds) {
            error = "bad step " + step.dump() +
                    " (want [electromagnet index >= 0 or \"shutdown\", seconds 0-600])";
            return std::nullopt;
        }
        s.push_back({shutdown ? SolutionStep::SHUTDOWN : step[0].get<int>(), step[1].get<double>()});
    }
    return s;
}

std::optional<Solution> ParseSolution(const std::string& text, std::string& error) {
    std::string why;
    std::optional<nlohmann::json> doc = zv::ParseJsonText(text, why);
    if (!doc) {
        error = "not JSON (" + why + ")";
        return std::nullopt;
    }
    return SolutionFrom(*doc, error);
}

std::string StepJson(const SolutionStep& step) {
    // Rounding to two decimals means a wait of 1.256 is written as 1.26, so a schedule that is
    // written and parsed again need not compare equal to the first.
    char buf[64];
    if (step.magnet == SolutionStep::SHUTDOWN)
        std::snprintf(buf, sizeof buf, "[\"shutdown\",%.2f]", step.wait);
    else
        std::snprintf(buf, sizeof buf, "[%d,%.2f]", step.magnet, step.wait);
    return buf;
}

std::string SolutionJson(const Solution& solution) {
    // The comma goes before each step but the first, so an empty schedule becomes "[]".
    std::string out = "[";
    for (size_t i = 0; i < solution.size(); ++i)
        out += (i ? "," : "") + StepJson(solution[i]);
    return out + "]";
}

std::optional<Solution> StoredSolutionOfFile(const std::string& path, std::string& error) {
    std::string why;
    std::optional<nlohmann::json> doc = zv::ParseJsonFile(path, why);
    if (!doc) {
        error = path + ": " + why;
        return std::nullopt;
    }
    // SolutionFrom would also accept a bare list, so this check is what limits stage files to the
    // object form.
    if (!doc->is_object()) {
        error = path + ": not a stage document";
        return std::nullopt;
    }
    auto s = SolutionFrom(*doc, why);
    if (!s)
        error = path + ": " + why;
    return s;
}

std::optional<Solution> StoredSolution(int stage, std::string& error) {
    return StoredSolutionOfFile(zv::Paths::DataFolder() + "/Map/default/" + std::to_string(stage) + ".txt",
                                error);
}

int ElectroMagnetCount(zv::Scene& scene) {
    return static_cast<int>(Electros(scene).size());
}

// A magnet index outside the scene's list reads as off. Empty entries are skipped, and one active
// magnet is enough to count the electromagnet as on.
bool ElectroMagnetOn(zv::Scene& scene, int magnet) {
    auto electros = Electros(scene);
    if (magnet < 0 || static_cast<size_t>(magnet) >= electros.size())
        return false;
    for (auto& m : electros[static_cast<size_t>(magnet)]->m_magnets) {
        if (m && m->isMagnetActive)
            return true;
    }
    return false;
}

SolutionTarget TargetOf(zv::Scene& scene, int magnet) {
    SolutionTarget t;
    if (magnet == SolutionStep::SHUTDOWN) {
        zv::Button* button = ShutdownButton();
        auto* rect = button ? button->gameObject().GetComponent<zv::RectTransform>() : nullptr;
        // The null test must stay ahead of the activity test, because a null button also leaves
        // rect null.
        if (!rect || !button->gameObject().activeInHierarchy()) {
            t.why = "the shutdown button is not shown";
            return t;
        }
        zv::Rect r = rect->GetWorldRect();
        // The point is set before the remaining checks so that their messages can name it.
        t.point = (r.min + r.max) * 0.5f;
        if (!button->interactable) {
            t.why = "the shutdown button is not interactable";
        } else if (!InsideWindow(t.point)) {
            t.why = "the shutdown button's middle " + Pixel(t.point) + " is outside the window";
        } else if (scene.GetSystem<zv::UIInputSystem>().ButtonAt(t.point) != button) {
            t.why = "the shutdown button is covered at " + Pixel(t.point);
        } else {
            t.tappable = true;
        }
        return t;
    }
    auto electros = Electros(scene);
    // The negative case is ruled out before the cast, which would otherwise turn it into a huge
    // index.
    if (magnet < 0 || static_cast<size_t>(magnet) >= electros.size()) {
        t.why = "electromagnet " + std::to_string(magnet) + " does not exist (the stage has " +
                std::to_string(electros.size()) + ")";
        return t;
    }
    zv::Camera* camera = zv::Camera::main();
    ElectroMagnet* e = electros[static_cast<size_t>(magnet)];
    if (!camera || !e->gameObject().activeInHierarchy()) {
        t.why = camera ? "electromagnet " + std::to_string(magnet) + " is not shown"
                       : "no camera shows the stage";
        return t;
    }
    glm::vec3 p = camera->WorldToScreenPoint(e->transform().position() + glm::vec3(0.0f, BODY_HEIGHT, 0.0f));
    t.point = {p.x, p.y};
    // A point with z at or below 0 is not in front of the camera, even if its x and y fall within
    // the window. TapNext searches this message for the word "outside", so a rewording must keep
    // it or offScreen() stops reporting.
    if (p.z <= 0.0f || !InsideWindow(t.point)) {
        t.why = "electromagnet " + std::to_string(magnet) + " shows at " + Pixel(t.point) + ", outside the " +
                std::to_string(zv::Screen::width) + "x" + std::to_string(zv::Screen::height) + " window";
        return t;
    }
    t.tappable = true;
    return t;
}

bool AttemptDecided() {
    UIManager* ui = UIManager::Instance();
    return ui && (ui->isWin || ui->isLose || ui->currState == UISTATE::LOSE);
}

SolutionPlayer::SolutionPlayer(zv::Scene& scene, Solution solution, std::string name)
    : scene_(scene), solution_(std::move(solution)), name_(std::move(name)) {}

// Steps are counted from 1 in messages, as in "stage 9, step 1 of 3 [0,1.25]". The index must be
// below the schedule's size.
std::string SolutionPlayer::StepName(size_t index) const {
    return name_ + ", step " + std::to_string(index + 1) + " of " + std::to_string(solution_.size()) + " " +
           StepJson(solution_[index]);
}

// Compares the state after the last tap with what TapNext recorded before it. Clearing tapped_
// makes this happen once per tap, and a filled missed_ is kept so that it names the first miss.
void SolutionPlayer::CheckLastTap() {
    if (!tapped_)
        return;
    tapped_ = false;
    // TapNext has already moved next_ on, so the step just tapped is the one before it.
    const SolutionStep& step = solution_[next_ - 1];
    if (!missed_.empty())
        return;
    if (step.magnet == SolutionStep::SHUTDOWN) {
        if (ShutdownsLeft() == shutdownsBefore_)
            missed_ = StepName(next_ - 1) + ": the tap did not use the shutdown";
    } else if (ElectroMagnetOn(scene_, step.magnet) == magnetWasOn_ && !AttemptDecided()) {
        missed_ =
            StepName(next_ - 1) + ": the tap did not switch electromagnet " + std::to_string(step.magnet);
    }
}

// Needs next_ to be below the schedule's size, which Advance checks first. On failure nothing is
// tapped and next_ stays on the failing step.
bool SolutionPlayer::TapNext() {
    const SolutionStep& step = solution_[next_];
    SolutionTarget target = TargetOf(scene_, step.magnet);
    if (!target.tappable) {
        offScreen_ = step.magnet != SolutionStep::SHUTDOWN && target.why.find("outside") != std::string::npos;
        error_ = StepName(next_) + ": " + target.why;
        state_ = State::FAILED;
        return false;
    }
    // The reading has to be taken before the tap is sent, or CheckLastTap would have nothing to
    // compare with.
    if (step.magnet == SolutionStep::SHUTDOWN)
        shutdownsBefore_ = ShutdownsLeft();
    else
        magnetWasOn_ = ElectroMagnetOn(scene_, step.magnet);
    zv::Input::Tap(target.point, 0);
    ++taps_;
    ++next_;
    tapped_ = true;
    // One frame for the finger to land and one for it to lift; Advance counts these down before it
    // starts adding up the wait.
    delivering_ = 2;
    waited_ = 0.0;
    return true;
}

// The first call taps at once. The second and third count delivery down from 2 to 0, and the third
// also checks the tap. With a wait of 0.05 and frames of 1/60 second, calls four to six add up the
// wait and the sixth sends the next tap.
SolutionPlayer::State SolutionPlayer::Advance(double frameSeconds) {
    if (state_ != State::PLAYING)
        return state_;
    if (delivering_ > 0) {
        // The frames that deliver the tap are not part of its step's seconds.
        if (--delivering_ > 0)
            return state_;
        CheckLastTap();
    } else if (taps_ > 0) {
        waited_ += frameSeconds;
    }
    // Tested ahead of the wait, so a decided attempt ends play without sitting out the step's
    // remaining seconds.
    if (AttemptDecided()) {
        state_ = State::DONE;
        return state_;
    }
    if (taps_ > 0 && waited_ < solution_[next_ - 1].wait - STEP_SLACK)
        return state_;
    // This comes after the wait check, so the last step's seconds pass too before play is done. An
    // empty schedule ends here on the first call.
    if (next_ >= solution_.size()) {
        state_ = State::DONE;
        return state_;
    }
    // The result can be ignored because a failed tap has already set state_ to FAILED, which the
    // next line returns.
    TapNext();
    return state_;
}

}  // namespace game
