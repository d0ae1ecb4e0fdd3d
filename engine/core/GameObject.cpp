// SPDX-License-Identifier: MIT
#include "engine/core/GameObject.h"

#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeNames.h"

namespace zv {

// Keeps the active state of an object tree in step with the Awake, OnEnable and OnDisable calls of
// its components. SetActive leads to RefreshActivation, which updates the cached
// activeInHierarchy_, tells the components and then descends to the children. While the scene is
// building, the flags change but no callbacks run. awoken_ and enabledNotified_ record what a
// component has already been told.
GameObject::GameObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), scene_(scene), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31 || layer == layer_)
        return;
    layer_ = layer;
    scene_.NoteHierarchyChanged();
}

// Reads the parent's cached flag instead of climbing the tree, so a parent must be refreshed
// before its children.
bool GameObject::ComputeActive() const {
    Transform* parent = transform_.parent();
    return activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value)
        return;
    bool wasActive = activeInHierarchy_;
    activeSelf_ = value;
    scene_.NoteHierarchyChanged();
    OnHierarchyActiveChanged(wasActive);
}

void GameObject::OnHierarchyActiveChanged(bool) {
    RefreshActivation(ComputeActive());
}

void GameObject::RefreshActivation(bool nowActive) {
    bool deliver = !scene_.building();
    // Each object's flip counts, as it happens: a callback further down this
    // walk must not be answered from a list kept before it.
    if (activeInHierarchy_ != nowActive) {
        activeInHierarchy_ = nowActive;
        scene_.NoteHierarchyChanged();
    }
    // Components may add components from their callbacks: walk by index.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (nowActive)
            scene_.NoteLive(c);
        if (c->IsDestroying() || !deliver)
            continue;
        if (nowActive) {
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            // Awake may have deactivated the object again.
            if (activeInHierarchy_ && c->enabled_ && !c->enabledNotified_) {
                c->enabledNotified_ = true;
                c->OnEnable();
            }
        } else {
            // Only a component that was told of OnEnable gets OnDisable, but its routines are
            // stopped either way.
            if (c->enabledNotified_) {
                c->enabledNotified_ = false;
                c->OnDisable();
            }
            scene_.routines().StopAllFor(c);
        }
    }
    // A callback flipped the object, and that nested call walked the children itself. Going on
    // would push the stale state onto them.
    if (activeInHierarchy_ != nowActive)
        return;
    for (size_t i = 0; i < transform_.children().size(); ++i) {
        GameObject& child = transform_.children()[i]->gameObject();
        bool childActive = nowActive && child.activeSelf_;
        // An active child is visited even when its flag already matches, because components
        // attached during building still wait for Awake and OnEnable.
        if (childActive != child.activeInHierarchy_ || (childActive && deliver)) {
            child.RefreshActivation(childActive);
        }
    }
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component, bool runLifecycle) {
    Component* c = component.get();
    c->gameObject_ = this;
    if (c->typeName_.empty())
        c->typeName_ = TypeNameOf(std::type_index(typeid(*c)));
    components_.push_back(std::move(component));
    scene_.RegisterComponent(c);
    scene_.NoteLive(c);
    scene_.NoteHierarchyChanged();
    // When this is skipped, awoken_ stays false and a later RefreshActivation delivers Awake.
    if (runLifecycle && !scene_.building() && activeInHierarchy_) {
        c->awoken_ = true;
        c->Awake();
        // Awake may have deactivated the object, destroyed the component or already caused
        // OnEnable through a nested RefreshActivation, so everything is checked again.
        if (activeInHierarchy_ && c->enabled_ && !c->enabledNotified_ && !c->IsDestroying()) {
            c->enabledNotified_ = true;
            c->OnEnable();
        }
    }
    return c;
}

Component* GameObject::GetComponentByTypeName(const std::string& typeName) const {
    for (auto& c : components_) {
        if (!c->IsDestroying() && c->typeName_ == typeName)
            return c.get();
    }
    return nullptr;
}

}  // namespace zv
