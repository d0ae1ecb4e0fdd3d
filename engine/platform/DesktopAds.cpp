// SPDX-License-Identifier: MIT
#include "engine/platform/DesktopAds.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Catalogue.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace zv {

namespace {

// A rejected value is replaced by the fallback, not clamped: 700 for rewardedSeconds, whose limit
// is 600, gives the default 15. A missing key falls back quietly, while a value of the wrong type
// or out of range is also logged.
float ReadNumber(const nlohmann::json& doc, const char* key, float fallback, float low, float high) {
    if (!doc.contains(key))
        return fallback;
    const auto& v = doc[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < low ||
        v.get<double>() > high) {
        Log::Error("Ads settings: \"", key, "\" must be a number from ", low, " to ", high, "; using ",
                   fallback);
        return fallback;
    }
    return v.get<float>();
}

// Returns the new object's RectTransform so the caller can put a graphic on it or use it as a
// parent. Anchors from 0 to 1 with a zero size fill the parent, as the backdrop does.
RectTransform* Widget(Scene& scene, const std::string& name, Transform* parent, glm::vec2 anchorMin,
                      glm::vec2 anchorMax, glm::vec2 position, glm::vec2 size) {
    GameObject* object = scene.CreateGameObject(name, parent);
    auto* rt = object->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
}

Image* Fill(RectTransform* rt, glm::vec4 colour) {
    auto* image = rt->gameObject().AddComponent<Image>();
    image->color = colour;
    return image;
}

Text* Label(RectTransform* rt, const std::string& text, float size, glm::vec4 colour, bool bold = false) {
    auto* label = rt->gameObject().AddComponent<Text>();
    label->text = text;
    label->fontSize = size;
    label->color = colour;
    if (bold)
        label->font = "bold";
    return label;
}

// Images take the game's own UI sprites where they are found (plain
// rectangles otherwise).
Image* Sprited(Image* image, const char* sprite) {
    image->sprite = Resources::Load<Sprite>(sprite);
    return image;
}
// The type becomes SLICED once a sprite was found; without one the image stays the plain rectangle
// that Fill made.
Image* Sliced(Image* image, const char* sprite) {
    Sprited(image, sprite);
    if (image->sprite)
        image->type = ImageType::SLICED;
    return image;
}

// The root is marked to outlive a scene change, so it has to be destroyed explicitly: Finish does
// that for the panel and Released for the banner.
GameObject* CanvasRoot(Scene& scene, const std::string& name, int order) {
    GameObject* root = scene.CreateGameObject(name);
    root->dontDestroyOnLoad = true;
    root->AddComponent<Canvas>()->sortingOrder = order;
    root->AddComponent<RectTransform>();
    return root;
}

constexpr glm::vec4 WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 INK{0.12f, 0.13f, 0.2f, 1.0f};
constexpr glm::vec4 SOFT_INK{0.36f, 0.38f, 0.48f, 1.0f};

}  // namespace

DesktopAdSettings DesktopAdSettings::Load() {
    DesktopAdSettings s;
    std::string file = Paths::SettingsFolder() + "/Ads.json";
    std::string error;
    bool absent = false;
    std::optional<nlohmann::json> parsed = ParseJsonFile(file, error, MAX_SETTINGS_FILE_BYTES, &absent);
    // A missing file gives the defaults without a log line; a file that is there but unusable is
    // reported below.
    if (absent)
        return s;
    // Two failures share this message: text that did not parse shows the parser's error, and valid
    // JSON of another kind, such as an array, shows "another value".
    if (!parsed || !parsed->is_object()) {
        Log::Error("Ads settings: ", file, " is not a JSON object (", parsed ? "another value" : error,
                   "); using the desktop defaults");
        return s;
    }
    const nlohmann::json& doc = *parsed;
    if (!doc.contains("desktop") || !doc["desktop"].is_object())
        return s;
    const auto& d = doc["desktop"];
    // Each field's default is passed as its own fallback, so one bad key leaves the others as read
    // from the file.
    s.fillRate = ReadNumber(d, "fillRate", s.fillRate, 0.0f, 1.0f);
    s.loadDelaySeconds = ReadNumber(d, "loadDelaySeconds", s.loadDelaySeconds, 0.0f, 600.0f);
    s.interstitialSeconds = ReadNumber(d, "interstitialSeconds", s.interstitialSeconds, 0.1f, 600.0f);
    s.rewardedSeconds = ReadNumber(d, "rewardedSeconds", s.rewardedSeconds, 0.1f, 600.0f);
    return s;
}

DesktopAdsSdk::DesktopAdsSdk() : DesktopAdsSdk(DesktopAdSettings::Load()) {}

