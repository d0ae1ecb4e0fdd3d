// SPDX-License-Identifier: MIT
#include "game/screens/ShutdownLink.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/magnets/Magnet.h"
#include "game/play/Finish.h"
#include "game/play/GameManager.h"
#include "game/play/Kibbo.h"
#include "game/play/Portal.h"
#include "game/play/PortalShow.h"
#include "game/play/Stage.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UIManager.h"

namespace game {

namespace {

// Sizes in reference units.
constexpr float DOT_SIZE = 18.0f;
// Added to DOT_SIZE at full glow: 18 + 16 = 34 units.
constexpr float DOT_GROWTH = 16.0f;
// Strength of a dot away from the pulse; the glow adds the remaining 0.4.
constexpr float DOT_ALPHA = 0.6f;
constexpr float HEAD_SIZE = 44.0f;
constexpr float RING_FROM = 50.0f;
constexpr float RING_TO = 250.0f;
// The trail leaves the button's rim and stops short of its target.
constexpr float TRAIL_START = 70.0f;
// Together with TRAIL_START this makes 130 units the shortest distance that gets a trail.
constexpr float TRAIL_END = 60.0f;
// Least sizes on screen, pixels: a wide window shows the screen's reference
// units small, and a dot or a head smaller than this is lost on the land.
constexpr float DOT_PIXELS = 10.0f;
// Outweighs HEAD_SIZE once a unit is under half a pixel, since 22 / 0.5 = 44.
constexpr float HEAD_PIXELS = 22.0f;
// Width of the pulse along the trail, as a fraction of it.
constexpr float PULSE_WIDTH = 0.13f;

// Eases in and out with no slope at either end; input outside 0..1 is clamped first. 0.25 gives
// 0.0625 * 2.5 = 0.156.
float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// Called every frame for most parts, so it touches the image only when its state changes. A null
// image is allowed.
void Show(zv::Image* image, bool on) {
    if (image && image->enabled() != on)
        image->SetEnabled(on);
}

// Places and fades an image but does not enable it; callers pair it with Show. Only the alpha of
// the colour is written.
void Put(zv::Image* image, glm::vec2 at, float size, float alpha) {
    zv::RectTransform* rt = image ? image->rectTransform() : nullptr;
    if (!rt)
        return;
    rt->anchoredPosition = at;
    rt->sizeDelta = glm::vec2(size);
    image->color.w = alpha;
}

// Dot product on the ground plane. With a level unit vector as one side it is a signed distance
// along that vector, which is how the gate tests use it.
float Flat(glm::vec3 a, glm::vec3 b) {
    return a.x * b.x + a.z * b.z;
}

}  // namespace

bool ShutdownLink::ThroughGate(glm::vec3 centre, glm::vec3 normal, glm::vec3 across, float halfWidth,
                               glm::vec3 start, glm::vec3 finish) {
    // Signed distances of the two ends from the gate's plane; opposite signs mean opposite sides.
    float a = Flat(start - centre, normal);
    float b = Flat(finish - centre, normal);
    // Both ends on one side, or one end (nearly) in the gate's plane: not through it.
    if (!(a * b < 0.0f) || std::abs(a) < SIDE_MIN || std::abs(b) < SIDE_MIN)
        return false;
    // Share of the way at which the plane is met. With a = -3 and b = 1, t = -3 / -4 = 0.75. The
    // signs differ by now, so a - b cannot be zero.
    float t = a / (a - b);
    glm::vec3 crossing = start + (finish - start) * t;
    return std::abs(Flat(crossing - centre, across)) <= halfWidth + COURSE_MARGIN;
}

bool ShutdownLink::PastGate(glm::vec3 centre, glm::vec3 normal, glm::vec3 finish, glm::vec3 position) {
    float home = Flat(finish - centre, normal);
    float at = Flat(position - centre, normal);
    // Flips the sign so that the finish's side counts as positive. With home = -4, a body at -0.5
    // is past, while one at -0.2 still stands in the gate. A finish exactly in the plane has no
    // side, so nothing is past.
    return home != 0.0f && (home > 0.0f ? at : -at) >= SIDE_MIN;
}

bool ShutdownLink::BeforeGate() const {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gateInPlay_)
        return false;
    for (auto& kibbo : gm->kibbos) {
        // A character already home no longer needs the gate, wherever its body is.
        if (!kibbo || (kibbo->ro && kibbo->ro->isFinish))
            continue;
        // The skin is the body that moves; the holder stays at the start.
        const zv::GameObject* body = kibbo->skin() ? kibbo->skin() : &kibbo->gameObject();
        if (!PastGate(gateCentre_, gateNormal_, finishAt_, body->transform().position()))
            return true;
    }
    return false;
}

