// SPDX-License-Identifier: MIT
// What the screens ask of the advert and analytics services: the banner,
// the main menu's cross-promotion video, interstitials between levels,
// rewarded videos, and progression,
// design and app events. The advert manager and the services controller
// answer through this seam (Install); until they do, the desktop form below
// writes each request to the log and has no rewarded video to show, and
// tests install the recording form.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/platform/Analytics.h"

namespace game {

// The analytics service's own statuses: Start, Complete, Fail.
using zv::ProgressionStatus;

// A boxed event value: the level, a coin amount, or a switch.
using EventValue = std::variant<int, bool, std::string>;

class ScreenServices {
public:
    virtual ~ScreenServices() = default;

    // The installed services; the logging form until something else is installed.
    static ScreenServices& Get();
    // Installs `services` (nullptr: back to the logging form); returns the
    // previous one. The seam is held the way every platform service is, in
    // an engine ServiceSlot whose default form is the logging one.
    static std::shared_ptr<ScreenServices> Install(std::shared_ptr<ScreenServices> services);

    virtual void ShowBanner() = 0;
    virtual void ShowCPVideo() = 0;
    virtual void HideCPVideo() = 0;
    // Asks for an interstitial; the advert manager's pacing decides whether
    // one is shown.
    virtual void ShowInterstitial() = 0;
    // Rewarded videos shown so far (requests that found one ready).
    int rewardedShown() const { return rewardedShown_; }
    // Exactly one of the callbacks runs, on the main thread, after the video
    // closes; none when no video was ready.
    virtual bool IsRewardedVideoReady() = 0;
    virtual void ShowRewardedVideo(std::function<void()> earned, std::function<void()> cancelled) = 0;
    // Parts after the version: the level ("00000"), and for Complete the time left.
    virtual void SendProgressionEvent(ProgressionStatus status, std::vector<std::string> parts) = 0;
    virtual void SendDesignEvent(const std::string& eventName, float value) = 0;
    virtual void SendAnalyticEvent(const std::string& eventName, const std::string& parameterName,
                                   const EventValue& value) = 0;

protected:
    int rewardedShown_ = 0;
};

// The desktop form: every request becomes a log line; no rewarded video is
// ever loaded, so the screens offer their plain choices.
class LoggedScreenServices : public ScreenServices {
public:
    void ShowBanner() override;
    void ShowCPVideo() override;
    void HideCPVideo() override;
    void ShowInterstitial() override;
    bool IsRewardedVideoReady() override;
    void ShowRewardedVideo(std::function<void()> earned, std::function<void()> cancelled) override;
    void SendProgressionEvent(ProgressionStatus status, std::vector<std::string> parts) override;
    void SendDesignEvent(const std::string& eventName, float value) override;
    void SendAnalyticEvent(const std::string& eventName, const std::string& parameterName,
                           const EventValue& value) override;
};

// The form for tests: keeps every request in order; a rewarded video is
// ready when `videoReady` is set, and the test ends it with Earn or Cancel.
class RecordingScreenServices : public ScreenServices {
public:
    struct Call {
        // "ShowBanner", "ShowCPVideo", "HideCPVideo", "ShowInterstitial", "ShowRewardedVideo",
        // "Progression", "Design", "App".
        std::string kind;
        // Event name (progression: "Start", "Complete", "Fail").
        std::string name;
        std::vector<std::string> parts;
        EventValue value;
    };

    bool videoReady = false;
    std::vector<Call> calls;

    // Calls of one kind (and name, when given).
    std::vector<Call> Of(const std::string& kind, const std::string& name = "") const;
    // Ends the pending rewarded video; false when none is pending.
    bool Earn();
    bool Cancel();

    void ShowBanner() override;
    void ShowCPVideo() override;
    void HideCPVideo() override;
    void ShowInterstitial() override;
    bool IsRewardedVideoReady() override;
    void ShowRewardedVideo(std::function<void()> earned, std::function<void()> cancelled) override;
    void SendProgressionEvent(ProgressionStatus status, std::vector<std::string> parts) override;
    void SendDesignEvent(const std::string& eventName, float value) override;
    void SendAnalyticEvent(const std::string& eventName, const std::string& parameterName,
                           const EventValue& value) override;

private:
    std::function<void()> earned_;
    std::function<void()> cancelled_;
};

}  // namespace game
