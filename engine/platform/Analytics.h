// SPDX-License-Identifier: MIT
// Analytics services: the progression/design event service and the
// social-network SDK's app events.
//
// Desktop forms append one JSON object per line to AnalyticsFile() in the
// user's data folder ("analytics.jsonl"), so a played level's events can be
// read back; recording forms keep the calls for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/platform/ServiceThread.h"

namespace zv {

enum class ProgressionStatus { START, COMPLETE, FAIL };
const char* ProgressionStatusName(ProgressionStatus status);

// The progression/design event service.
class GameAnalytics {
public:
    virtual ~GameAnalytics() = default;
    virtual void Initialize() = 0;
    // One to three progression parts; empty trailing parts are left out.
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& part1,
                                  const std::string& part2 = {}, const std::string& part3 = {}) = 0;
    virtual void DesignEvent(const std::string& eventName, float value) = 0;

    static GameAnalytics& Get();
    static void Set(std::unique_ptr<GameAnalytics> service);
};

// A boxed parameter value of an app event.
using AppEventValue = std::variant<int32_t, bool, float, std::string>;
using AppEventParameters = std::map<std::string, AppEventValue>;
std::string AppEventValueText(const AppEventValue& value);

// The social-network SDK: initialisation with callbacks, app activation, app
// events. Its callbacks run on the main thread at the frame's event point.
class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    // `onInitialized` when initialisation has completed (successfully or
    // not; ask IsInitialized), `onHideGame(isGameShown)` whenever the SDK
    // hides the game behind its own screens or shows it again.
    virtual void Init(std::function<void()> onInitialized, std::function<void(bool)> onHideGame) = 0;
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& eventName, std::optional<float> valueToSum,
                             const AppEventParameters& parameters) = 0;

    static SocialSdk& Get();
    static void Set(std::unique_ptr<SocialSdk> sdk);
};

// Where the desktop forms write; one JSON object per line. When a line
// would take the file past ANALYTICS_MAX_BYTES, the file is renamed to
// AnalyticsFile() + ".1" (replacing the one before) and a new one begun.
inline constexpr uint64_t ANALYTICS_MAX_BYTES = uint64_t{1} << 20;
std::string AnalyticsFile();
// Appends one line to AnalyticsFile(); any thread. False (logged) when it could not.
bool AppendAnalyticsLine(const std::string& jsonObject);

class DesktopGameAnalytics : public GameAnalytics {
public:
    void Initialize() override;
    void ProgressionEvent(ProgressionStatus status, const std::string& part1, const std::string& part2,
                          const std::string& part3) override;
    void DesignEvent(const std::string& eventName, float value) override;
};

class RecordingGameAnalytics : public GameAnalytics {
public:
    struct Event {
        std::string kind;  // "progression" or "design"
        ProgressionStatus status = ProgressionStatus::START;
        std::vector<std::string> parts;
        std::string name;
        float value = 0.0f;
    };
    void Initialize() override { ++initializeCount; }
    void ProgressionEvent(ProgressionStatus status, const std::string& part1, const std::string& part2,
                          const std::string& part3) override;
    void DesignEvent(const std::string& eventName, float value) override {
        events.push_back({"design", ProgressionStatus::START, {}, eventName, value});
    }
    int initializeCount = 0;
    std::vector<Event> events;
};

// Initialises on its own thread, a moment after Init; never hides the game.
class DesktopSocialSdk : public SocialSdk {
public:
    DesktopSocialSdk();
    ~DesktopSocialSdk() override;
    bool IsInitialized() const override;
    void Init(std::function<void()> onInitialized, std::function<void(bool)> onHideGame) override;
    void ActivateApp() override;
    void LogAppEvent(const std::string& eventName, std::optional<float> valueToSum,
                     const AppEventParameters& parameters) override;

private:
    uint64_t source_;
    bool initialized_ = false;
    std::function<void()> onInitialized_;
    std::function<void(bool)> onHideGame_;
    ServiceThread thread_;
};

class RecordingSocialSdk : public SocialSdk {
public:
    struct AppEvent {
        std::string name;
        std::optional<float> valueToSum;
        AppEventParameters parameters;
    };
    RecordingSocialSdk();
    ~RecordingSocialSdk() override;
    bool IsInitialized() const override { return initialized; }
    void Init(std::function<void()> onInitialized, std::function<void(bool)> onHideGame) override;
    void ActivateApp() override { ++activations; }
    void LogAppEvent(const std::string& eventName, std::optional<float> valueToSum,
                     const AppEventParameters& parameters) override {
        events.push_back({eventName, valueToSum, parameters});
    }
    // Any thread: the SDK finishes initialising (successfully or not), or
    // hides/shows the game; the callbacks run at the next event point.
    void CompleteInit(bool success);
    void HideGame(bool isGameShown);

    bool initialized = false;
    int initCalls = 0;
    int activations = 0;
    std::vector<AppEvent> events;

private:
    uint64_t source_;
    std::function<void()> onInitialized_;
    std::function<void(bool)> onHideGame_;
};

}  // namespace zv