// A bell curve around the pulse. Dots sit at the middles of eight equal steps (0.0625, 0.1875 and
// so on), so with the pulse on one dot its neighbour, 0.125 away, glows at about 0.4.
float ShutdownLink::DotGlow(int index, float pulse) {
    float at = (static_cast<float>(index) + 0.5f) / static_cast<float>(TRAIL_DOTS);
    float d = (at - pulse) / PULSE_WIDTH;
    return std::exp(-d * d);
}

void ShutdownLink::Start() {
    // Read before the first Update whitens a dot, and then used as the base colour for all of
    // them.
    if (!dots.empty() && dots.front())
        dotColour_ = dots.front()->color;
    // The parts start hidden; Update shows what the stage asks for.
    for (auto& image : dots)
        Show(image.Get(), false);
    for (auto& image : heads)
        Show(image.Get(), false);
    for (auto& image : rings)
        Show(image.Get(), false);
    if (emblem)
        emblem->SetActive(false);
}

// Runs past 1 because the clock wraps at PULSE_SECONDS: 0.45 s gives 0.5, and 1.2 s gives 1.33,
// which is in the rest.
float ShutdownLink::pulse() const {
    return clock_ / PULSE_TRAVEL;
}

int ShutdownLink::waves() const {
    int n = 0;
    for (const Wave& w : waves_)
        n += w.age >= 0.0f;
    return n;
}

// Works out once per stage whether the link matters and where its gate is. Both Update and Pressed
// call it, so a press handled before this frame's Update still uses the current stage.
void ShutdownLink::Decide() {
    GameManager* gm = GameManager::Instance();
    Stage* stage = gm ? gm->currStage.Get() : nullptr;
    if (stage == decidedFor_.Get())
        return;
    // Not yet wired: the lists and the portal are the last stage's.
    if (stage && (stage->updateNow || gm->updateNow))
        return;
    // Recorded only after the wiring check, so an unwired stage is tried again on the next call.
    // From here on, everything left from the last stage is reset, including waves under way.
    decidedFor_ = stage;
    gate_ = nullptr;
    gateInPlay_ = false;
    needed_ = false;
    for (Wave& w : waves_)
        w.age = -1.0f;
    if (!stage)
        return;
    // The stage's own portal and finish, found as the game manager finds its
    // portal, but from the stage itself: whichever updates first in a frame.
    zv::GameObject* root = gm->environment.Get();
    Portal* portal = root ? root->GetComponentInChildren<Portal>() : nullptr;
    PortalShow* show = portal ? portal->GetComponent<PortalShow>() : nullptr;
    Finish* finish = root ? root->GetComponentInChildren<Finish>() : nullptr;
    // A portal that is switched off does not count as a gate, even with a finish behind it.
    if (show && finish && portal->isActiveAndEnabled()) {
        const zv::Transform& t = portal->transform();
        glm::vec3 centre = t.TransformPoint(show->centre);
        // The opening is measured along the portal's right axis, so its x scale applies; the
        // absolute value keeps a mirrored portal's width positive.
        float halfWidth = show->radius * std::abs(t.lossyScale().x);
        for (auto& kibbo : gm->kibbos) {
            // One character whose way crosses the gate is enough. The holder's position serves as
            // the start, since only the skin moves.
            if (kibbo && ThroughGate(centre, t.forward(), t.right(), halfWidth, kibbo->transform().position(),
                                     finish->transform().position())) {
                gateInPlay_ = true;
                break;
            }
        }
        gateCentre_ = centre;
        gateNormal_ = t.forward();
        finishAt_ = finish->transform().position();
    }
    if (gateInPlay_) {
        gate_ = show;
        // Starts the copy from the gate's present state, not from where the last stage's gate left
        // it.
        emblemTravel_ = show->closed();
    }
    // A stage without a gate in play still shows the link if its stored solution uses the
    // shutdown; its trails then lead to the electromagnets.
    needed_ = gateInPlay_ || (gm->e_environment && gm->e_environment->solutionUsesShutdown);
}

