// SPDX-License-Identifier: MIT
// What the screens ask of the services (ScreenServices), answered by the
// advert manager, the services controller and the analytics services. The
// managers are looked up at every call and never made by it: with none in
// the scene a request does nothing and no video is ready.
#pragma once

#include "game/screens/ScreenServices.h"

namespace game {

class PlatformScreenServices : public ScreenServices {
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

}  // namespace game
