// SPDX-License-Identifier: MIT
#include "game/play/Portal.h"

#include "engine/core/Layers.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/TypeRegistry.h"
#include "game/magnets/Magnet.h"
#include "game/play/BodyTag.h"
#include "game/play/OwnerLayers.h"

namespace game {

// Switches a tagged body's layer, render queue and magnet when it enters the trigger, and sets
// fixed outside values when it leaves, whatever they were before. Start looks up both layer
// numbers, so it has to run before the trigger handlers use them. Both handlers find the body
// through OwnerTag and do nothing when it returns null.
void Portal::Start() {
    layerNonMagnetableObject = zv::Layers::NameToLayer("NonMagnetableObject");
    layerExecutableObject = zv::Layers::NameToLayer("ExecutableObject");
}

void Portal::ActiveInactiveCollider(bool value) {
    if (capsuleCollider)
        capsuleCollider->SetEnabled(value);
}

BodyTag* Portal::OwnerTag(zv::Collider& other) const {
    zv::GameObject& object = other.gameObject();
    if (!object.CompareTag("MagnetableObject") && !object.CompareTag("Danger"))
        return nullptr;
    BodyTag* tag = object.GetComponent<BodyTag>();
    // Tests each link, so the handlers can dereference rootObject without checks of their own.
    if (!tag || !tag->ro || !tag->ro->rootObject)
        return nullptr;
    return tag;
}

void Portal::SetRenderQueue(BodyTag& tag, int queue) {
    if (!tag.parent)
        return;
    for (zv::MeshRenderer* r : tag.parent->GetComponentsInChildren<zv::MeshRenderer>(true)) {
        for (zv::Material* m : r->materials()) {
            if (m)
                m->renderQueue = queue;
        }
    }
}

void Portal::OnTriggerEnter(zv::Collider& other) {
    BodyTag* tag = OwnerTag(other);
    if (!tag)
        return;
    zv::GameObject& top = *tag->ro->rootObject;
    top.SetLayer(layerExecutableObject);
    SetRenderQueue(*tag, INSIDE_QUEUE);
    // Only the first magnet found is switched, and an owner without one still changes layer.
    if (Magnet* m = FirstMagnetOf(top))
        m->SetMagnetActive(false);
    MoveOwnerToLayer(top, layerExecutableObject);
}

void Portal::OnTriggerExit(zv::Collider& other) {
    BodyTag* tag = OwnerTag(other);
    if (!tag)
        return;
    zv::GameObject& top = *tag->ro->rootObject;
    SetRenderQueue(*tag, NORMAL_QUEUE);
    MoveOwnerToLayer(top, layerNonMagnetableObject);
    // By now the colliders are back on the outside layer; on entry the magnet goes off before they
    // leave it.
    if (Magnet* m = FirstMagnetOf(top))
        m->SetMagnetActive(true);
}

ZV_REGISTER_TYPE(Portal) {
    type.Field("capsuleCollider", &Portal::capsuleCollider)
        .Operation("ActiveInactiveCollider", &Portal::ActiveInactiveCollider);
}

}  // namespace game
