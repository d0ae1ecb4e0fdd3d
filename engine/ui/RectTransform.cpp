// SPDX-License-Identifier: MIT
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Canvas.h"

namespace zv {

namespace {
// Places a rectangle inside the one above it from anchors, pivot and size, and maps it to screen
// pixels. The rectangle and corner queries all run ComputeLayout, which climbs to the canvas or
// the topmost rectangle and multiplies the matrices on the way back, so no result is cached. That
// call also reconciles anchoredPosition with the Transform, so merely asking for a rectangle can
// change both.
glm::mat3 Translate(glm::vec2 t) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(t, 1.0f);
    return m;
}

// Rotation and scale of a transform as seen looking at the screen: the
// rotation matrix projected on the xy plane, times the xy scale.
glm::mat3 RotateScale(const Transform& t) {
    glm::mat3 r = glm::mat3_cast(t.localRotation());
    glm::vec3 s = t.localScale();
    glm::mat3 m(1.0f);
    // Dropping z foreshortens a tilted widget: turned 60 degrees about y, its x axis keeps cos 60
    // = 0.5 of its length.
    m[0] = glm::vec3(r[0][0] * s.x, r[0][1] * s.x, 0.0f);
    m[1] = glm::vec3(r[1][0] * s.y, r[1][1] * s.y, 0.0f);
    return m;
}

glm::vec2 Apply(const glm::mat3& m, glm::vec2 p) {
    return glm::vec2(m * glm::vec3(p, 1.0f));
}

// The nearest RectTransform above, stopping at a Canvas object (the
// object's own canvas, if it has one).
RectTransform* ParentRect(const GameObject& object, Canvas*& canvas) {
    // An object with its own Canvas is a root even when nested under another canvas. When a parent
    // rectangle is returned, canvas stays null.
    canvas = object.GetComponent<Canvas>();
    if (canvas)
        return nullptr;
    for (Transform* t = object.transform().parent(); t; t = t->parent()) {
        if (auto* rt = t->gameObject().GetComponent<RectTransform>())
            return rt;
        if (auto* c = t->gameObject().GetComponent<Canvas>()) {
            canvas = c;
            return nullptr;
        }
    }
    return nullptr;
}

// The floor of 1e-4 keeps the later division by this scale finite when the window has no width or
// height.
float DefaultScale() {
    return std::max(std::min(static_cast<float>(Screen::width) / Canvas::REFERENCE_WIDTH,
                             static_cast<float>(Screen::height) / Canvas::REFERENCE_HEIGHT),
                    1e-4f);
}
}  // namespace

RectTransform::Layout RectTransform::ComputeLayout() {
    Canvas* owningCanvas = nullptr;
    RectTransform* parent = ParentRect(gameObject(), owningCanvas);
    Layout out;
    if (!parent && owningCanvas && &owningCanvas->gameObject() == &gameObject()) {
        // The canvas itself: the whole screen, whatever its fields say.
        glm::vec2 size = owningCanvas->size();
        // sizeDelta is an output here: a value set on the canvas object is overwritten at each
        // layout, and its Transform is not read or written.
        sizeDelta = size;
        out.local = Rect{-pivot * size, (glm::vec2(1.0f) - pivot) * size};
        float s = owningCanvas->scaleFactor();
        out.toScreen = Translate(pivot * owningCanvas->pixelRect().size()) *
                       glm::mat3(glm::vec3(s, 0, 0), glm::vec3(0, s, 0), glm::vec3(0, 0, 1));
        return out;
    }
    Layout p;
    if (parent) {
        p = parent->ComputeLayout();
    } else {
        float s = owningCanvas ? owningCanvas->scaleFactor() : DefaultScale();
        glm::vec2 screen(static_cast<float>(Screen::width), static_cast<float>(Screen::height));
        glm::vec2 size = screen / s;
        // With no rectangle above, the parent is a screen-sized one centred on the origin, as if
        // its pivot were 0.5.
        p.local = Rect{-0.5f * size, 0.5f * size};
        p.toScreen =
            Translate(0.5f * screen) * glm::mat3(glm::vec3(s, 0, 0), glm::vec3(0, s, 0), glm::vec3(0, 0, 1));
    }
    // Along x, a parent from -200 to 200 with anchors 0.25 and 0.75 gives -100 and 100; sizeDelta
    // 20 makes the width 220, and pivot 0 puts anchorRef at -100.
    glm::vec2 parentSize = p.local.size();
    glm::vec2 aMin = p.local.min + parentSize * anchorMin;
    glm::vec2 aMax = p.local.min + parentSize * anchorMax;
    glm::vec2 size = (aMax - aMin) + sizeDelta;
    glm::vec2 anchorRef = aMin + (aMax - aMin) * pivot;

    Transform& t = transform();
    glm::vec3 lp = t.localPosition();
    bool seen = syncedChange_ != ~uint64_t{0};
    // The Transform was changed from outside while anchoredPosition was not, so localPosition
    // wins. Measuring from the old anchorRef keeps the offset right if the parent was resized too:
    // 150 against an old 100 gives 50. If both changed, anchoredPosition wins.
    if (seen && t.changeCount() != syncedChange_ && anchoredPosition == syncedAnchored_) {
        anchoredPosition = glm::vec2(lp) - syncedAnchorRef_;
    }
    glm::vec2 want = anchorRef + anchoredPosition;
    if (glm::vec2(lp) != want)
        t.SetLocalPosition(glm::vec3(want, lp.z));
    syncedAnchored_ = anchoredPosition;
    syncedAnchorRef_ = anchorRef;
    // Read after the write above, so that this method's own move is not taken for an outside one
    // next time.
    syncedChange_ = t.changeCount();

    out.local = Rect{-pivot * size, (glm::vec2(1.0f) - pivot) * size};
    // Applied right to left: turn and scale about the pivot, move the pivot into the parent's
    // space, then the parent's own placement.
    out.toScreen = p.toScreen * Translate(want) * RotateScale(t);
    return out;
}

void RectTransform::Sync() {
    ComputeLayout();
}

Rect RectTransform::rect() {
    return ComputeLayout().local;
}

glm::mat3 RectTransform::LocalToScreen() {
    return ComputeLayout().toScreen;
}

std::array<glm::vec2, 4> RectTransform::GetWorldCorners() {
    Layout l = ComputeLayout();
    return {Apply(l.toScreen, l.local.min), Apply(l.toScreen, {l.local.min.x, l.local.max.y}),
            Apply(l.toScreen, l.local.max), Apply(l.toScreen, {l.local.max.x, l.local.min.y})};
}

Rect RectTransform::GetWorldRect() {
    auto corners = GetWorldCorners();
    // Starting from a real corner matters, since a default Rect would pull the screen origin into
    // the bounds.
    Rect r{corners[0], corners[0]};
    for (auto& c : corners) {
        r.min = glm::min(r.min, c);
        r.max = glm::max(r.max, c);
    }
    return r;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 pixel) {
    Layout l = ComputeLayout();
    // A zero scale collapses the rect; nothing can be inside it.
    if (glm::determinant(l.toScreen) == 0.0f)
        return false;
    // Taking the pixel back into local space lets a rotated rectangle be tested as an upright one,
    // edges included.
    return l.local.Contains(Apply(glm::inverse(l.toScreen), pixel));
}

Canvas* RectTransform::canvas() const {
    for (Transform* t = &transform(); t; t = t->parent()) {
        if (auto* c = t->gameObject().GetComponent<Canvas>())
            return c;
    }
    return nullptr;
}

ZV_REGISTER_TYPE(RectTransform) {
    type.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace zv
