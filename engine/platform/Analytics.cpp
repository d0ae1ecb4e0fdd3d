// SPDX-License-Identifier: MIT
#include "engine/platform/Analytics.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/ServiceSlot.h"

namespace zv {

namespace {

std::mutex fileMutex;

ServiceSlot<GameAnalytics, DesktopGameAnalytics>& AnalyticsSlot() {
    static ServiceSlot<GameAnalytics, DesktopGameAnalytics> slot;
    return slot;
}
ServiceSlot<SocialSdk, DesktopSocialSdk>& SocialSlot() {
    static ServiceSlot<SocialSdk, DesktopSocialSdk> slot;
    return slot;
}

enum SocialEvent { INITIALIZED = 1, HIDE_GAME = 2 };

nlohmann::json ValueJson(const AppEventValue& value) {
    return std::visit([](const auto& v) { return nlohmann::json(v); }, value);
}

double Now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::START:
            return "Start";
        case ProgressionStatus::COMPLETE:
            return "Complete";
        case ProgressionStatus::FAIL:
            return "Fail";
    }
    return "?";
}

std::string AppEventValueText(const AppEventValue& value) {
    return ValueJson(value).dump();
}

GameAnalytics& GameAnalytics::Get() {
    return AnalyticsSlot().Get();
}

void GameAnalytics::Set(std::unique_ptr<GameAnalytics> service) {
    AnalyticsSlot().Set(std::move(service));
}

SocialSdk& SocialSdk::Get() {
    return SocialSlot().Get();
}

void SocialSdk::Set(std::unique_ptr<SocialSdk> sdk) {
    SocialSlot().Set(std::move(sdk));
}

std::string AnalyticsFile() {
    return Paths::UserDataFolder() + "/analytics.jsonl";
}

bool AppendAnalyticsLine(const std::string& jsonObject) {
    std::lock_guard lock(fileMutex);
    std::string file = AnalyticsFile();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    std::ofstream out(file, std::ios::app);
    if (out)
        out << jsonObject << '\n';
    if (!out) {
        Log::Error("Analytics: cannot append to ", file);
        return false;
    }
    return true;
}

void DesktopGameAnalytics::Initialize() {
    AppendAnalyticsLine(nlohmann::json{{"time", Now()}, {"kind", "initialize"}}.dump());
}

void DesktopGameAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& part1,
                                            const std::string& part2, const std::string& part3) {
    nlohmann::json parts = nlohmann::json::array({part1});
    if (!part2.empty())
        parts.push_back(part2);
    if (!part2.empty() && !part3.empty())
        parts.push_back(part3);
    AppendAnalyticsLine(nlohmann::json{
        {"time", Now()},
        {"kind", "progression"},
        {"status", ProgressionStatusName(status)},
        {"parts", parts}}.dump());
}

void DesktopGameAnalytics::DesignEvent(const std::string& eventName, float value) {
    AppendAnalyticsLine(
        nlohmann::json{{"time", Now()}, {"kind", "design"}, {"event", eventName}, {"value", value}}.dump());
}

void RecordingGameAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& part1,
                                              const std::string& part2, const std::string& part3) {
    Event e{"progression", status, {part1}, {}, 0.0f};
    if (!part2.empty())
        e.parts.push_back(part2);
    if (!part2.empty() && !part3.empty())
        e.parts.push_back(part3);
    events.push_back(std::move(e));
}

DesktopSocialSdk::DesktopSocialSdk() : source_(PlatformEvents::NewSource()) {}

DesktopSocialSdk::~DesktopSocialSdk() = default;

bool DesktopSocialSdk::IsInitialized() const {
    return initialized_;
}

void DesktopSocialSdk::Init(std::function<void()> onInitialized, std::function<void(bool)> onHideGame) {
    onInitialized_ = std::move(onInitialized);
    onHideGame_ = std::move(onHideGame);
    // Listeners are cleared by every new engine: listen again with each Init.
    PlatformEvents::Listen(source_, [this](const PlatformEvent& event) {
        if (event.type == INITIALIZED) {
            initialized_ = true;
            if (onInitialized_)
                onInitialized_();
        } else if (event.type == HIDE_GAME && onHideGame_) {
            onHideGame_(event.value != 0);
        }
    });
    uint64_t source = source_;
    thread_.Post(0.05, [source] { PlatformEvents::Push({source, INITIALIZED, {}, 1}); });
}

void DesktopSocialSdk::ActivateApp() {
    AppendAnalyticsLine(nlohmann::json{{"time", Now()}, {"kind", "activate"}}.dump());
}

void DesktopSocialSdk::LogAppEvent(const std::string& eventName, std::optional<float> valueToSum,
                                   const AppEventParameters& parameters) {
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [key, value] : parameters)
        params[key] = ValueJson(value);
    nlohmann::json line{{"time", Now()}, {"kind", "app"}, {"event", eventName}, {"parameters", params}};
    if (valueToSum)
        line["valueToSum"] = *valueToSum;
    AppendAnalyticsLine(line.dump());
}

RecordingSocialSdk::RecordingSocialSdk() : source_(PlatformEvents::NewSource()) {}

RecordingSocialSdk::~RecordingSocialSdk() {
    PlatformEvents::Forget(source_);
}

void RecordingSocialSdk::Init(std::function<void()> onInitialized, std::function<void(bool)> onHideGame) {
    ++initCalls;
    onInitialized_ = std::move(onInitialized);
    onHideGame_ = std::move(onHideGame);
    PlatformEvents::Listen(source_, [this](const PlatformEvent& event) {
        if (event.type == INITIALIZED) {
            initialized = event.value != 0;
            if (onInitialized_)
                onInitialized_();
        } else if (event.type == HIDE_GAME && onHideGame_) {
            onHideGame_(event.value != 0);
        }
    });
}

void RecordingSocialSdk::CompleteInit(bool success) {
    PlatformEvents::Push({source_, INITIALIZED, {}, success ? 1 : 0});
}

void RecordingSocialSdk::HideGame(bool isGameShown) {
    PlatformEvents::Push({source_, HIDE_GAME, {}, isGameShown ? 1 : 0});
}

}  // namespace zv
