// SPDX-License-Identifier: MIT
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIInputSystem.h"

namespace zv {

namespace {
// Gathers a canvas's graphics in draw order and derives its layout size from the current Screen.
// Collect goes depth first, a parent before its children and siblings in order, so later entries
// draw on top. An inactive object cuts off its whole subtree, while a disabled component leaves
// out only itself.
void Collect(const GameObject& object, std::vector<Graphic*>& out) {
    if (!object.activeInHierarchy())
        return;
    for (auto& component : object.components()) {
        if (component->IsDestroying() || !component->enabled())
            continue;
        if (auto* graphic = dynamic_cast<Graphic*>(component.get()))
            out.push_back(graphic);
    }
    for (Transform* child : object.transform().children())
        Collect(child->gameObject(), out);
}
}  // namespace

float Canvas::scaleFactor() const {
    // At least 1, so a zero or negative reference size cannot cause a division by zero.
    float refW = std::max(referenceResolution.x, 1.0f);
    float refH = std::max(referenceResolution.y, 1.0f);
    // With a 1080 x 1920 reference, a 540 x 1920 screen gives ratios 0.5 and 1, so the scale is
    // 0.5 and size() is 1080 x 3840.
    float s = std::min(static_cast<float>(Screen::width) / refW, static_cast<float>(Screen::height) / refH);
    // A minimised window reports 0 x 0; keep the layout finite.
    return s > 0.0f ? s : 1e-4f;
}

glm::vec2 Canvas::size() const {
    return glm::vec2(static_cast<float>(Screen::width), static_cast<float>(Screen::height)) / scaleFactor();
}

Rect Canvas::pixelRect() const {
    return Rect{{0.0f, 0.0f}, {static_cast<float>(Screen::width), static_cast<float>(Screen::height)}};
}

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const {
    Collect(gameObject(), out);
}

void Canvas::Awake() {
    gameObject().scene().GetSystem<UIInputSystem>();
}

ZV_REGISTER_TYPE(Canvas) {
    type.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace zv
