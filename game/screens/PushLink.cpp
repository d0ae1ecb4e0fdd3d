// SPDX-License-Identifier: MIT
#include "game/screens/PushLink.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/magnets/Magnet.h"
#include "game/magnets/PushShow.h"
#include "game/play/Bomb.h"
#include "game/play/GameManager.h"
#include "game/play/Kibbo.h"
#include "game/play/Stage.h"
#include "game/screens/ShutdownLink.h"
#include "game/screens/UIManager.h"

namespace game {

// Kept apart from the shutdown link's helpers, which share a unity batch
// with these in some builds.
namespace {
namespace parts {

// The fewest dots a trail gets. Build makes MAX_TRAILS times this many as one pool, so four trails
// at once get just this number each, while a lone trail may draw on the whole pool.
constexpr int TRAIL_DOTS = ShutdownLink::TRAIL_DOTS;
// The magnets' red, as the magnet icon draws it, and the bubble's cream.
constexpr glm::vec4 MAGNET_RED{0.96f, 0.33f, 0.36f, 1.0f};
constexpr glm::vec4 CREAM{1.0f, 0.98f, 0.94f, 1.0f};
// The alpha here is the shadow's strength at full view; Put overwrites an image's alpha, so
// DrawBubbles multiplies this value back in.
constexpr glm::vec4 SHADOW{0.16f, 0.17f, 0.35f, 0.28f};
// Sizes in reference units, as the shutdown button's trail draws them.
constexpr float DOT_SIZE = 18.0f;
// Added at the pulse's centre: a dot of 18 units swells to 34 there.
constexpr float DOT_GROWTH = 16.0f;
constexpr float DOT_ALPHA = 0.6f;
constexpr float HEAD_SIZE = 40.0f;
constexpr float RING_FROM = 40.0f;
constexpr float RING_TO = 200.0f;
constexpr float BUBBLE_SIZE = 84.0f;
constexpr float ICON_SIZE = 54.0f;
constexpr float TAIL_SIZE = 18.0f;
// Room between the dots of a long trail, and the width of its pulse as a
// fraction of it.
constexpr float DOT_SPACING = 42.0f;
// The distance from the pulse's centre at which its glow has dropped to 1/e, about 0.37; at twice
// that it is under 0.02.
constexpr float PULSE_WIDTH = 0.13f;
// Least sizes on screen, pixels.
constexpr float DOT_PIXELS = 10.0f;
constexpr float HEAD_PIXELS = 20.0f;
// Divided by pixelsPerUnit_ before use, so it takes over from BUBBLE_SIZE when a reference unit is
// less than about 0.52 pixels (44 / 84).
constexpr float BUBBLE_PIXELS = 44.0f;
// The bubble's bob: reference units up and down, times a second.
constexpr float BOB_HEIGHT = 6.0f;
constexpr float BOB_RATE = 0.8f;

// Eases from 0 to 1 with no slope at either end; 0.25 gives about 0.16 and 0.5 gives 0.5. Input
// outside 0..1 is clamped.
float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// Grows past its size and settles back: a pop into view.
float OutBack(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    // Sets the overshoot: the curve starts at 0, peaks near 1.1 at about x = 0.58, and ends on
    // exactly 1.
    constexpr float S = 1.70158f;
    float t = x - 1.0f;
    return 1.0f + (S + 1.0f) * t * t * t + S * t * t;
}

// Called for the parts each frame, so it touches the image just when its state changes. Null is
// accepted, which lets callers pass a Ref's Get() straight in.
void Show(zv::Image* image, bool on) {
    if (image && image->enabled() != on)
        image->SetEnabled(on);
}

void Put(zv::Image* image, glm::vec2 at, float size, float alpha) {
    zv::RectTransform* rt = image ? image->rectTransform() : nullptr;
    if (!rt)
        return;
    rt->anchoredPosition = at;
    rt->sizeDelta = glm::vec2(size);
    // Replaces the alpha and leaves the tint alone, so a caller with a base alpha of its own must
    // multiply it in first.
    image->color.w = alpha;
}

zv::Image* Make(zv::Transform& parent, const char* name, const char* sprite, glm::vec4 colour, float size) {
    zv::GameObject* object = parent.gameObject().scene().CreateGameObject(name, &parent);
    auto* rt = object->AddComponent<zv::RectTransform>();
    rt->sizeDelta = glm::vec2(size);
    auto* image = object->AddComponent<zv::Image>();
    image->sprite = zv::Resources::Load<zv::Sprite>(std::string("Sprites/UI/") + sprite);
    image->color = colour;
    // The parts are decoration, so they stay out of the raycasts that find what a tap hits.
    image->raycastTarget = false;
    return image;
}

bool Passing(const RootObject* ro, int layer) {
    return ro && !ro->isFinish && ro->rootObject && ro->rootObject->layer() == layer;
}

}  // namespace parts
}  // namespace

void PushLink::Start() {
    Build();
}

void PushLink::Build() {
    // layer_ doubles as the mark that the parts exist, so a second call adds nothing.
    if (layer_)
        return;
    zv::GameObject* node = gameObject().scene().CreateGameObject("PushLink", &transform());
    auto* rt = node->AddComponent<zv::RectTransform>();
    // Anchored to the parent's corners with no extra size, the node covers the parent whole. Part
    // positions are measured from this rectangle's centre, as ToLayer works them out.
    rt->anchorMin = {0.0f, 0.0f};
    rt->anchorMax = {1.0f, 1.0f};
    rt->sizeDelta = {0.0f, 0.0f};
    // Under the buttons, beside the shutdown button's trail.
    auto* shutdown = GetComponent<ShutdownLink>();
    // One place after the shutdown trail's node when that exists and is a child of this same
    // object, otherwise first of the children. A shutdown node at index 0 puts this one at 1.
    int index = shutdown && shutdown->layer && shutdown->layer->transform().parent() == &transform()
                    ? shutdown->layer->transform().GetSiblingIndex() + 1
                    : 0;
    node->transform().SetSiblingIndex(index);
    layer_ = rt;
    zv::Transform& at = node->transform();
    // The dots belong to no trail in particular: DrawTrails deals them out afresh each frame
    // according to how many trails show.
    for (int i = 0; i < MAX_TRAILS * parts::TRAIL_DOTS; ++i)
        dots_.emplace_back(parts::Make(at, "Dot", "Disc", parts::MAGNET_RED, parts::DOT_SIZE));
    for (int i = 0; i < MAX_TRAILS; ++i)
        heads_.emplace_back(parts::Make(at, "Head", "Disc", glm::vec4(1.0f), parts::HEAD_SIZE));
    for (int i = 0; i < MAX_TRAILS; ++i)
        rings_.emplace_back(parts::Make(at, "Ring", "Ring", glm::vec4(1.0f), parts::RING_FROM));
    // The bubble, tail, face and icon lists grow in step, so index i in each of them belongs to
    // the push at index i in pushes_.
    for (int i = 0; i < MAX_PUSHES; ++i) {
        // A thought bubble: its tail's drop under it, a magnet inside it.
        // Its soft shadow holds the rest: the tail's drop, the bubble, the magnet.
        zv::Image* bubble = parts::Make(at, "Bubble", "Disc", parts::SHADOW, parts::BUBBLE_SIZE);
        zv::Transform& in = bubble->transform();
        tails_.emplace_back(parts::Make(in, "Tail", "Disc", parts::CREAM, parts::TAIL_SIZE));
        faces_.emplace_back(parts::Make(in, "Face", "Disc", parts::CREAM, parts::BUBBLE_SIZE));
        zv::Image* icon = parts::Make(in, "Magnet", "Magnet", glm::vec4(1.0f), parts::ICON_SIZE);
        icon->preserveAspect = true;
        icons_.emplace_back(icon);
        bubbles_.emplace_back(bubble);
        // Bubbles are hidden by switching off the object, not the image as for dots, heads and
        // rings, because the tail, face and icon are its children and must go with it.
        bubble->gameObject().SetActive(false);
    }
    for (auto& image : dots_)
        parts::Show(image.Get(), false);
    for (auto& image : heads_)
        parts::Show(image.Get(), false);
    for (auto& image : rings_)
        parts::Show(image.Get(), false);
}

float PushLink::pulse() const {
    return clock_ / ShutdownLink::PULSE_TRAVEL;
}

int PushLink::waves() const {
    int n = 0;
    for (const Wave& w : waves_)
        n += w.age >= 0.0f;
    // A negative age marks a free slot, so the count is of slots in use.
    return n;
}

bool PushLink::waiting(int index) const {
    return index >= 0 && index < pushCount_ && pushes_[static_cast<size_t>(index)].waiting;
}

ElectroMagnet* PushLink::trailPush(int index) const {
    if (index < 0 || index >= trails_)
        return nullptr;
    // Goes through shown_, which keeps the last trails while they fade, so this still answers for
    // a short time after the push has stopped waiting. The result is null if the electromagnet is
    // gone.
    return pushes_[static_cast<size_t>(shown_[static_cast<size_t>(index)].push)].electro.Get();
}

ElectroMagnet* PushLink::trailPull(int index) const {
    if (index < 0 || index >= trails_)
        return nullptr;
    return pulls_[static_cast<size_t>(shown_[static_cast<size_t>(index)].pull)].Get();
}

// Finds the stage's pushes and pulls once per stage. Update calls it first, because trails and
// waves hold indexes into these lists and must be dropped together with them.
void PushLink::Decide() {
    GameManager* gm = GameManager::Instance();
    Stage* stage = gm ? gm->currStage.Get() : nullptr;
    if (stage == decidedFor_.Get())
        return;
    // Not yet wired: the lists are the last stage's.
    if (stage && (stage->updateNow || gm->updateNow))
        return;
    // Recorded only past the wiring check, so a stage still being set up is tried again on the
    // next frame.
    decidedFor_ = stage;
    pushes_ = {};
    pulls_ = {};
    waves_ = {};
    pushCount_ = 0;
    pullCount_ = 0;
    trails_ = 0;
    trailFade_ = 0.0f;
    zv::GameObject* root = stage ? gm->environment.Get() : nullptr;
    if (!root)
        return;
    for (PushShow* show : root->GetComponentsInChildren<PushShow>()) {
        auto* electro = show->gameObject().GetComponentInParent<ElectroMagnet>();
        // Pushes beyond MAX_PUSHES are left out, which keeps the indexes inside pushes_ and
        // matched to a bubble.
        if (electro && pushCount_ < MAX_PUSHES)
            pushes_[static_cast<size_t>(pushCount_++)] = {show, electro};
    }
    // A trail needs both ends, so without a push the pulls are not looked for and nothing is
    // drawn.
    if (pushCount_ == 0)
        return;
    // The pulls: every electromagnet with a South magnet, whatever its kind.
    for (ElectroMagnet* electro : root->GetComponentsInChildren<ElectroMagnet>()) {
        bool south = false;
        for (auto& m : electro->m_magnets)
            south = south || (m && m->MagneticPole == Pole::South);
        // Counts a pull whether it is on or off, since the trail has to point at pulls not yet
        // switched on; PullOn makes that distinction later, for the waves.
        if (south && pullCount_ < MAX_TRAILS)
            pulls_[static_cast<size_t>(pullCount_++)] = electro;
    }
}

bool PushLink::AnyPassing() const {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->layerExecutableObject < 0)
        return false;
    for (auto& k : gm->kibbos) {
        if (k && parts::Passing(k->ro.Get(), gm->layerExecutableObject))
            return true;
    }
    for (auto& b : gm->bombs) {
        if (b && parts::Passing(b->ro.Get(), gm->layerExecutableObject))
            return true;
    }
    return false;
}