int ShutdownLink::PullsOn(std::array<zv::GameObject*, MAX_TARGETS>& out, size_t most) const {
    GameManager* gm = GameManager::Instance();
    size_t n = 0;
    if (!gm)
        return 0;
    for (auto& magnet : gm->magnets) {
        if (n == most)
            break;
        // Only active south-pole magnets count as pulls.
        if (!magnet || magnet->MagneticPole != Pole::South || !magnet->isMagnetActive)
            continue;
        // Several magnets can sit under one electromagnet. Aiming at that parent and searching the
        // entries already filled gives it one trail or wave instead of several on top of each
        // other.
        auto* electro = magnet->gameObject().GetComponentInParent<ElectroMagnet>();
        zv::GameObject* at = electro ? &electro->gameObject() : &magnet->gameObject();
        if (std::find(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n), at) ==
            out.begin() + static_cast<std::ptrdiff_t>(n))
            out[n++] = at;
    }
    return static_cast<int>(n);
}

int ShutdownLink::TrailTargets(std::array<Target, MAX_TARGETS>& out) const {
    if (gateInPlay_ && gate_) {
        out[0] = {&gate_->gameObject(), gate_->centre};
        return 1;
    }
    // No gate in play: the electromagnets that are on, one trail each.
    std::array<zv::GameObject*, MAX_TARGETS> pulls{};
    int n = PullsOn(pulls, MAX_TARGETS);
    for (int i = 0; i < n; ++i)
        out[static_cast<size_t>(i)] = {pulls[static_cast<size_t>(i)], {0.0f, MAGNET_HEIGHT, 0.0f}};
    return n;
}

void ShutdownLink::Pressed() {
    Decide();
    if (!needed_)
        return;
    // A new press drops the waves of the one before, so slots can be filled from the front.
    for (Wave& w : waves_)
        w.age = -1.0f;
    std::array<zv::GameObject*, MAX_TARGETS> pulls{};
    bool toGate = gateInPlay_ && gate_ && BeforeGate();
    // Keeps one slot back for the gate. With four pulls on and a character before the gate, three
    // pulls get waves and the gate takes the fourth slot; without this the gate's entry would fall
    // outside the array.
    size_t n = static_cast<size_t>(PullsOn(pulls, waves_.size() - (toGate ? 1 : 0)));
    for (size_t i = 0; i < n; ++i)
        waves_[i] = {{pulls[i], {0.0f, MAGNET_HEIGHT, 0.0f}}, 0.0f};
    if (toGate)
        waves_[n++] = {{&gate_->gameObject(), gate_->centre}, 0.0f};
}

// With the centre at (960, 540) and 2 pixels to a unit, pixel (1160, 540) becomes (100, 0).
glm::vec2 ShutdownLink::ToLayer(glm::vec2 pixel) const {
    return (pixel - layerCentre_) / pixelsPerUnit_;
}

bool ShutdownLink::OnLayer(const Target& target, glm::vec2& out) const {
    zv::Camera* camera = zv::Camera::main();
    if (!camera || !target.at)
        return false;
    glm::vec3 p = camera->WorldToScreenPoint(target.at->transform().TransformPoint(target.offset));
    // A point behind the camera still projects to some pixel, so it is refused by depth. `out` is
    // then left unset and callers must skip the target.
    if (p.z <= 0.0f)
        return false;
    out = ToLayer({p.x, p.y});
    return true;
}

glm::vec2 ShutdownLink::ButtonCentre() const {
    auto* hud = GetComponent<UIGameplay>();
    zv::RectTransform* rt = hud && hud->shutdown ? hud->shutdown->GetComponent<zv::RectTransform>() : nullptr;
    // Without a button the trails start from the layer's centre, which is the origin.
    return rt ? ToLayer(rt->GetWorldRect().center()) : glm::vec2(0.0f);
}

