// SPDX-License-Identifier: MIT
// Base of every behaviour attached to a GameObject. The frame loop calls the
// virtual hooks at fixed moments (see docs/ARCHITECTURE.md, "Lifetimes"):
// Awake once when the object is first active in the hierarchy, OnEnable and
// OnDisable each time the component becomes or stops being enabled-and-active,
// Start once before its first Update or FixedUpdate, then Update every frame
// and FixedUpdate every physics step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace zv {

class GameObject;
class Transform;
class Collider;
class Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled, its object active in the hierarchy, and not being destroyed
    // (inline, defined in GameObject.h: the frame's passes ask it often).
    inline bool isActiveAndEnabled() const;

    // Registered type name ("Rigidbody"), or empty for unregistered types.
    const std::string& typeName() const { return typeName_; }
    // Position in the scene's creation order; phases run components in it.
    uint64_t creationIndex() const { return creationIndex_; }

    template <class T>
    T* GetComponent() const;

    // Runs the routine's first step now; later steps are driven by the
    // scene's routine phase. The routine stops when this component's object
    // is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // A type that does not override these runs the base once: it notes that
    // the type has none, and the scene stops calling it.
    virtual void Update() { noUpdate_ = true; }
    virtual void FixedUpdate() { noFixedUpdate_ = true; }
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(Collision&) {}
    virtual void OnApplicationPause(bool) {}
    // The application is about to close (the window closed, the game asked
    // to quit, the frames asked for have run): the last moment to store what
    // must not be lost. The scene is still whole.
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Scene;

    GameObject* gameObject_ = nullptr;
    std::string typeName_;
    uint64_t creationIndex_ = 0;
    size_t sceneIndex_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    // Whether OnEnable has been delivered without a matching OnDisable.
    bool enabledNotified_ = false;
    // The base Update / FixedUpdate ran: this component has none.
    bool noUpdate_ = false;
    bool noFixedUpdate_ = false;
    // Which of the scene's pass lists hold this component (Scene::NoteLive).
    bool inFixedList_ = false;
    bool inUpdateList_ = false;
    bool inStartList_ = false;
};

}  // namespace zv

// GameObject completes this header (and defines Component::GetComponent).
#include "engine/core/GameObject.h"