bool PushLink::PullOn(const ElectroMagnet& electro) const {
    for (auto& m : electro.m_magnets) {
        if (m && m->isMagnetActive && m->MagneticPole == Pole::South)
            return true;
    }
    return false;
}

glm::vec3 PushLink::Middle(const ElectroMagnet& electro) const {
    return electro.transform().position() + glm::vec3(0.0f, ShutdownLink::MAGNET_HEIGHT, 0.0f);
}

glm::vec2 PushLink::ToLayer(glm::vec2 pixel) const {
    // Pixels from the layer's centre, turned into reference units: at 2 pixels a unit, a point 100
    // pixels right of the centre lands at x = 50.
    return (pixel - layerCentre_) / pixelsPerUnit_;
}

// Returns false with no camera or with the point at or behind it, and then leaves `out` unwritten,
// so callers must test the result before reading it.
bool PushLink::OnLayer(glm::vec3 world, glm::vec2& out) const {
    zv::Camera* camera = zv::Camera::main();
    if (!camera)
        return false;
    glm::vec3 p = camera->WorldToScreenPoint(world);
    if (p.z <= 0.0f)
        return false;
    out = ToLayer({p.x, p.y});
    return true;
}

void PushLink::Update() {
    Decide();
    // A negative step would run the fades, the clock and the bob backwards.
    float dt = std::max(zv::Time::deltaTime, 0.0f);
    if (layer_) {
        zv::Canvas* canvas = layer_->canvas();
        // Read again each frame so the parts follow a change of canvas scale. The floor keeps the
        // later divisions by it away from zero.
        pixelsPerUnit_ = canvas ? std::max(canvas->scaleFactor(), 0.001f) : 1.0f;
        layerCentre_ = layer_->GetWorldRect().center();
    }
    UIManager* ui = UIManager::Instance();
    bool playing = ui && ui->currState == UISTATE::GAMEPLAY && !ui->isWin && !ui->isLose;
    bool passing = pushCount_ > 0 && AnyPassing();

    std::array<Trail, MAX_TRAILS> trails{};
    int count = 0;
    for (int i = 0; i < pushCount_; ++i) {
        Push& p = pushes_[static_cast<size_t>(i)];
        PushShow* show = p.show.Get();
        // A push whose show or electromagnet is gone counts as OFF, so its bubble and trails leave
        // without a wave.
        PushLook look = show && p.electro ? show->Wanted() : PushLook::OFF;
        bool waiting = playing && look == PushLook::ARMED && !passing;
        // p.waiting still holds last frame's answer here, which is why it is assigned further
        // down. Only a step straight from waiting to PUSHING in play sets off the waves; a push
        // that is switched off, or interrupted by a passing body, just lets its bubble shrink.
        if (p.waiting && !waiting && playing && look == PushLook::PUSHING) {
            // Woken: a wave from each pull that is on, and the bubble pops.
            for (int j = 0; j < pullCount_; ++j) {
                ElectroMagnet* pull = pulls_[static_cast<size_t>(j)].Get();
                if (!pull || !PullOn(*pull))
                    continue;
                for (Wave& w : waves_) {
                    // Takes the first free slot; with all of them running, this pull's wave is
                    // skipped.
                    if (w.age < 0.0f) {
                        w = {i, j, 0.0f};
                        break;
                    }
                }
            }
            p.popping = true;
            // The wave's age and this one both advance later in this same Update, so the pop
            // begins just as the wave lands.
            p.popAge = -ShutdownLink::WAVE_TRAVEL;
        }
        p.waiting = waiting;
        // Earlier pushes take their trails first: with two waiting pushes and three pulls, the
        // first gets three of the four trails and the second gets one.
        for (int j = 0; waiting && j < pullCount_ && count < MAX_TRAILS; ++j)
            trails[static_cast<size_t>(count++)] = {i, j};
    }
    if (count > 0) {
        // A new trail starts with a pulse leaving the pulls.
        if (trailFade_ <= 0.0f)
            clock_ = 0.0f;
        trailFade_ = std::min(trailFade_ + dt / ShutdownLink::TRAIL_FADE_SECONDS, 1.0f);
        // Copied only while something waits, so the fading branch below still has the last trails
        // to draw.
        shown_ = trails;
        trails_ = count;
    } else {
        trailFade_ = std::max(trailFade_ - dt / ShutdownLink::TRAIL_FADE_SECONDS, 0.0f);
        if (trailFade_ <= 0.0f)
            trails_ = 0;
    }
    clock_ = std::fmod(clock_ + dt, ShutdownLink::PULSE_SECONDS);
    // A phase from 0 to 1 that DrawBubbles turns into one full sine cycle, so the wrap causes no
    // jump.
    bob_ = std::fmod(bob_ + dt * parts::BOB_RATE, 1.0f);
    // Drawing goes on outside play as well, so that fades, waves and pops can run to their end.
    DrawTrails();
    DrawWaves(dt);
    DrawBubbles(dt);
}

