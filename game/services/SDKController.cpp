// SPDX-License-Identifier: MIT
#include "game/services/SDKController.h"

#include <algorithm>
#include <cctype>

#include "engine/core/BuildInfo.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Services.h"
#include "engine/platform/UrlRequest.h"
#include "engine/platform/VideoPlayer.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/data/Quarvel.h"
#include "game/play/GameManager.h"
#include "game/services/AdsManager.h"
#include "game/services/ServiceSettings.h"

namespace game {

// Works byte by byte, so a UTF-8 character of two bytes becomes two escapes: é gives %C3%A9, and a
// space gives %20.
std::string PercentEncode(const std::string& value) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned because a negative char would index HEX out of bounds. Byte
    // 0xE9 gives 14 and 9, hence "E9".
    for (unsigned char ch : value) {
        bool unreserved = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                          ch == '-' || ch == '.' || ch == '_' || ch == '~';
        if (unreserved) {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += HEX[ch >> 4];
            out += HEX[ch & 15];
        }
    }
    return out;
}

// Each part is optional: without a player or a title text the panel still opens, and `urlClicked`
// is what a later Clicked opens.
void CPVideo::Play(const std::string& title, const std::string& urlVideo, const std::string& clicked) {
    if (gameTitle)
        gameTitle->text = title;
    urlClicked = clicked;
    if (videoPlayer) {
        videoPlayer->url = urlVideo;
        videoPlayer->Play();
    }
    gameObject().SetActive(true);
    transform().SetAsLastSibling();
}

void CPVideo::Stop() {
    if (videoPlayer)
        videoPlayer->Stop();
    gameObject().SetActive(false);
}

// A video that fails takes its panel down, so the player is not left in front of one with nothing
// playing.
void CPVideo::Update() {
    if (videoPlayer && videoPlayer->failed())
        gameObject().SetActive(false);
}

void CPVideo::Clicked() {
    if (!urlClicked.empty())
        zv::UrlOpener::Get().Open(urlClicked);
}

SDKController::SDKController() {
    ServiceSettings s = ServiceSettings::Current();
    ATTRIBUTION_SDK_KEY = s.ATTRIBUTION_SDK_KEY;
    ATTRIBUTION_PACKAGE_ANDROID = s.ATTRIBUTION_PACKAGE_ANDROID;
    ATTRIBUTION_ID_IOS = s.ATTRIBUTION_ID_IOS;
    packageApp = s.packageApp;
    std::string host = s.crossPromotionHost;
    // Trailing slashes go so that adding ENDPOINT_PATH does not double them. The trimmed host is
    // also the one that decides whether cross-promotion is on.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    urlAds = host + ENDPOINT_PATH;
    crossPromotionOn_ = IsCrossPromotionHost(host);
}

// Accepts a web address unless its host name is, or ends in, one of the reserved names below. A
// host part "Games.TEST.:8080" is cut at the colon, lowered and stripped of its last dot to
// "games.test", which ends in ".test" and is refused.
bool IsCrossPromotionHost(const std::string& host) {
    if (!zv::IsWebUrl(host))
        return false;
    // Relies on the IsWebUrl test above: without "://" find would return npos, and adding 3 would
    // wrap round to 2.
    size_t start = host.find("://") + 3;
    size_t end = host.find_first_of(":/?#", start);
    std::string name = host.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    while (!name.empty() && name.back() == '.')
        name.pop_back();
    for (const char* reserved : {"invalid", "example", "test"}) {
        std::string tld = reserved;
        // The dot is part of the comparison, so "games.test" is refused but "mytest" is not.
        if (name == tld || (name.size() > tld.size() && name.ends_with("." + tld)))
            return false;
    }
    return !name.empty();
}

// Sets up the list, hands the advert manager to the GameManager if there is one, and then starts
// the social SDK, or only activates it when it is already initialized.
void SDKController::Awake() {
    SingletonComponent::Awake();
    Init();
    gameObject().dontDestroyOnLoad = true;
    if (GameManager* gm = GameManager::Instance())
        gm->adsManager = adsManager;
    zv::Time::targetFrameRate = FRAME_RATE;
    zv::SocialSdk& social = zv::SocialSdk::Get();
    if (social.IsInitialized()) {
        social.ActivateApp();
    } else {
        // The callbacks can come after this component has gone, so they hold a Ref and test it
        // instead of capturing `this`.
        zv::Ref<SDKController> self(this);
        social.Init(
            [self] {
                if (self)
                    self->InitCallback();
            },
            [self](bool shown) {
                if (self)
                    self->OnHideGame(shown);
            });
    }
}

