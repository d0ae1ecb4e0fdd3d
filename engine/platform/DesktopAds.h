// SPDX-License-Identifier: MIT
// The advertising SDK's desktop form. Loads succeed with the fill rate of
// assets/Settings/Ads.json ("desktop") after its load delay, worked out on
// the SDK's own thread. A full-screen advert is a panel drawn over the game
// (DesktopAdPanel) with a countdown: an interstitial closes itself at the
// end, a rewarded video grants its reward at the end and then closes; the
// player can close either early with the panel's close button (a rewarded
// video closed early grants nothing). A visible banner is a strip along the
// bottom of the screen. Every event reaches the game from the SDK's thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/platform/Ads.h"
#include "engine/platform/ServiceThread.h"

namespace zv {

class Text;
class Image;
class Button;

struct DesktopAdSettings {
    // Share of loads that get an advert (0..1).
    float fillRate = 1.0f;
    float loadDelaySeconds = 1.0f;
    float interstitialSeconds = 5.0f;
    float rewardedSeconds = 15.0f;

    // Reads the "desktop" object of Settings/Ads.json; defaults where absent.
    static DesktopAdSettings Load();
};

class DesktopAdsSdk : public AdsSdk {
public:
    DesktopAdsSdk();
    explicit DesktopAdsSdk(const DesktopAdSettings& settings);

    void Initialize(const std::string& appId) override;
    void SetApplicationMuted(bool value) override;

    const DesktopAdSettings& settings() const { return settings_; }
    // Main thread: the panel of a full-screen advert reports how it ended.
    void PanelFinished(uint64_t advertId, AdFormat format, bool watchedToEnd);

protected:
    void StartLoad(const Advert& advert) override;
    void StartShow(const Advert& advert) override;
    void SetBannerVisible(const Advert& advert, bool visible) override;
    void Released(const Advert& advert) override;

private:
    DesktopAdSettings settings_;
    bool muted_ = false;
    // Ads loaded and not yet shown, by id; written on the SDK's thread.
    std::mutex mutex_;
    std::map<uint64_t, bool> filled_;
    std::mt19937 random_{std::random_device{}()};
    std::map<uint64_t, Ref<GameObject>> banners_;
    // Last member: its thread is joined before the rest goes.
    ServiceThread thread_;
};

// The drawn full-screen advert with its countdown and close button.
class DesktopAdPanel : public Component {
public:
    static constexpr int SORTING_ORDER = 30000;

    uint64_t advertId = 0;
    AdFormat format = AdFormat::INTERSTITIAL;
    float seconds = 5.0f;
    // Real seconds left on the countdown.
    float remaining = 5.0f;
    std::weak_ptr<DesktopAdsSdk> sdk;

    // Builds the panel's object tree in the active scene.
    static DesktopAdPanel* Open(std::weak_ptr<DesktopAdsSdk> sdk, uint64_t advertId, AdFormat format,
                                float seconds);
    // The player's close button.
    void Close();
    // The close button (for tests that tap it).
    Ref<Button> closeButton;

    void Update() override;

private:
    void Finish(bool watched);
    void Refresh();
    Ref<Text> countdown_;
    Ref<Image> progress_;
    bool finished_ = false;
};

}  // namespace zv