void PushLink::DrawTrails() {
    // Runs on across the trails, so each takes the next free dots; whatever is left of the pool is
    // hidden at the end.
    size_t used = 0;
    for (int k = 0; k < trails_; ++k) {
        const Trail& t = shown_[static_cast<size_t>(k)];
        ElectroMagnet* pull = pulls_[static_cast<size_t>(t.pull)].Get();
        ElectroMagnet* push = pushes_[static_cast<size_t>(t.push)].electro.Get();
        if (!pull || !push)
            continue;
        glm::vec3 a = Middle(*pull);
        glm::vec3 b = Middle(*push);
        glm::vec3 along = b - a;
        float distance = glm::length(along);
        // Under 2 units apart (two gaps of 0.75 plus 0.5) there is no room for a trail. This also
        // keeps the division below from a zero length.
        if (distance < 2.0f * END_GAP + 0.5f)
            continue;
        along /= distance;
        a += along * END_GAP;
        b -= along * END_GAP;
        glm::vec2 from;
        glm::vec2 to;
        if (!OnLayer(a, from) || !OnLayer(b, to))
            continue;
        // A long way gets more dots, so it reads as one trail: about one
        // every DOT_SPACING on screen, from TRAIL_DOTS up to its share.
        int share = static_cast<int>(dots_.size()) / std::max(trails_, 1);
        // A trail 1000 units long asks for 23 dots (1000 / 42), then is held between TRAIL_DOTS
        // and its share. The inner max keeps the upper bound from falling below the lower one,
        // which std::clamp requires.
        int n = std::clamp(static_cast<int>(glm::length(to - from) / parts::DOT_SPACING), parts::TRAIL_DOTS,
                           std::max(share, parts::TRAIL_DOTS));
        // Evenly along the line on screen between the two ends.
        for (int i = 0; i < n && used < dots_.size(); ++i) {
            zv::Image* dot = dots_[used].Get();
            if (!dot)
                continue;
            ++used;
            // The half step centres the dots in equal parts of the line: ten dots sit at 0.05,
            // 0.15 and so on to 0.95, with none on the ends.
            float at = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
            glm::vec2 on = from + (to - from) * at;
            float d = (at - pulse()) / parts::PULSE_WIDTH;
            float glow = std::exp(-d * d);
            float size = std::max(parts::DOT_SIZE, parts::DOT_PIXELS / pixelsPerUnit_);
            parts::Put(dot, on, size * (1.0f + parts::DOT_GROWTH / parts::DOT_SIZE * glow),
                       trailFade_ * (parts::DOT_ALPHA + (1.0f - parts::DOT_ALPHA) * glow));
            // Has to follow Put, since it keeps the alpha Put has just set. At the pulse's centre
            // the red is three quarters of the way to white.
            dot->color = glm::vec4(glm::mix(glm::vec3(parts::MAGNET_RED), glm::vec3(1.0f), glow * 0.75f),
                                   dot->color.w);
            parts::Show(dot, true);
        }
    }
    for (size_t i = used; i < dots_.size(); ++i)
        parts::Show(dots_[i].Get(), false);
}