void ShutdownLink::Update() {
    // The order matters: the stage is decided first, then the layer's scale and centre are
    // refreshed, because every drawing step below converts pixels with them.
    Decide();
    float dt = std::max(zv::Time::deltaTime, 0.0f);
    if (layer) {
        zv::Canvas* canvas = layer->canvas();
        pixelsPerUnit_ = canvas ? canvas->scaleFactor() : 1.0f;
        layerCentre_ = layer->GetWorldRect().center();
    }

    auto* hud = GetComponent<UIGameplay>();
    UIManager* ui = UIManager::Instance();
    GameManager* gm = GameManager::Instance();
    bool playing = ui && ui->currState == UISTATE::GAMEPLAY && !ui->isWin && !ui->isLose;
    bool usable = hud && hud->limitShutdown > 0 && !hud->isShutDown;
    bool pullsOn = gm && gm->IsAllmagnetFalse();

    std::array<Target, MAX_TARGETS> targets{};
    // Once every character is home or through the gate, a press would
    // open it for nobody: no invitation.
    bool wanted = needed_ && playing && usable && pullsOn && (!gateInPlay_ || BeforeGate());
    int count = wanted ? TrailTargets(targets) : 0;
    if (count > 0) {
        // A new trail starts with a pulse leaving the button.
        if (trailFade_ <= 0.0f)
            clock_ = 0.0f;
        trailFade_ = std::min(trailFade_ + dt / TRAIL_FADE_SECONDS, 1.0f);
        // Kept in a member so that a fading trail still has targets once `targets` comes back
        // empty.
        shown_ = targets;
        trails_ = count;
    } else {
        // Fades out towards the targets it last had.
        trailFade_ = std::max(trailFade_ - dt / TRAIL_FADE_SECONDS, 0.0f);
        if (trailFade_ <= 0.0f)
            trails_ = 0;
    }
    // Wrapping keeps the remainder, so the pulse's rhythm does not drift with the frame rate.
    clock_ = std::fmod(clock_ + dt, PULSE_SECONDS);
    DrawTrails(trails_, shown_);
    DrawWaves(dt);
    DrawEmblem(dt);
}

void ShutdownLink::DrawTrails(int count, const std::array<Target, MAX_TARGETS>& targets) {
    glm::vec2 from = ButtonCentre();
    size_t used = 0;
    for (int k = 0; k < count; ++k) {
        glm::vec2 to;
        if (!OnLayer(targets[static_cast<size_t>(k)], to))
            continue;
        glm::vec2 d = to - from;
        float length = glm::length(d);
        // Too close for both gaps to fit. A skipped trail takes no dots, so the next one uses
        // them.
        if (length < TRAIL_START + TRAIL_END)
            continue;
        glm::vec2 dir = d / length;
        glm::vec2 a = from + dir * TRAIL_START;
        glm::vec2 b = to - dir * TRAIL_END;
        // `used` runs on across the trails and counts missing dots too, so each trail keeps its
        // spacing and HideFrom knows where the unused dots begin.
        for (int i = 0; i < TRAIL_DOTS && used < dots.size(); ++i, ++used) {
            zv::Image* dot = dots[used].Get();
            if (!dot)
                continue;
            float glow = DotGlow(i, pulse());
            float at = (static_cast<float>(i) + 0.5f) / static_cast<float>(TRAIL_DOTS);
            // The floor is in pixels, so it is turned into units: at 0.4 pixels per unit it is 25
            // units, more than DOT_SIZE.
            float size = std::max(DOT_SIZE, DOT_PIXELS / pixelsPerUnit_);
            // Must come before the colour is mixed below, which takes over the alpha written here.
            Put(dot, a + (b - a) * at, size * (1.0f + DOT_GROWTH / DOT_SIZE * glow),
                trailFade_ * (DOT_ALPHA + (1.0f - DOT_ALPHA) * glow));
            // The pulse whitens the dots it passes.
            dot->color =
                glm::vec4(glm::mix(glm::vec3(dotColour_), glm::vec3(1.0f), glow * 0.8f), dot->color.w);
            Show(dot, true);
        }
    }
    HideFrom(dots, used);
}