// A Fetch stopped while waiting does not reach the line that clears the flag; left set, it would
// make StartFetch refuse every later request.
void SDKController::OnDisable() {
    // Its routines stop with it.
    fetching_ = false;
}

void SDKController::OnDestroy() {
    SingletonComponent::OnDestroy();
}

void SDKController::Init() {
    // Has to be set before StartFetch, because RequestUrl sends it as `plt`.
    platform = 1;
    if (!crossPromotionOn_) {
        Quarvel::Log("Cross-promotion: off (the endpoint host is empty or a placeholder)");
        return;
    }
    // The cached list gives ShowCPVideo something to play before the endpoint answers. It does not
    // set `isLoaded`, so a fresh list is still asked for. An unreadable cache leaves `cpApps`
    // unset.
    std::string cached = zv::PlayerPrefs::GetString(CACHE_KEY, "");
    if (!cached.empty()) {
        B_Apps apps;
        std::string error;
        if (ParseCrossPromotion(cached, apps, &error))
            cpApps = std::move(apps);
        else
            Quarvel::LogError("Cross-promotion: the cached list is unreadable (" + error + "); ignored");
    }
    StartFetch();
}

void SDKController::InitCallback() {
    zv::SocialSdk& social = zv::SocialSdk::Get();
    if (social.IsInitialized())
        social.ActivateApp();
    else
        Quarvel::Log("Failed to Initialize the social network SDK");
}

// Stops scaled time while the game is hidden. Coming back sets the scale to 1, not to what it was
// before.
void SDKController::OnHideGame(bool isGameShown) {
    zv::Time::timeScale = isGameShown ? 1.0f : 0.0f;
}

void SDKController::Start() {
    zv::GameAnalytics::Get().Initialize();
    zv::AttributionService& attribution = zv::AttributionService::Get();
    // The key, debug flag and app id are all given before Start, so that the service starts with
    // them in place.
    attribution.SetKey(ATTRIBUTION_SDK_KEY);
    Quarvel::isDebugBuild = zv::BuildInfo::developmentBuild();
    attribution.SetDebug(zv::BuildInfo::developmentBuild());
    attribution.SetAppId(ATTRIBUTION_PACKAGE_ANDROID);
    attribution.Start(ATTRIBUTION_SDK_KEY, ATTRIBUTION_RECEIVER);
}

void SDKController::SendAnalyticEvent(const std::string& eventName, const std::string& parameterName,
                                      zv::AppEventValue value) {
    zv::AppEventParameters parameters;
    parameters.emplace(parameterName, std::move(value));
    zv::SocialSdk::Get().LogAppEvent(eventName, std::nullopt, parameters);
}

// Both values are encoded so that an "&" or a space in them cannot break the query: a `packageApp`
// of "a b" on platform 1 ends in ?pkg=a%20b&plt=1.
std::string SDKController::RequestUrl() const {
    return urlAds + "?pkg=" + PercentEncode(packageApp) + "&plt=" + PercentEncode(std::to_string(platform));
}

// The one way to start Fetch, which keeps it to one request at a time; calls made while one is
// running are dropped, not queued.
void SDKController::StartFetch() {
    if (fetching_ || !crossPromotionOn_)
        return;
    // Set before the routine starts: set afterwards, it could overwrite the false of a Fetch that
    // had already finished, and block later requests.
    fetching_ = true;
    StartRoutine(Fetch());
}

zv::Routine SDKController::Fetch() {
    zv::HttpOptions options;
    options.connectTimeoutSeconds = fetchConnectTimeoutSeconds;
    options.totalTimeoutSeconds = fetchTimeoutSeconds;
    // A negative limit becomes 0; cast directly to size_t it would turn into a huge one.
    options.maxBytes = static_cast<size_t>(std::max(maxAnswerBytes, 0));
    auto request = zv::UrlRequest::Get(RequestUrl(), options);
    co_await zv::WaitUntilDone(request);
    // Cleared before the early exits below, so that a failed request can be tried again by the
    // next ShowCPVideo or LoadCPVideo.
    fetching_ = false;
    if (!request->error().empty()) {
        Quarvel::Log("Cross-promotion: no list from the endpoint (" + request->error() + ")");
        co_return;
    }
    std::string wrapped = WrapCrossPromotionBody(request->text());
    B_Apps apps;
    std::string error;
    if (!ParseCrossPromotion(wrapped, apps, &error)) {
        Quarvel::LogError("Cross-promotion: the endpoint's answer is unusable (" + error +
                          "); the list stays as it was");
        co_return;
    }
    // Reached only with a list that parsed, so a bad answer changes neither the list nor the
    // cache. The cache gets the very text that was parsed, which Init puts through the same parser
    // in a later run.
    cpApps = std::move(apps);
    isLoaded = true;
    zv::PlayerPrefs::SetString(CACHE_KEY, wrapped);
    zv::PlayerPrefs::Save();
}