void PushLink::DrawWaves(float dt) {
    for (size_t i = 0; i < waves_.size(); ++i) {
        Wave& w = waves_[i];
        zv::Image* head = i < heads_.size() ? heads_[i].Get() : nullptr;
        zv::Image* ring = i < rings_.size() ? rings_[i].Get() : nullptr;
        if (w.age >= 0.0f)
            w.age += dt;
        // Back to a negative age, which frees the slot for Update.
        if (w.age >= ShutdownLink::WAVE_SECONDS)
            w.age = -1.0f;
        // A free slot may hold indexes of -1, so they are used only while the wave is running.
        ElectroMagnet* pull = w.age >= 0.0f ? pulls_[static_cast<size_t>(w.pull)].Get() : nullptr;
        ElectroMagnet* push = w.age >= 0.0f ? pushes_[static_cast<size_t>(w.push)].electro.Get() : nullptr;
        glm::vec2 from;
        glm::vec2 to;
        // A wave that can't be placed is hidden but keeps ageing, so it still ends on time and can
        // show again if its ends come back into view.
        if (!pull || !push || !OnLayer(Middle(*pull), from) || !OnLayer(Middle(*push), to)) {
            parts::Show(head, false);
            parts::Show(ring, false);
            continue;
        }
        float travel = w.age / ShutdownLink::WAVE_TRAVEL;
        if (travel < 1.0f) {
            // Fast away and slow to arrive: halfway through its time the head has covered 0.75 of
            // the way.
            float e = 1.0f - (1.0f - travel) * (1.0f - travel);
            parts::Put(head, from + (to - from) * e,
                       std::max(parts::HEAD_SIZE, parts::HEAD_PIXELS / pixelsPerUnit_), 1.0f);
            parts::Show(head, true);
            parts::Show(ring, false);
        } else {
            float open = std::clamp((w.age - ShutdownLink::WAVE_TRAVEL) /
                                        (ShutdownLink::WAVE_SECONDS - ShutdownLink::WAVE_TRAVEL),
                                    0.0f, 1.0f);
            parts::Show(head, false);
            // Halfway open, the ring is 120 units wide with an alpha of 0.75.
            parts::Put(ring, to, parts::RING_FROM + (parts::RING_TO - parts::RING_FROM) * parts::Smooth(open),
                       1.0f - open * open);
            parts::Show(ring, true);
        }
    }
}

