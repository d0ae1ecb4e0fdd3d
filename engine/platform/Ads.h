// SPDX-License-Identifier: MIT
// The advertising SDK: banners, interstitials (full-screen adverts between
// screens) and rewarded videos (full-screen videos that grant a bonus when
// watched to the end).
//
// An Advert is one advert object of the SDK: created for an advert unit,
// loaded, shown once, closed. Its state and its handlers belong to the main
// thread; the SDK works on threads of its own and reaches the advert only by
// pushing events with its id through PlatformEvents, so handlers run at the
// frame's event point. Dropping an Advert drops its later events.
//
// Forms: DesktopAdsSdk (simulated fill and load delay, full-screen adverts
// drawn in the window; DesktopAds.h) and RecordingAdsSdk (every call kept,
// events delivered by the test, from any thread).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zv {

enum class AdFormat { BANNER, INTERSTITIAL, REWARDED };

enum class AdEventType {
    LOADED,
    FAILED_TO_LOAD,
    OPENING,
    CLOSED,
    LEAVING_APPLICATION,
    EARNED_REWARD,
    FAILED_TO_SHOW,
};

const char* AdFormatName(AdFormat format);
const char* AdEventName(AdEventType type);

class AdsSdk;

class Advert {
public:
    using Handler = std::function<void(const std::string& message)>;

    ~Advert();
    Advert(const Advert&) = delete;
    Advert& operator=(const Advert&) = delete;

    uint64_t id() const { return id_; }
    AdFormat format() const { return format_; }
    const std::string& unitId() const { return unitId_; }

    // Handlers of one event, run in the order added, on the main thread.
    void On(AdEventType type, Handler handler);
    // Starts loading (an empty request: no keywords, targeting or test devices).
    void Load();
    // Full-screen adverts: shows it; a shown advert is no longer loaded.
    // Banners: makes it visible (once it has loaded).
    void Show();
    // Banners: takes it off the screen.
    void Hide();

    bool IsLoaded() const { return loaded_; }
    bool wasShown() const { return shown_; }
    // Its close has been delivered.
    bool closed() const { return closed_; }
    // Banners: whether it should be on screen.
    bool visible() const { return visible_; }

private:
    friend class AdsSdk;
    Advert(std::shared_ptr<AdsSdk> sdk, AdFormat format, std::string unitId);
    void Dispatch(AdEventType type, const std::string& message);

    // Shared: an advert may outlive a Set() that replaces its SDK.
    std::shared_ptr<AdsSdk> sdk_;
    uint64_t id_;
    AdFormat format_;
    std::string unitId_;
    std::map<AdEventType, std::vector<Handler>> handlers_;
    bool loaded_ = false;
    bool shown_ = false;
    bool closed_ = false;
    bool visible_ = false;
};

class AdsSdk : public std::enable_shared_from_this<AdsSdk> {
public:
    virtual ~AdsSdk() = default;

    virtual void Initialize(const std::string& appId) = 0;
    // Video adverts start without sound while the application is muted.
    virtual void SetApplicationMuted(bool muted) = 0;

    // A new advert object of this SDK, not yet loading.
    std::unique_ptr<Advert> Create(AdFormat format, const std::string& unitId);

    // Any thread: queues an event of an advert for the next event point.
    static void Deliver(uint64_t advertId, AdEventType type, const std::string& message = {});

    // The SDK in use; the desktop form unless one was set.
    static AdsSdk& Get();
    // nullptr goes back to the desktop form.
    static void Set(std::unique_ptr<AdsSdk> sdk);

protected:
    friend class Advert;
    // What the SDK does for its adverts; called on the main thread.
    virtual void StartLoad(const Advert& advert) = 0;
    virtual void StartShow(const Advert& advert) = 0;
    virtual void SetBannerVisible(const Advert& advert, bool visible) = 0;
    virtual void Released(const Advert& advert) = 0;
};

// Keeps every call; the test delivers the SDK's events itself.
class RecordingAdsSdk : public AdsSdk {
public:
    struct Call {
        std::string what;  // "load", "show", "banner-visible", "banner-hidden", "released"
        uint64_t advert = 0;
        AdFormat format = AdFormat::BANNER;
        std::string unitId;
    };

    void Initialize(const std::string& appId) override { initializedWith.push_back(appId); }
    void SetApplicationMuted(bool value) override { muted.push_back(value); }

    // Id of the latest advert of a format that was asked to load (0: none).
    uint64_t LastLoaded(AdFormat format) const;
    int Count(const std::string& what, AdFormat format) const;

    std::vector<std::string> initializedWith;
    std::vector<bool> muted;
    std::vector<Call> calls;

protected:
    void StartLoad(const Advert& advert) override { Record("load", advert); }
    void StartShow(const Advert& advert) override { Record("show", advert); }
    void SetBannerVisible(const Advert& advert, bool value) override {
        Record(value ? "banner-visible" : "banner-hidden", advert);
    }
    void Released(const Advert& advert) override { Record("released", advert); }

private:
    void Record(const std::string& what, const Advert& advert) {
        calls.push_back({what, advert.id(), advert.format(), advert.unitId()});
    }
};

}  // namespace zv