void ShutdownLink::DrawWaves(float dt) {
    glm::vec2 from = ButtonCentre();
    for (size_t i = 0; i < waves_.size(); ++i) {
        Wave& w = waves_[i];
        zv::Image* head = i < heads.size() ? heads[i].Get() : nullptr;
        zv::Image* ring = i < rings.size() ? rings[i].Get() : nullptr;
        glm::vec2 to;
        // Ages even while its target is out of view, so a wave ends on time and does not resume
        // late.
        if (w.age >= 0.0f)
            w.age += dt;
        if (w.age >= WAVE_SECONDS)
            w.age = -1.0f;
        if (w.age < 0.0f || !OnLayer(w.target, to)) {
            Show(head, false);
            Show(ring, false);
            continue;
        }
        float travel = w.age / WAVE_TRAVEL;
        if (travel < 1.0f) {
            // Out of the button fast, easing into its target.
            float e = 1.0f - (1.0f - travel) * (1.0f - travel);
            Put(head, from + (to - from) * e, std::max(HEAD_SIZE, HEAD_PIXELS / pixelsPerUnit_), 1.0f);
            Show(head, true);
            Show(ring, false);
        } else {
            // Share of the landing phase, 0.35 s long. At age 0.475 it is 0.5, giving a ring of
            // 150 units at alpha 0.75.
            float open = std::clamp((w.age - WAVE_TRAVEL) / (WAVE_SECONDS - WAVE_TRAVEL), 0.0f, 1.0f);
            Show(head, false);
            Put(ring, to, RING_FROM + (RING_TO - RING_FROM) * Smooth(open), 1.0f - open * open);
            Show(ring, true);
        }
    }
}

// Draws the gate's copy on the button. The bars are chords of the ring, so the outer ones are
// shorter than the middle one.
void ShutdownLink::DrawEmblem(float dt) {
    if (emblem && emblem->activeSelf() != gateInPlay_)
        emblem->SetActive(gateInPlay_);
    if (!gateInPlay_ || !gate_)
        return;
    // The gate's own travel, stepped here as the gate steps it (whichever
    // of the two updates first in a frame), so both sets of bars move as one.
    emblemTravel_ = PortalShow::Toward(emblemTravel_, gate_->Open(), dt, gate_->moveSeconds);
    float c = PortalShow::Eased(emblemTravel_);
    emblemClosed_ = c;
    float r = emblemRadius;
    size_t n = emblemBars.size();
    for (size_t i = 0; i < n; ++i) {
        zv::RectTransform* bar = emblemBars[i].Get();
        if (!bar)
            continue;
        // Spreads the bars evenly over 0.62 of the radius to each side. Five bars at radius 17
        // stand at -10.54, -5.27, 0, 5.27 and 10.54. A single bar goes to the middle, which also
        // avoids dividing by n - 1 = 0.
        float x =
            n < 2 ? 0.0f : r * 0.62f * (2.0f * static_cast<float>(i) / static_cast<float>(n - 1) - 1.0f);
        // Half the chord at x: for x = 10.54 and r = 17 it is about 13.3.
        float h = std::sqrt(std::max(r * r - x * x, 0.0f));
        float length = 2.0f * h * c;
        // Moves the middle down by half the length, so a bar grows from the ring's upper edge:
        // half closed, the outer bar is 13.3 long with its middle at 6.7.
        bar->anchoredPosition = {x, h - length * 0.5f};
        bar->sizeDelta.y = length;
        if (auto* image = bar->GetComponent<zv::Image>())
            Show(image, length > 0.5f);
    }
    if (emblemFill) {
        Show(emblemFill.Get(), c < 0.999f);
        // Fades as the bars close: 0.75 when open, 0.6 at c = 0.2.
        emblemFill->color.w = 0.75f * (1.0f - c);
    }
}

void ShutdownLink::HideFrom(std::span<const zv::Ref<zv::Image>> images, size_t first) {
    for (size_t i = first; i < images.size(); ++i)
        Show(images[i].Get(), false);
}

// Registers the parts that come from the screen's template and the emblem's radius; the state
// worked out while playing stays out.
ZV_REGISTER_TYPE(ShutdownLink) {
    type.Field("layer", &ShutdownLink::layer)
        .Field("dots", &ShutdownLink::dots)
        .Field("heads", &ShutdownLink::heads)
        .Field("rings", &ShutdownLink::rings)
        .Field("emblem", &ShutdownLink::emblem)
        .Field("emblemBars", &ShutdownLink::emblemBars)
        .Field("emblemFill", &ShutdownLink::emblemFill)
        .Field("emblemRadius", &ShutdownLink::emblemRadius);
}

}  // namespace game