void SDKController::ShowCPVideo() {
    if (!crossPromotionOn_)
        return;
    // Looked up only while no panel is held, then kept for later calls.
    if (!cpVideo) {
        // The panel is authored in the main menu's template.
        if (zv::Scene* scene = zv::Scene::Active()) {
            std::vector<CPVideo*> panels = scene->FindObjectsOfType<CPVideo>(true);
            if (!panels.empty())
                cpVideo = panels.front();
        }
    }
    // Without a list this call only asks for one and shows nothing. With a list from the cache it
    // asks for a newer one and plays from the cached one meanwhile. Once a fetch has succeeded in
    // this run, it does not ask again.
    if (!cpApps) {
        isLoaded = false;
        StartFetch();
    } else if (!isLoaded) {
        StartFetch();
    }
    if (!cpVideo || !cpApps)
        return;
    int n = static_cast<int>(cpApps->Apps().size());
    // An empty array is a valid answer, so a list can be present with nothing in it; there is no
    // app to draw, and a new list is requested.
    if (n < 1) {
        StartFetch();
        return;
    }
    // A new app is drawn on even rolls, so each draw serves two showings: rolls 0 and 1 share one
    // app, rolls 2 and 3 the next, which may be the same again. The app is copied, so a Fetch that
    // replaces the list between the two does not affect it.
    if (roll % 2 == 0 || !currentCpApp)
        currentCpApp = cpApps->Apps()[static_cast<size_t>(zv::Random::Range(0, n))];
    ++roll;
    cpVideo->Play(currentCpApp->AppTitle(), currentCpApp->VideoURL, currentCpApp->AppURL());
}

void SDKController::HideCPVideo() {
    if (cpVideo)
        cpVideo->Stop();
}

// Asks for a list even when one has already arrived in this run, and leaves the panel alone.
void SDKController::LoadCPVideo() {
    StartFetch();
}

// Begins a chain of callbacks: authentication, then loading the achievements, then reporting one.
// When already authenticated the whole chain is skipped, the report included.
void SDKController::LoginSocial() {
    zv::AchievementsService& service = zv::AchievementsService::Get();
    if (service.IsAuthenticated())
        return;
    zv::Ref<SDKController> self(this);
    service.Authenticate([self](bool success) {
        if (self)
            self->ProcessAuthentication(success);
    });
}

void SDKController::ProcessAuthentication(bool success) {
    if (!success) {
        Quarvel::Log("Failed to authenticate");
        return;
    }
    Quarvel::Log("Authenticated, checking achievements");
    zv::Ref<SDKController> self(this);
    zv::AchievementsService::Get().LoadAchievements([self](std::vector<std::string> ids) {
        if (self)
            self->ProcessLoadedAchievements(ids);
    });
}

void SDKController::ProcessLoadedAchievements(const std::vector<std::string>& achievements) {
    if (!achievements.empty())
        Quarvel::Log("Got " + std::to_string(achievements.size()) + " achievements");
    else
        Quarvel::Log("Error: no achievements found");
    // Reported even when the loaded list is empty. The callback only logs and captures nothing, so
    // it needs no Ref to this component.
    zv::AchievementsService::Get().ReportProgress(ACHIEVEMENT_ID, 100.0, [](bool success) {
        Quarvel::Log(success ? "Successfully reported achievement progress" : "Failed to report achievement");
    });
}

ZV_REGISTER_TYPE(CPVideo) {
    type.Field("videoPlayer", &CPVideo::videoPlayer)
        .Field("urlClicked", &CPVideo::urlClicked)
        .Field("gameTitle", &CPVideo::gameTitle)
        .Operation("Clicked", &CPVideo::Clicked)
        .Operation("Stop", &CPVideo::Stop);
}

// The names are plain strings: renaming a method in C++ does not change them, and changing them
// breaks whatever looks an operation up by name.
ZV_REGISTER_TYPE(SDKController) {
    type.Field("adsManager", &SDKController::adsManager)
        .Field("cpVideo", &SDKController::cpVideo)
        .Field("packageApp", &SDKController::packageApp)
        .Operation("ShowCPVideo", &SDKController::ShowCPVideo)
        .Operation("HideCPVideo", &SDKController::HideCPVideo)
        .Operation("LoadCPVideo", &SDKController::LoadCPVideo)
        .Operation("LoginSocial", &SDKController::LoginSocial);
}

}  // namespace game
