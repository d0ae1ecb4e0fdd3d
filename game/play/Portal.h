// SPDX-License-Identifier: MIT
// The portal zone. While every electromagnet is off its trigger is enabled:
// a character or bomb inside moves to the layer "ExecutableObject" (which
// passes the portal's gate), is drawn behind ordinary geometry and has its
// magnet off, until it leaves. While any electromagnet is on the game
// manager disables the trigger.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

namespace game {

class BodyTag;

class Portal : public zv::Component {
public:
    int layerNonMagnetableObject = -1;
    int layerExecutableObject = -1;
    zv::Ref<zv::Collider> capsuleCollider;

    static constexpr int INSIDE_QUEUE = 1998;
    static constexpr int NORMAL_QUEUE = 2000;

    void Start() override;
    void OnTriggerEnter(zv::Collider& other) override;
    void OnTriggerExit(zv::Collider& other) override;
    void ActiveInactiveCollider(bool value);

private:
    BodyTag* OwnerTag(zv::Collider& other) const;
    void SetRenderQueue(BodyTag& tag, int queue);
};

}  // namespace game
