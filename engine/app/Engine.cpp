// SPDX-License-Identifier: MIT
#include "engine/app/Engine.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/app/Gamepads.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/JsonText.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Paths.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/VideoSource.h"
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
// The longest frame the game time advances by: from a 100 fps frame to a second.
constexpr double MIN_MAXIMUM_DELTA = 0.01;
constexpr double MAX_MAXIMUM_DELTA = 1.0;
constexpr double MIN_FRAME_RATE = 10;
constexpr double MAX_FRAME_RATE = 1000;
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
    // Asynchronous loads read and decode on the worker.
    Resources::SetLoadThread(&Worker::Post);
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
    // Loads asked for with no engine (resource tests) run on the main thread.
    Resources::SetLoadThread(nullptr);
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
    std::string error;
    bool absent = false;
    std::optional<nlohmann::json> parsed = ParseJsonFile(file, error, MAX_SETTINGS_FILE_BYTES, &absent);
    if (absent)
        return;
    if (!parsed || !parsed->is_object()) {
        Log::Error("Engine: ", file, " is not valid JSON (", parsed ? "not an object" : error,
                   "); using default time settings");
        return;
    }
    const nlohmann::json& doc = *parsed;
    // Each setting has its range; a value outside it (or not a number) keeps
    // the default and says so.
    auto read = [&](const char* name, double low, double high, bool whole, auto& out) {
        auto it = doc.find(name);
        if (it == doc.end())
            return;
        bool number = whole ? it->is_number_integer() : it->is_number();
        double value = number ? it->get<double>() : 0.0;
        if (number && value >= low && value <= high) {
            out = static_cast<std::remove_reference_t<decltype(out)>>(value);
            return;
        }
        Log::Error("Engine: ", file, ": ", name, " ", it->dump(), " is outside [", low, ", ", high, "]",
                   whole ? " or not a whole number" : "", "; keeping ", out);
    };
    read("fixedDeltaTime", MIN_FIXED_STEP, MAX_FIXED_STEP, false, Time::fixedDeltaTime);
    read("maximumDeltaTime", MIN_MAXIMUM_DELTA, MAX_MAXIMUM_DELTA, false, Time::maximumDeltaTime);
    read("targetFrameRate", MIN_FRAME_RATE, MAX_FRAME_RATE, true, Time::targetFrameRate);
}

void Engine::Frame() {
    // Headless frames must be reproducible: a worker request in flight (a
    // stage file read) completes here, before this frame's posted
    // completions run, however long the worker takes. The window keeps its
    // requests asynchronous. So does a video whose file has arrived: its
    // decoder fills its queue before the frame (files still being fetched
    // are not waited for, like any HTTP request).
    {
        FrameProfile::Timer timer(FrameProfile::WAIT);
        Worker::Drain();
        VideoSource::Get().Settle();
    }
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

    {
        FrameProfile::Timer timer(FrameProfile::EVENTS);
        Gamepads::Poll();
        Input::BeginFrame();
    }
    {
        FrameProfile::Timer timer(FrameProfile::POSTED);
        MainThread::RunPosted();
        // The one point where platform services' events reach the game.
        PlatformEvents::Deliver();
    }

    accumulator_ += scaled;
    double step = Time::fixedDeltaTime;
    int steps = 0;
    FrameProfile::Timer fixedTimer(FrameProfile::FIXED);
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
    fixedTimer.Stop();

    {
        FrameProfile::Timer timer(FrameProfile::UPDATE);
        scene_->RunStartAndUpdate();
    }
    {
        FrameProfile::Timer timer(FrameProfile::AFTER_UPDATE);
        scene_->RunAfterUpdateSystems();
    }
    {
        FrameProfile::Timer timer(FrameProfile::DRAW);
        scene_->RunDraw();
    }
    FrameProfile::Timer timer(FrameProfile::END_OF_FRAME);
    scene_->RunEndOfFrame();
}

void Engine::SendApplicationPause(bool paused) {
    // Sound stops with the application (the window losing focus or going
    // to the taskbar) and goes on where it stood when it comes back.
    AudioMixer::Get().SetApplicationPaused(paused);
    scene_->SendApplicationPause(paused);
}

void Engine::SendApplicationQuit() {
    Scene::SetActive(scene_.get());
    scene_->SendApplicationQuit();
}

}  // namespace zv
