// Base of scene components that exist once per process. Instance() finds the
// one T in the active scene, or makes a holder object for it. Once any T has
// been destroyed the game is shutting down, and Instance() answers nullptr
// rather than raising a new holder in a scene that is being torn down.
#pragma once

#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/TypeNames.h"

namespace game {

template <class T>
class SingletonComponent : public zv::Component {
public:
    static T* Instance() {
        std::lock_guard lock(_lock);
        zv::Scene* scene = zv::Scene::Active();
        if (!scene)
            return nullptr;
        // The flag belongs to the run whose scene saw a T destroyed; a fresh
        // scene (tests and tools start several runs in one process) starts clean.
        if (applicationIsQuitting && !scene->FindSystem<QuitMark>())
            applicationIsQuitting = false;
        if (applicationIsQuitting)
            return nullptr;
        if (!_instance) {
            std::vector<T*> found = scene->FindObjectsOfType<T>();
            if (!found.empty()) {
                _instance = found.front();
                if (found.size() > 1)
                    found.front()->gameObject().dontDestroyOnLoad = true;
            } else {
                std::string typeName = zv::TypeNameOf(typeid(T));
                zv::GameObject* holder = scene->CreateGameObject("(singleton) " + typeName);
                holder->dontDestroyOnLoad = true;
                _instance = holder->AddComponent<T>();
            }
        }
        return _instance.Get();
    }

    void OnDestroy() override {
        std::lock_guard lock(_lock);
        applicationIsQuitting = true;
        gameObject().scene().template GetSystem<QuitMark>();
    }

private:
    // Marks the scene in which a T was destroyed.
    struct QuitMark : zv::SceneSystem {};

    static inline zv::Ref<T> _instance;
    static inline std::recursive_mutex _lock;
    static inline bool applicationIsQuitting = false;
};

}  // namespace game
