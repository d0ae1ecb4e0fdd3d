// SPDX-License-Identifier: MIT
#include "engine/core/Component.h"

#include "engine/core/Log.h"

#include "engine/core/Scene.h"

namespace zv {

// Links a component's enabled state and routines to its object and scene. SetEnabled stores the
// flag, then calls OnEnable or OnDisable only if the object is active and the scene is not being
// built. Routines are handed to the scene's runner with this component as their owner.
Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value)
        return;
    enabled_ = value;
    if (value && gameObject_)
        gameObject_->scene().NoteLive(this);
    if (!gameObject_ || !gameObject_->activeInHierarchy() || gameObject_->scene().building())
        return;
    if (value && !enabledNotified_ && awoken_) {
        // Set before the hook runs, so a SetEnabled(false) made inside OnEnable still delivers the
        // matching OnDisable.
        enabledNotified_ = true;
        OnEnable();
    } else if (!value && enabledNotified_) {
        enabledNotified_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // The enabled flag is not checked: a disabled component on an active object may still start
    // routines.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || IsDestroying()) {
        Log::Error("StartRoutine refused: ", typeName().empty() ? std::string("a component") : typeName(),
                   " on \"", gameObject_ ? gameObject_->name : std::string("?"), "\" is ",
                   !gameObject_     ? "on no object"
                   : IsDestroying() ? "being destroyed"
                                    : "on an inactive object",
                   "; the routine does not run");
        // Dropping the routine destroys its unstarted frame.
        return {};
    }
    return gameObject_->scene().routines().Start(std::move(routine), this);
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (gameObject_ && handle)
        gameObject_->scene().routines().Stop(handle.id);
}

void Component::StopAllRoutines() {
    if (gameObject_)
        gameObject_->scene().routines().StopAllFor(this);
}

}  // namespace zv