void PushLink::DrawBubbles(float dt) {
    for (size_t i = 0; i < bubbles_.size(); ++i) {
        zv::Image* bubble = bubbles_[i].Get();
        if (!bubble)
            continue;
        // A bubble without a push keeps size 0 and so ends up switched off below.
        bool known = static_cast<int>(i) < pushCount_;
        Push& p = pushes_[i];
        float size = 0.0f;
        float alpha = 1.0f;
        if (known && p.popping) {
            // Held until the wave lands, then it swells and is gone.
            p.popAge += dt;
            float t = std::clamp(p.popAge / POP_SECONDS, 0.0f, 1.0f);
            size = 1.0f + 0.45f * parts::Smooth(t);
            alpha = 1.0f - t * t;
            // Emptied so that nothing is left to shrink after the pop, and the next wait grows the
            // bubble from nothing.
            p.bubble = 0.0f;
            p.popping = t < 1.0f;
        } else if (known) {
            // Grows in its own time but leaves at the rate of the trails' fade, so bubble and dots
            // go together.
            float step = dt / (p.waiting ? BUBBLE_IN_SECONDS : ShutdownLink::TRAIL_FADE_SECONDS);
            p.bubble = std::clamp(p.bubble + (p.waiting ? step : -step), 0.0f, 1.0f);
            size = p.waiting ? parts::OutBack(p.bubble) : p.bubble;
            alpha = p.waiting ? 1.0f : p.bubble;
        }
        // Over the top of the push, clear of it on screen whatever the view.
        glm::vec2 at;
        // OnLayer comes last, so `at` has been written whenever `on` is true.
        bool on = known && size > 0.0f && p.electro &&
                  OnLayer(p.electro->transform().position() + glm::vec3(0.0f, BUBBLE_HEIGHT, 0.0f), at);
        if (bubble->gameObject().activeSelf() != on)
            bubble->gameObject().SetActive(on);
        if (!on)
            continue;
        float scale = std::max(1.0f, parts::BUBBLE_PIXELS / (parts::BUBBLE_SIZE * pixelsPerUnit_));
        float full = parts::BUBBLE_SIZE * scale;
        // Uses the full size, not the animated one, so the centre holds still while the bubble
        // grows or pops. At scale 1 it sits 60 units above the push's top, give or take the bob of
        // 6.
        at.y += full * 0.5f + parts::TAIL_SIZE * scale + parts::BOB_HEIGHT * std::sin(bob_ * 6.2831853f);
        float d = full * size;
        // The shadow sits a little below and wider; the face and the rest above it.
        glm::vec2 lift(0.0f, d * 0.05f);
        // The face, icon and tail are placed relative to this shadow's centre, so moving it
        // carries them along.
        parts::Put(bubble, at, d * 1.06f, alpha * parts::SHADOW.w);
        parts::Put(faces_[i].Get(), lift, d, alpha);
        parts::Put(icons_[i].Get(), lift + glm::vec2(0.0f, d * 0.03f),
                   d * parts::ICON_SIZE / parts::BUBBLE_SIZE, alpha);
        // The tail's drop, below and to one side, pointing down at the push.
        parts::Put(tails_[i].Get(), lift + glm::vec2(-0.22f, -0.66f) * d,
                   d * parts::TAIL_SIZE / parts::BUBBLE_SIZE, alpha);
    }
}

}  // namespace game
