// SPDX-License-Identifier: MIT
#include "engine/app/Engine.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/app/Gamepads.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/JsonText.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Paths.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/Worker.h"
#include "engine/resources/Resources.h"

namespace zv {

namespace {
Engine* currentEngine = nullptr;
// Floating error allowed when comparing accumulated time with a fixed step.
constexpr double STEP_EPSILON = 1e-9;
// Fixed steps a settings file may ask for: finer ones cost more than a frame
// can give, coarser ones let bodies pass through each other.
constexpr double MIN_FIXED_STEP = 1.0 / 1000;
constexpr double MAX_FIXED_STEP = 1.0 / 10;
// Catch-up per frame is capped: after a stall the rest of the time is dropped
// rather than simulated. 20 steps cover a 60 Hz frame at the finest step.
constexpr int MAX_FIXED_STEPS_PER_FRAME = 20;
}  // namespace

Engine::Engine(const EngineOptions& options) : options_(options) {
    Time::Reset();
    Input::Reset();
    Screen::Reset();
    MainThread::Clear();
    PlatformEvents::Clear();
    // The mixer outlives engines (the sound device holds it); a new run starts silent.
    AudioMixer::Get().Reset();
    NullAudioDevice::Reset();
    Paths::Init({}, options.dataDir);
    if (!options.assetsDir.empty())
        Paths::SetAssetsFolder(options.assetsDir);
    Resources::ClearCache();
    Layers::ResetDefaults();
    Layers::Load(Paths::SettingsFolder() + "/Layers.json");
    LoadTimeSettings();
    scene_ = std::make_unique<Scene>();
    Scene::SetActive(scene_.get());
    currentEngine = this;
}

Engine::~Engine() {
    // Finish outstanding file reads before the scene and its requests go.
    Worker::Drain();
    MainThread::Clear();
    scene_.reset();
    Scene::SetActive(nullptr);
    if (currentEngine == this)
        currentEngine = nullptr;
}

Engine* Engine::Current() {
    return currentEngine;
}

void Engine::LoadTimeSettings() {
    std::string file = Paths::SettingsFolder() + "/Time.json";
    if (!std::ifstream(file))
        return;
    std::string error;
    std::optional<nlohmann::json> parsed = ParseJsonFile(file, error);
    if (!parsed || !parsed->is_object()) {
        Log::Error("Engine: ", file, " is not valid JSON (", parsed ? "not an object" : error,
                   "); using default time settings");
        return;
    }
    nlohmann::json& doc = *parsed;
    if (doc.contains("fixedDeltaTime") && doc["fixedDeltaTime"].is_number()) {
        double step = doc["fixedDeltaTime"].get<double>();
        if (step >= MIN_FIXED_STEP && step <= MAX_FIXED_STEP) {
            Time::fixedDeltaTime = static_cast<float>(step);
        } else {
            Log::Error("Engine: ", file, ": fixedDeltaTime ", step, " is outside [", MIN_FIXED_STEP, ", ",
                       MAX_FIXED_STEP, "]; keeping ", Time::fixedDeltaTime);
        }
    }
    if (doc.contains("maximumDeltaTime") && doc["maximumDeltaTime"].is_number() &&
        doc["maximumDeltaTime"] > 0) {
        Time::maximumDeltaTime = doc["maximumDeltaTime"].get<float>();
    }
    if (doc.contains("targetFrameRate") && doc["targetFrameRate"].is_number_integer() &&
        doc["targetFrameRate"] > 0) {
        Time::targetFrameRate = doc["targetFrameRate"].get<int>();
    }
}

void Engine::Frame() {
    // Headless frames must be reproducible: a worker request in flight (a
    // stage file read) completes here, before this frame's posted
    // completions run, however long the worker takes. The window keeps its
    // requests asynchronous.
    Worker::Drain();
    Frame(1.0 / std::max(Time::targetFrameRate, 1));
}

void Engine::Frame(double realSeconds) {
    Scene::SetActive(scene_.get());
    ++Time::frameCount;
    Time::unscaledDeltaTime = static_cast<float>(realSeconds);
    Time::realtimeSinceStartup += realSeconds;
    double clamped = std::min(realSeconds, static_cast<double>(Time::maximumDeltaTime));
    float scaled = static_cast<float>(clamped * std::max(Time::timeScale, 0.0f));
    Time::deltaTime = scaled;
    Time::time += scaled;

    Gamepads::Poll();
    Input::BeginFrame();
    MainThread::RunPosted();
    // The one point where platform services' events reach the game.
    PlatformEvents::Deliver();

    accumulator_ += scaled;
    double step = Time::fixedDeltaTime;
    int steps = 0;
    while (step > 0.0 && accumulator_ + STEP_EPSILON >= step) {
        if (steps++ == MAX_FIXED_STEPS_PER_FRAME) {
            accumulator_ = std::fmod(accumulator_, step);
            break;
        }
        accumulator_ -= step;
        Time::fixedTime += step;
        Time::inFixedTimeStep = true;
        Time::deltaTime = Time::fixedDeltaTime;
        scene_->RunFixedUpdate();
        scene_->RunFixedSystems();
        ++Time::fixedStepCount;
        scene_->RunFixedRoutines();
        Time::inFixedTimeStep = false;
        Time::deltaTime = scaled;
    }
    if (accumulator_ < 0.0)
        accumulator_ = 0.0;

    scene_->RunStartAndUpdate();
    scene_->RunAfterUpdateSystems();
    scene_->RunDraw();
    scene_->RunEndOfFrame();
}

void Engine::SendApplicationPause(bool paused) {
    scene_->SendApplicationPause(paused);
}

}  // namespace zv