DesktopAdsSdk::DesktopAdsSdk(const DesktopAdSettings& settings) : settings_(settings) {}

void DesktopAdsSdk::Initialize(const std::string& appId) {
    Log::Info("Desktop adverts: started for application ", appId.empty() ? "(none)" : appId, ", fill rate ",
              settings_.fillRate, ", load delay ", settings_.loadDelaySeconds, " s");
}

void DesktopAdsSdk::SetApplicationMuted(bool value) {
    muted_ = value;
}

// The job runs after the load delay, so it takes copies of the id and fill rate and keeps no
// reference to the advert. It may use `this` because thread_ is the last member and is joined
// before the others are destroyed.
void DesktopAdsSdk::StartLoad(const Advert& advert) {
    uint64_t id = advert.id();
    float fill = settings_.fillRate;
    thread_.Post(settings_.loadDelaySeconds, [this, id, fill] {
        bool filled;
        {
            // Guards random_ and filled_, which StartShow and Released reach from outside this
            // thread. The lock ends before Deliver, so no event is sent with the mutex held.
            std::lock_guard lock(mutex_);
            // The draw lies from 0 up to 1, so a rate of 0 fills nothing, and at 0.3 a draw of
            // 0.25 fills while 0.3 does not. The second test makes a rate of 1 certain even if the
            // float draw rounds up to 1.
            filled = std::uniform_real_distribution<float>(0.0f, 1.0f)(random_) < fill || fill >= 1.0f;
            filled_[id] = filled;
        }
        if (filled)
            Deliver(id, AdEventType::LOADED);
        else
            Deliver(id, AdEventType::FAILED_TO_LOAD, "No fill");
    });
}

// Showing uses up the load: the entry is erased whatever happens next, so a second show without a
// new load ends in FAILED_TO_SHOW.
void DesktopAdsSdk::StartShow(const Advert& advert) {
    uint64_t id = advert.id();
    bool ready;
    {
        std::lock_guard lock(mutex_);
        auto it = filled_.find(id);
        ready = it != filled_.end() && it->second;
        filled_.erase(id);
    }
    if (!ready || !advert.IsLoaded()) {
        // Failures go through the SDK's thread like the other events, so the caller gets no event
        // from inside its own call.
        thread_.Post(0.0, [id] { Deliver(id, AdEventType::FAILED_TO_SHOW, "The advert is not loaded"); });
        return;
    }
    float seconds =
        advert.format() == AdFormat::REWARDED ? settings_.rewardedSeconds : settings_.interstitialSeconds;
    // shared_from_this needs this object to be owned by a shared_ptr. The panel stores a weak_ptr,
    // so an open advert does not keep the SDK alive.
    auto self = std::static_pointer_cast<DesktopAdsSdk>(shared_from_this());
    if (!DesktopAdPanel::Open(self, id, advert.format(), seconds)) {
        thread_.Post(0.0,
                     [id] { Deliver(id, AdEventType::FAILED_TO_SHOW, "No scene to show the advert in"); });
        return;
    }
    // Posted as soon as the panel exists, ahead of the events PanelFinished posts when a later
    // Update or a press on the close button ends it.
    thread_.Post(0.0, [id] { Deliver(id, AdEventType::OPENING); });
}

// The reward goes out before CLOSED, in the same job, so a listener knows the outcome by the time
// the advert closes. A rewarded video closed with 4 s left sends CLOSED alone, as does an
// interstitial in either case.
void DesktopAdsSdk::PanelFinished(uint64_t advertId, AdFormat format, bool watchedToEnd) {
    thread_.Post(0.0, [advertId, format, watchedToEnd] {
        if (watchedToEnd && format == AdFormat::REWARDED)
            Deliver(advertId, AdEventType::EARNED_REWARD);
        Deliver(advertId, AdEventType::CLOSED);
    });
}

