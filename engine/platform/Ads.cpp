// SPDX-License-Identifier: MIT
#include "engine/platform/Ads.h"

#include "engine/platform/DesktopAds.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/ServiceSlot.h"

namespace zv {

namespace {
// Connects advert objects to whichever advertising SDK is in use. An Advert passes its requests to
// the SDK that created it, and the SDK answers through Deliver, which queues an event under the
// advert's id. The listener set up in the constructor hands that event to Dispatch, which updates
// the advert's state before running its handlers. The slot here holds the current SDK and is built
// on first use.
ServiceSlot<AdsSdk, DesktopAdsSdk>& Slot() {
    static ServiceSlot<AdsSdk, DesktopAdsSdk> slot;
    return slot;
}
}  // namespace

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::BANNER:
            return "banner";
        case AdFormat::INTERSTITIAL:
            return "interstitial";
        case AdFormat::REWARDED:
            return "rewarded";
    }
    return "?";
}

const char* AdEventName(AdEventType type) {
    switch (type) {
        case AdEventType::LOADED:
            return "loaded";
        case AdEventType::FAILED_TO_LOAD:
            return "failed to load";
        case AdEventType::OPENING:
            return "opening";
        case AdEventType::CLOSED:
            return "closed";
        case AdEventType::LEAVING_APPLICATION:
            return "leaving application";
        case AdEventType::EARNED_REWARD:
            return "earned reward";
        case AdEventType::FAILED_TO_SHOW:
            return "failed to show";
    }
    return "?";
}

Advert::Advert(std::shared_ptr<AdsSdk> sdk, AdFormat format, std::string unitId)
    : sdk_(std::move(sdk)), id_(PlatformEvents::NewSource()), format_(format), unitId_(std::move(unitId)) {
    // The listener captures this, so the destructor has to remove it.
    PlatformEvents::Listen(id_, [this](const PlatformEvent& event) {
        Dispatch(static_cast<AdEventType>(event.type), event.message);
    });
}

Advert::~Advert() {
    // Events are cut off first; the SDK is then told while the advert's id and format can still be
    // read.
    PlatformEvents::Forget(id_);
    sdk_->Released(*this);
}

void Advert::On(AdEventType type, Handler handler) {
    handlers_[type].push_back(std::move(handler));
}

void Advert::Load() {
    // Cleared before the request, so a reloaded advert counts as not loaded until its next LOADED
    // event.
    loaded_ = false;
    sdk_->StartLoad(*this);
}

void Advert::Show() {
    if (format_ == AdFormat::BANNER) {
        visible_ = true;
        sdk_->SetBannerVisible(*this, true);
        return;
    }
    shown_ = true;
    // The SDK sees the advert with IsLoaded() still telling whether it was ready; the flag is
    // cleared only afterwards.
    sdk_->StartShow(*this);
    loaded_ = false;
}

void Advert::Hide() {
    if (format_ != AdFormat::BANNER)
        return;
    visible_ = false;
    sdk_->SetBannerVisible(*this, false);
}

void Advert::Dispatch(AdEventType type, const std::string& message) {
    if (type == AdEventType::LOADED) {
        loaded_ = true;
        // A banner asked to show before its advert arrived appears now.
        if (format_ == AdFormat::BANNER && visible_)
            sdk_->SetBannerVisible(*this, true);
    } else if (type == AdEventType::FAILED_TO_LOAD) {
        loaded_ = false;
    } else if (type == AdEventType::CLOSED) {
        closed_ = true;
    }
    auto it = handlers_.find(type);
    if (it == handlers_.end())
        return;
    // A handler may drop this advert (a close handler requests the next one):
    // run from a copy and stop touching members afterwards.
    std::vector<Handler> handlers = it->second;
    // A handler added while these run waits for the next event of its type.
    for (Handler& handler : handlers)
        handler(message);
}

std::unique_ptr<Advert> AdsSdk::Create(AdFormat format, const std::string& unitId) {
    // The constructor is private, which rules out make_unique. shared_from_this needs the SDK to
    // be owned by a shared_ptr already.
    return std::unique_ptr<Advert>(new Advert(shared_from_this(), format, unitId));
}

void AdsSdk::Deliver(uint64_t advertId, AdEventType type, const std::string& message) {
    // Only the id crosses threads, never a pointer to the advert.
    PlatformEvents::Push({advertId, static_cast<int>(type), message, 0});
}

AdsSdk& AdsSdk::Get() {
    return Slot().Get();
}

void AdsSdk::Set(std::unique_ptr<AdsSdk> sdk) {
    Slot().Set(std::move(sdk));
}

uint64_t RecordingAdsSdk::LastLoaded(AdFormat format) const {
    // Searches from the newest call backwards, so repeated loads of a format give the latest
    // advert.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->what == "load" && it->format == format)
            return it->advert;
    return 0;
}

int RecordingAdsSdk::Count(const std::string& what, AdFormat format) const {
    int n = 0;
    for (const Call& call : calls)
        if (call.what == what && call.format == format)
            ++n;
    return n;
}

}  // namespace zv
