// SPDX-License-Identifier: MIT
// A headless engine whose platform services are the recording forms, with
// the preference store in memory and fixed service settings.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "engine/platform/Ads.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Services.h"
#include "engine/platform/VideoSource.h"
#include "game/screens/ScreenServices.h"
#include "game/services/PlatformScreenServices.h"
#include "game/services/SDKController.h"
#include "game/services/ServiceSettings.h"
#include "tests/support/EngineTest.h"

namespace zvtest {

class ServicesTest : public EngineTest {
protected:
    void SetUp() override {
        game::ServiceSettings s;
        s.APP_ID_ANDROID = "app-android";
        s.BANNER_ANDROID = "banner-android";
        s.INTERSTITIAL_ANDROID = "interstitial-android";
        s.REWARDED_VIDEO_ANDROID = "rewarded-android";
        s.ATTRIBUTION_SDK_KEY = "secret-attribution-key";
        s.ATTRIBUTION_PACKAGE_ANDROID = "com.example.attribution";
        s.crossPromotionHost = "http://127.0.0.1:9";
        s.packageApp = "com.example.game";
        settings = s;
        game::ServiceSettings::Override(s);
        zv::AdsSdk::Set(std::unique_ptr<zv::AdsSdk>(new zv::RecordingAdsSdk()));
        // Set() takes ownership; keep the pointer of the one in use.
        ads = static_cast<zv::RecordingAdsSdk*>(&zv::AdsSdk::Get());
        auto a = std::make_unique<zv::RecordingGameAnalytics>();
        analytics = a.get();
        zv::GameAnalytics::Set(std::move(a));
        auto so = std::make_unique<zv::RecordingSocialSdk>();
        social = so.get();
        zv::SocialSdk::Set(std::move(so));
        auto at = std::make_unique<zv::RecordingAttributionService>();
        attribution = at.get();
        zv::AttributionService::Set(std::move(at));
        auto ac = std::make_unique<zv::RecordingAchievementsService>();
        achievements = ac.get();
        zv::AchievementsService::Set(std::move(ac));
        auto op = std::make_unique<zv::RecordingUrlOpener>();
        opener = op.get();
        zv::UrlOpener::Set(std::move(op));
        // The panel's videos are never fetched here.
        auto vs = std::make_unique<zv::RecordingVideoSource>();
        videos = vs.get();
        zv::VideoSource::Set(std::move(vs));
        auto storage = std::make_unique<zv::MemoryPlayerPrefsStorage>();
        prefs = storage.get();
        zv::PlayerPrefs::SetStorage(std::move(storage));
        // The screens' events reach the services as in the game (BuildServices).
        previousScreenServices_ =
            game::ScreenServices::Install(std::make_unique<game::PlatformScreenServices>());
        EngineTest::SetUp();
    }

    void TearDown() override {
        EngineTest::TearDown();
        game::ScreenServices::Install(std::move(previousScreenServices_));
        zv::AdsSdk::Set(nullptr);
        zv::GameAnalytics::Set(nullptr);
        zv::SocialSdk::Set(nullptr);
        zv::AttributionService::Set(nullptr);
        zv::AchievementsService::Set(nullptr);
        zv::UrlOpener::Set(nullptr);
        zv::VideoSource::Set(nullptr);
        zv::PlayerPrefs::SetStorage(nullptr);
        game::ServiceSettings::Override(std::nullopt);
    }

    // Frames until the controller's cross-promotion fetch has ended (its
    // first one starts when it is created), with real time for the HTTP thread.
    bool SettleFetch(game::SDKController* sdk) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sdk->fetching() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Step();
        }
        return !sdk->fetching();
    }

    // Delivers an advert event the way the SDK does: from a thread of its own.
    static void FromSdkThread(uint64_t advert, zv::AdEventType type, const std::string& message = {}) {
        std::thread([=] { zv::AdsSdk::Deliver(advert, type, message); }).join();
    }

    game::ServiceSettings settings;
    zv::RecordingAdsSdk* ads = nullptr;
    zv::RecordingGameAnalytics* analytics = nullptr;
    zv::RecordingSocialSdk* social = nullptr;
    zv::RecordingAttributionService* attribution = nullptr;
    zv::RecordingAchievementsService* achievements = nullptr;
    zv::RecordingUrlOpener* opener = nullptr;
    zv::RecordingVideoSource* videos = nullptr;
    zv::MemoryPlayerPrefsStorage* prefs = nullptr;

private:
    std::shared_ptr<game::ScreenServices> previousScreenServices_;
};

}  // namespace zvtest
