// SPDX-License-Identifier: MIT
// The one base of scene components that exist once per process (the game's
// managers). Instance() answers the one T:
//
//  - the T published by its Awake (the first one to wake), or failing that the
//    first active T in the active scene;
//  - with Creation::OnFirstUse, a missing T is made on an object of its own,
//    "(singleton) <type name>", that survives scene changes;
//  - with Creation::Published, a missing T stays missing (nullptr): callers
//    treat "no manager" as "nothing to do".
//
// The stored reference is weak, so the instance is cleared when its component
// goes. For OnFirstUse types the destruction of any T means the game is
// shutting down: from then on Instance() answers nullptr for that scene
// rather than raise a new holder in a scene being torn down. A fresh scene
// (tests and tools run several engines in one process) starts clean.
//
// A T that overrides Awake calls SingletonComponent::Awake() first; one that
// overrides OnDestroy calls SingletonComponent::OnDestroy().
#pragma once

#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/TypeNames.h"

namespace zv {

enum class Creation { OnFirstUse, Published };

template <class T, Creation creation = Creation::OnFirstUse>
class SingletonComponent : public Component {
public:
    static T* Instance() {
        std::lock_guard lock(_lock);
        Scene* scene = Scene::Active();
        if (!scene)
            return nullptr;
        if constexpr (creation == Creation::OnFirstUse) {
            if (scene->FindSystem<QuitMark>())
                return nullptr;
        }
        if (!_instance) {
            std::vector<T*> found = scene->FindObjectsOfType<T>();
            if (!found.empty()) {
                _instance = found.front();
                if (found.size() > 1)
                    found.front()->gameObject().dontDestroyOnLoad = true;
            } else if constexpr (creation == Creation::OnFirstUse) {
                GameObject* holder = scene->CreateGameObject("(singleton) " + TypeNameOf(typeid(T)));
                holder->dontDestroyOnLoad = true;
                _instance = holder->AddComponent<T>();
            }
        }
        return _instance.Get();
    }

    void Awake() override {
        std::lock_guard lock(_lock);
        if (!_instance)
            _instance = static_cast<T*>(this);
    }

    void OnDestroy() override {
        if constexpr (creation == Creation::OnFirstUse) {
            std::lock_guard lock(_lock);
            gameObject().scene().template GetSystem<QuitMark>();
        }
    }

private:
    // Marks the scene in which a T was destroyed.
    struct QuitMark : SceneSystem {};

    static inline Ref<T> _instance;
    static inline std::recursive_mutex _lock;
};

}  // namespace zv