void DesktopAdsSdk::SetBannerVisible(const Advert& advert, bool visible) {
    Scene* scene = Scene::Active();
    auto it = banners_.find(advert.id());
    // The strip's object can be destroyed elsewhere, leaving an empty Ref; dropping that entry
    // lets the code below build a new strip.
    if (it != banners_.end() && !it->second) {
        banners_.erase(it);
        it = banners_.end();
    }
    // The strip is built at the first request to show a loaded banner and then kept; later calls
    // just switch it on or off. Hiding a banner that was never built does nothing.
    if (it == banners_.end()) {
        // Nothing to draw until the banner's advert has arrived.
        if (!visible || !scene || !advert.IsLoaded())
            return;
        // One below the panel's order, 29999 against 30000, so a full-screen advert covers the
        // banner.
        GameObject* root = CanvasRoot(*scene, "DesktopBanner", DesktopAdPanel::SORTING_ORDER - 1);
        RectTransform* strip = Widget(*scene, "Strip", &root->transform(), {0.0f, 0.0f}, {1.0f, 0.0f},
                                      {0.0f, 50.0f}, {0.0f, 100.0f});
        Fill(strip, {0.1f, 0.11f, 0.17f, 0.92f});
        RectTransform* tag = Widget(*scene, "Tag", &strip->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                    {-300.0f, 0.0f}, {80.0f, 46.0f});
        Fill(tag, {1.0f, 0.78f, 0.2f, 1.0f});
        RectTransform* tagText =
            Widget(*scene, "Text", &tag->transform(), {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
        Label(tagText, N_("AD"), 30.0f, INK, true);
        RectTransform* line = Widget(*scene, "Line", &strip->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                     {60.0f, 0.0f}, {560.0f, 90.0f});
        Text* text = Label(line, N_("Your banner advert here"), 32.0f, {0.86f, 0.88f, 0.95f, 1.0f});
        text->alignment = TextAnchor::MIDDLE_LEFT;
        // The desktop banner is a picture only: presses go to the game under it.
        for (Graphic* graphic : root->GetComponentsInChildren<Graphic>())
            graphic->raycastTarget = false;
        // Points `it` at the new entry, so the last line serves new and existing strips alike.
        it = banners_.emplace(advert.id(), Ref<GameObject>(root)).first;
    }
    it->second->SetActive(visible);
}

void DesktopAdsSdk::Released(const Advert& advert) {
    {
        std::lock_guard lock(mutex_);
        filled_.erase(advert.id());
    }
    // banners_ needs no lock here, as the jobs on the SDK's thread do not touch it.
    auto it = banners_.find(advert.id());
    if (it != banners_.end()) {
        if (it->second)
            Destroy(it->second.Get());
        banners_.erase(it);
    }
}

// Returns null without an active scene, which StartShow turns into FAILED_TO_SHOW. The panel
// belongs to its game object and removes itself through Finish, so the caller has nothing to free.
DesktopAdPanel* DesktopAdPanel::Open(std::weak_ptr<DesktopAdsSdk> sdk, uint64_t advertId, AdFormat format,
                                     float seconds) {
    Scene* scene = Scene::Active();
    if (!scene)
        return nullptr;
    bool rewarded = format == AdFormat::REWARDED;
    GameObject* root = CanvasRoot(*scene, "DesktopAdvert", SORTING_ORDER);
    auto* panel = root->AddComponent<DesktopAdPanel>();
    panel->advertId = advertId;
    panel->format = format;
    panel->seconds = seconds;
    // Starts equal to `seconds`, so the bar begins at 1 - 15/15 = 0 for a 15 s video.
    panel->remaining = seconds;
    panel->sdk = std::move(sdk);
    Transform* top = &root->transform();

    // The backdrop takes every press, so the game underneath gets none.
    Fill(Widget(*scene, "Backdrop", top, {0, 0}, {1, 1}, {0, 0}, {0, 0}), {0.04f, 0.05f, 0.09f, 0.97f});

    const glm::vec4 accent =
        rewarded ? glm::vec4{0.99f, 0.58f, 0.18f, 1.0f} : glm::vec4{0.3f, 0.52f, 0.98f, 1.0f};
    RectTransform* card = Widget(*scene, "Card", top, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {900, 1240});
    Sliced(Fill(card, accent), "Sprites/UI/Panel");
    Transform* c = &card->transform();
    Label(Widget(*scene, "Sponsored", c, {0, 1}, {1, 1}, {0, -80}, {-120, 60}), N_("SPONSORED"), 34.0f,
          {1, 1, 1, 0.75f}, true)
        ->alignment = TextAnchor::MIDDLE_LEFT;
    Label(Widget(*scene, "Badge", c, {0.5f, 1}, {0.5f, 1}, {0, -200}, {820, 130}),
          rewarded ? N_("Rewarded video") : N_("Advert"), 88.0f, WHITE, true);

    // Where the video plays on phones: a play disc on a darker screen.
    RectTransform* screen = Widget(*scene, "Screen", c, {0.5f, 1}, {0.5f, 1}, {0, -510}, {780, 440});
    Sliced(Fill(screen, {0, 0, 0, 0.22f}), "Sprites/UI/Panel");
    RectTransform* disc =
        Widget(*scene, "Disc", &screen->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {190, 190});
    Sprited(Fill(disc, WHITE), "Sprites/UI/Round");
    Sprited(Fill(Widget(*scene, "Play", &disc->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {90, 90}),
                 accent),
            "Sprites/UI/IconPlay");
    Label(Widget(*scene, "Note", &screen->transform(), {0.5f, 0}, {0.5f, 0}, {0, 60}, {740, 70}),
          N_("A video advert plays here on phones"), 36.0f, {1, 1, 1, 0.9f});

    RectTransform* info = Widget(*scene, "Info", c, {0.5f, 0}, {0.5f, 0}, {0, 230}, {820, 380});
    Sliced(Fill(info, WHITE), "Sprites/UI/Panel");
    Transform* in = &info->transform();
    Label(Widget(*scene, "Caption", in, {0.5f, 1}, {0.5f, 1}, {0, -80}, {760, 90}),
          rewarded ? N_("Watch to the end for your bonus") : N_("Thanks for playing!"), 44.0f, INK, true);
    // The text is left empty because Refresh writes it, both at the end of Open and on each
    // counting frame.
    panel->countdown_ = Label(Widget(*scene, "Countdown", in, {0.5f, 1}, {0.5f, 1}, {0, -170}, {760, 70}), "",
                              42.0f, SOFT_INK);
    RectTransform* track = Widget(*scene, "Track", in, {0.5f, 0}, {0.5f, 0}, {0, 90}, {680, 28});
    Fill(track, {0.9f, 0.91f, 0.95f, 1.0f});
    // The bar covers the whole track, and its FILLED type lets fillAmount decide how much of it is
    // drawn.
    Image* bar = Fill(Widget(*scene, "Bar", &track->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0}), accent);
    bar->type = ImageType::FILLED;
    bar->fillMethod = FillMethod::HORIZONTAL;
    bar->fillAmount = 0.0f;
    panel->progress_ = bar;

    // A child of the root rather than the card, so it is anchored to the corner of the canvas.
    RectTransform* close = Widget(*scene, "Close", top, {1, 1}, {1, 1}, {-100, -100}, {120, 120});
    Sprited(Fill(close, {1, 1, 1, 0.18f}), "Sprites/UI/Round");
    auto* button = close->gameObject().AddComponent<Button>();
    Image* cross = Sprited(
        Fill(Widget(*scene, "Icon", &close->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {56, 56}),
             WHITE),
        "Sprites/UI/IconCross");
    // The icon lies over the button's disc; without this it would take the presses meant for the
    // button.
    cross->raycastTarget = false;
    // The listener holds a Ref instead of the raw pointer, so a press after the panel has gone
    // finds it empty and does nothing.
    Ref<DesktopAdPanel> self(panel);
    button->AddListener([self] {
        if (self)
            self->Close();
    });
    panel->closeButton = button;
    // Must come after the fields and both widgets are set, since it reads them; it gives the
    // countdown its text before the first Update.
    panel->Refresh();
    return panel;
}

// Ends the advert as not watched, so no reward follows. The seconds are rounded up for the log:
// 3.2 left is logged as 4.
void DesktopAdPanel::Close() {
    if (!finished_)
        Log::Info("Desktop adverts: ", AdFormatName(format), " closed by the player with ",
                  static_cast<int>(std::ceil(remaining)), " s left");
    Finish(false);
}

void DesktopAdPanel::Update() {
    if (finished_)
        return;
    // Unscaled time keeps the countdown running at real speed when the game is paused or slowed.
    remaining -= Time::unscaledDeltaTime;
    if (remaining <= 0.0f) {
        remaining = 0.0f;
        Finish(true);
        return;
    }
    Refresh();
}

// Rounding up means an open panel never shows 0: 4.2 s left reads 5, and 0.1 reads 1. With 4.2 of
// 15 s left the bar stands at 1 - 0.28 = 0.72; a zero length gives a full bar instead of a
// division by zero.
void DesktopAdPanel::Refresh() {
    int left = static_cast<int>(std::ceil(std::max(remaining, 0.0f)));
    if (countdown_) {
        countdown_->text = Format(format == AdFormat::REWARDED ? Tr("Reward in {} s") : Tr("Closes in {} s"),
                                  {std::to_string(left)});
    }
    if (progress_)
        progress_->fillAmount = seconds > 0.0f ? 1.0f - remaining / seconds : 1.0f;
}

// Both ways of ending meet here, and finished_ lets just the first one report, so an advert cannot
// close twice or pay its reward twice. If the SDK has already gone, nothing is reported but the
// panel is still destroyed.
void DesktopAdPanel::Finish(bool watched) {
    if (finished_)
        return;
    finished_ = true;
    if (auto owner = sdk.lock())
        owner->PanelFinished(advertId, format, watched);
    Destroy(&gameObject());
}

}  // namespace zv
