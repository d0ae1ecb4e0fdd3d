// SPDX-License-Identifier: MIT
// A scene object: name, tag, layer, active flag, a Transform and the
// components attached to it. Objects are created and owned by the Scene;
// keep Ref<GameObject> rather than raw pointers across frames.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace zv {

class Component;
class Scene;

class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";

    Scene& scene() const { return scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    int layer() const { return layer_; }
    // Takes effect for physics filtering from the next step.
    void SetLayer(int layer);
    bool CompareTag(const std::string& t) const { return tag == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    // Objects marked so survive Scene::Clear().
    bool dontDestroyOnLoad = false;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }
    // Attaches an already made component (the template reader's path).
    Component* AttachComponent(std::unique_ptr<Component> component, bool runLifecycle = true);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_) {
            if (c->IsDestroying())
                continue;
            if (auto* typed = dynamic_cast<T*>(c.get()))
                return typed;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_) {
            if (c->IsDestroying())
                continue;
            if (auto* typed = dynamic_cast<T*>(c.get()))
                out.push_back(typed);
        }
        return out;
    }
    // This object, then its descendants depth first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false);
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false);
    template <class T>
    T* GetComponentInParent();
    Component* GetComponentByTypeName(const std::string& typeName) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Internal: called after a change that may have flipped activeInHierarchy
    // for this subtree; delivers OnEnable/OnDisable/Awake as needed.
    void OnHierarchyActiveChanged(bool wasActive);

private:
    friend class Scene;
    friend class Component;
    void RefreshActivation(bool nowActive);
    bool ComputeActive() const;

    bool activeInHierarchy_ = true;
    Scene& scene_;
    Transform transform_;
    int layer_ = 0;
    bool activeSelf_ = true;
    std::vector<std::unique_ptr<Component>> components_;
};

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy_ && !IsDestroying();
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) {
    if (!includeInactive && !activeInHierarchy())
        return nullptr;
    if (T* own = GetComponent<T>())
        return own;
    for (Transform* child : transform_.children()) {
        if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive))
            return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy())
        return out;
    for (T* c : GetComponents<T>())
        out.push_back(c);
    for (Transform* child : transform_.children()) {
        for (T* c : child->gameObject().GetComponentsInChildren<T>(includeInactive))
            out.push_back(c);
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() {
    for (Transform* t = &transform_; t; t = t->parent()) {
        if (T* c = t->gameObject().GetComponent<T>())
            return c;
    }
    return nullptr;
}

}  // namespace zv
