// SPDX-License-Identifier: MIT
#include "game/screens/ScreenServices.h"

#include <cstdio>

#include "engine/platform/ServiceSlot.h"
#include "game/data/Quarvel.h"
#include "game/screens/GameEvents.h"

namespace game {

namespace {

// Routes the screens' advert and analytics requests to whichever services are installed. Get and
// Install share the one slot held here, a local static built on first use, so it is ready however
// early a screen asks. The logging form turns requests into log lines, with ValueText and Joined
// making the text. The recording form appends requests to `calls` and parks a rewarded video's two
// callbacks until Earn or Cancel ends it.
zv::ServiceSlot<ScreenServices, LoggedScreenServices>& Installed() {
    static zv::ServiceSlot<ScreenServices, LoggedScreenServices> slot;
    return slot;
}

// The variant knows which type it holds, so a bool prints as a word and not as 1 or 0. The last
// line is reached only by a string.
std::string ValueText(const EventValue& value) {
    if (const int* i = std::get_if<int>(&value))
        return std::to_string(*i);
    if (const bool* b = std::get_if<bool>(&value))
        return *b ? "true" : "false";
    return std::get<std::string>(value);
}

// The colon depends on the text so far: {"00012", "35"} gives "00012:35", and an empty list gives
// "".
std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : ":") + p;
    return out;
}

}  // namespace

ScreenServices& ScreenServices::Get() {
    return Installed().Get();
}

std::shared_ptr<ScreenServices> ScreenServices::Install(std::shared_ptr<ScreenServices> services) {
    return Installed().Exchange(std::move(services));
}

void LoggedScreenServices::ShowBanner() {
    Quarvel::Log("Banner shown");
}

void LoggedScreenServices::ShowCPVideo() {
    Quarvel::Log("Cross-promotion video shown");
}

void LoggedScreenServices::HideCPVideo() {
    Quarvel::Log("Cross-promotion video hidden");
}

void LoggedScreenServices::ShowInterstitial() {
    Quarvel::Log("Interstitial asked for; none is loaded");
}

bool LoggedScreenServices::IsRewardedVideoReady() {
    return false;
}

// Neither callback is kept or run, in step with IsRewardedVideoReady being false, so a caller must
// not wait for one.
void LoggedScreenServices::ShowRewardedVideo(std::function<void()>, std::function<void()>) {
    Quarvel::Log("Rewarded video asked for; none is loaded");
}

void LoggedScreenServices::SendProgressionEvent(ProgressionStatus status, std::vector<std::string> parts) {
    Quarvel::Log(std::string("Progression ") + zv::ProgressionStatusName(status) + " " +
                 GameEvents::Version() + ":" + Joined(parts));
}

void LoggedScreenServices::SendDesignEvent(const std::string& eventName, float value) {
    Quarvel::Log("Design event " + eventName + " " + std::to_string(value));
}

void LoggedScreenServices::SendAnalyticEvent(const std::string& eventName, const std::string& parameterName,
                                             const EventValue& value) {
    Quarvel::Log("App event " + eventName + " " + parameterName + "=" + ValueText(value));
}

// Returns copies in the order of the calls; an empty `name` matches every name.
std::vector<RecordingScreenServices::Call> RecordingScreenServices::Of(const std::string& kind,
                                                                       const std::string& name) const {
    std::vector<Call> out;
    for (const Call& c : calls) {
        if (c.kind == kind && (name.empty() || c.name == name))
            out.push_back(c);
    }
    return out;
}

bool RecordingScreenServices::Earn() {
    if (!earned_)
        return false;
    // Both callbacks are cleared before this one runs, so it can ask for another video without
    // losing the new pair, and a second Earn or Cancel finds nothing pending.
    auto earned = std::move(earned_);
    earned_ = nullptr;
    cancelled_ = nullptr;
    earned();
    return true;
}

bool RecordingScreenServices::Cancel() {
    if (!cancelled_)
        return false;
    auto cancelled = std::move(cancelled_);
    earned_ = nullptr;
    cancelled_ = nullptr;
    cancelled();
    return true;
}

void RecordingScreenServices::ShowBanner() {
    calls.push_back({"ShowBanner", "", {}, 0});
}

void RecordingScreenServices::ShowCPVideo() {
    calls.push_back({"ShowCPVideo", "", {}, 0});
}

void RecordingScreenServices::HideCPVideo() {
    calls.push_back({"HideCPVideo", "", {}, 0});
}

void RecordingScreenServices::ShowInterstitial() {
    calls.push_back({"ShowInterstitial", "", {}, 0});
}

bool RecordingScreenServices::IsRewardedVideoReady() {
    return videoReady;
}

void RecordingScreenServices::ShowRewardedVideo(std::function<void()> earned,
                                                std::function<void()> cancelled) {
    calls.push_back({"ShowRewardedVideo", "", {}, 0});
    // The request is already in `calls` here, but only one that finds a video ready is counted and
    // keeps its callbacks, replacing a pending pair.
    if (!videoReady)
        return;
    ++rewardedShown_;
    earned_ = std::move(earned);
    cancelled_ = std::move(cancelled);
}

void RecordingScreenServices::SendProgressionEvent(ProgressionStatus status, std::vector<std::string> parts) {
    // The version goes in front, so a test finds the level at parts[1].
    parts.insert(parts.begin(), GameEvents::Version());
    calls.push_back({"Progression", zv::ProgressionStatusName(status), std::move(parts), 0});
}

void RecordingScreenServices::SendDesignEvent(const std::string& eventName, float value) {
    // EventValue has no float, so the fraction is dropped: 2.9 is kept as 2.
    calls.push_back({"Design", eventName, {}, static_cast<int>(value)});
}

void RecordingScreenServices::SendAnalyticEvent(const std::string& eventName,
                                                const std::string& parameterName, const EventValue& value) {
    calls.push_back({"App", eventName, {parameterName}, value});
}

}  // namespace game
