// SPDX-License-Identifier: MIT
// The scene: every GameObject, in root order and child order, the
// components in the order they were created, the routines, and the systems
// (physics, tweens, renderer) the frame loop drives. One scene is active at
// a time; Scene::Active() reaches it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneSystem.h"

namespace zv {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene* Active();
    static void SetActive(Scene* scene);

    GameObject* CreateGameObject(const std::string& name, Transform* parent = nullptr);
    // Takes effect at the end of the frame (or after `delay` game seconds):
    // the object with all its descendants, or the one component.
    void Destroy(GameObject* object, float delay = 0.0f);
    void Destroy(Component* component);
    // Destroys every root not marked dontDestroyOnLoad (end of frame).
    void Clear();

    // Roots in order, then depth first in child order. The answer is kept
    // between calls (one list for the active objects, one with the inactive
    // ones) and walked for again only after the hierarchy changes, which
    // includes every object's activation changing; a component marked for
    // destruction since is left out on the way.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        if (tearingDown_) {
            for (Transform* root : roots_) {
                for (T* c : root->gameObject().GetComponentsInChildren<T>(includeInactive)) {
                    if (!c->IsDestroying())
                        out.push_back(c);
                }
            }
            return out;
        }
        const TypeList& list = TypeListOf<T>(includeInactive);
        for (const auto& [component, typed] : list.found) {
            if (!component->IsDestroying())
                out.push_back(static_cast<T*>(typed));
        }
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Transform* root : roots_) {
            if (T* c = root->gameObject().GetComponentInChildren<T>(includeInactive))
                return c;
        }
        return nullptr;
    }
    // First active object with this name (or path "Root/Child"), hierarchy order.
    GameObject* Find(const std::string& nameOrPath) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;

    const std::vector<Transform*>& RootTransforms() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }

    // Systems are found by a number each system type draws once per
    // process, not by hashing the type's name: managers ask for theirs
    // many times a frame.
    template <class T>
    T& GetSystem() {
        if (T* found = FindSystem<T>())
            return *found;
        auto system = std::make_unique<T>();
        T& ref = *system;
        AddSystem(SystemSlot<T>(), std::move(system));
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        size_t slot = SystemSlot<T>();
        return slot < systemSlots_.size() ? static_cast<T*>(systemSlots_[slot]) : nullptr;
    }
    const std::vector<SceneSystem*>& systems() const { return orderedSystems_; }

    RoutineScheduler& routines() { return routines_; }

    // Frame phases, in the order the frame loop calls them.
    void RunFixedUpdate();
    void RunFixedSystems();
    void RunFixedRoutines() { routines_.RunFixedWaits(); }
    void RunStartAndUpdate();
    void RunAfterUpdateSystems();
    void RunDraw();
    void RunEndOfFrame();
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    // Bumped on any change of parents, sibling order, activation (of any
    // object in the hierarchy, as it happens), components or destruction;
    // systems that cache the tree compare it.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    void NoteHierarchyChanged() { ++hierarchyVersion_; }

    // While a template copy is being built, components get no lifecycle
    // calls; EndBuild delivers Awake/OnEnable over the finished tree.
    void BeginBuild() { ++building_; }
    void EndBuild(GameObject* root);
    bool building() const { return building_ > 0; }

    // Internal bookkeeping used by GameObject and Transform.
    void AddRoot(GameObject* object);
    void RemoveRoot(GameObject* object);
    void MoveRoot(GameObject* object, int index);
    void RegisterComponent(Component* component);
    // The component may have become active and enabled: it joins the pass
    // lists it belongs to (a no-op when it is already in them or not live).
    void NoteLive(Component* component);

private:
    // The components a pass may call, in creation order: every active and
    // enabled component that has the callback (for the start list: that has
    // not started) is in it. Entries that stopped being live are dropped as
    // a pass meets them, so an inactive subtree costs nothing per frame.
    // Entries joining during a pass are inserted in creation order; the pass
    // reaches those after its position (below its limit) and not those
    // before it, exactly as a walk over every component in creation order.
    struct PassEntry {
        uint64_t index;
        Component* component;
    };
    struct PassList {
        std::vector<PassEntry> entries;
        // Bumped when an insertion moves entries; a pass then finds its place again.
        uint64_t version = 0;
        bool holes = false;
    };
    void Join(PassList& list, Component* component);
    void Leave(PassList& list, bool Component::*member, Component* component);
    template <class Keep, class Call>
    void RunPass(PassList& list, bool Component::*member, uint64_t limit, Keep keep, Call call);
    void CompactPassLists();

    // Every object active in the hierarchy, depth first in sibling order,
    // until `visit` answers false.
    void VisitActive(const std::function<bool(GameObject&)>& visit) const;
    // Every component of one type in the tree, in walk order, as of a
    // hierarchy version; the pointer as that type beside the component.
    struct TypeList {
        uint64_t version = ~uint64_t{0};
        std::vector<std::pair<const Component*, void*>> found;
    };
    template <class T>
    const TypeList& TypeListOf(bool includeInactive) const {
        static const size_t slot = NewTypeSlot();
        size_t at = slot * 2 + (includeInactive ? 1 : 0);
        if (typeLists_.size() <= at)
            typeLists_.resize(at + 2);
        TypeList& list = typeLists_[at];
        if (list.version != hierarchyVersion_) {
            list.found.clear();
            for (Transform* root : roots_) {
                for (T* c : root->gameObject().GetComponentsInChildren<T>(includeInactive))
                    list.found.emplace_back(c, c);
            }
            list.version = hierarchyVersion_;
        }
        return list;
    }
    static size_t NewTypeSlot();
    static size_t NewSystemSlot();
    template <class T>
    static size_t SystemSlot() {
        static const size_t slot = NewSystemSlot();
        return slot;
    }
    void AddSystem(size_t slot, std::unique_ptr<SceneSystem> system);
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void StartIfNeeded(Component* component);
    void ForgetComponent(Component* component);

    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::vector<Component*> components_;
    PassList fixedList_;
    PassList updateList_;
    PassList startList_;
    int passDepth_ = 0;
    std::vector<Ref<GameObject>> pendingObjects_;
    std::vector<Ref<Component>> pendingComponents_;
    struct TimedDestroy {
        Ref<GameObject> object;
        double at;
    };
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    // By slot; null where this scene has no system of that type.
    std::vector<SceneSystem*> systemSlots_;
    std::vector<SceneSystem*> orderedSystems_;
    // By type slot.
    mutable std::vector<TypeList> typeLists_;
    RoutineScheduler routines_;
    uint64_t nextCreationIndex_ = 1;
    uint64_t hierarchyVersion_ = 0;
    int building_ = 0;
    bool componentsRemoved_ = false;
    bool tearingDown_ = false;
};

// Shorthands for the active scene.
void Destroy(GameObject* object, float delay = 0.0f);
void Destroy(Component* component);

}  // namespace zv
