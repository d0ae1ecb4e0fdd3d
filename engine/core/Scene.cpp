// SPDX-License-Identifier: MIT
#include "engine/core/Scene.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace zv {

namespace {
// Owns a scene's objects and systems and drives them through the phases of a frame: fixed steps,
// starts and updates, drawing, and deletion at the end. Live components stand in three lists
// sorted by creation index; NoteLive adds them and RunPass walks them while callbacks may add or
// remove entries. A removed entry stays as a null hole until no pass is running. Scene::Destroy
// queues a request, and RunEndOfFrame carries it out through DestroyComponentNow and DestroyNow.
// The pointer here is shared by the whole process and is set by the first scene made while none is
// active.
Scene* activeScene = nullptr;
}

Scene::Scene() {
    if (!activeScene)
        activeScene = this;
}

Scene::~Scene() {
    tearingDown_ = true;
    // Routine frames go while the objects their locals may refer to still exist.
    routines_.StopEverything();
    // Components see OnDisable/OnDestroy, objects go deepest first. A
    // callback may pull another root under the dying one (then it has gone
    // already) or make new roots: each root is looked up before it is used.
    std::vector<GameObject*> roots;
    for (Transform* root : roots_)
        roots.push_back(&root->gameObject());
    for (GameObject* root : roots) {
        if (objects_.count(root) && !root->transform_.parent())
            DestroyNow(root);
    }
    // Takes the roots that callbacks made during the loop above. The count stops a callback that
    // makes a new root each time from looping forever.
    for (int left = 10000; !roots_.empty() && left > 0; --left)
        DestroyNow(&roots_.front()->gameObject());
    // Systems outlast the objects, so component callbacks above can still reach them. The lists of
    // plain pointers are emptied before their owner, systems_.
    orderedSystems_.clear();
    systemSlots_.clear();
    systems_.clear();
    // No other scene is promoted: Active() gives null until SetActive is called or a new scene is
    // made.
    if (activeScene == this)
        activeScene = nullptr;
}

Scene* Scene::Active() {
    return activeScene;
}
void Scene::SetActive(Scene* scene) {
    activeScene = scene;
}

// The new object goes last among its siblings, or last among the roots when it has no parent. It
// is linked before its active state is computed.
GameObject* Scene::CreateGameObject(const std::string& name, Transform* parent) {
    auto object = std::make_unique<GameObject>(*this, name);
    GameObject* raw = object.get();
    objects_.emplace(raw, std::move(object));
    if (parent) {
        raw->transform_.parent_ = parent;
        parent->children_.push_back(&raw->transform_);
    } else {
        roots_.push_back(&raw->transform_);
    }
    raw->activeInHierarchy_ = raw->ComputeActive();
    NoteHierarchyChanged();
    return raw;
}

void Scene::AddRoot(GameObject* object) {
    roots_.push_back(&object->transform_);
}

void Scene::RemoveRoot(GameObject* object) {
    auto it = std::find(roots_.begin(), roots_.end(), &object->transform_);
    if (it != roots_.end())
        roots_.erase(it);
}

void Scene::MoveRoot(GameObject* object, int index) {
    RemoveRoot(object);
    // The index counts places after the removal: with roots A, B, C, moving A to 2 gives B, C, A.
    // Larger values also mean last, and negative ones first.
    index = std::clamp(index, 0, static_cast<int>(roots_.size()));
    roots_.insert(roots_.begin() + index, &object->transform_);
}

// creationIndex_ is not reused and fixes the order in which passes call components. sceneIndex_ is
// only the current place in components_ and is renumbered when RunEndOfFrame closes gaps.
void Scene::RegisterComponent(Component* component) {
    component->creationIndex_ = nextCreationIndex_++;
    component->sceneIndex_ = components_.size();
    components_.push_back(component);
}

// May be called repeatedly: the inFixedList_, inUpdateList_ and inStartList_ flags keep a
// component from entering a list twice.
void Scene::NoteLive(Component* c) {
    if (!c->isActiveAndEnabled())
        return;
    if (!c->inFixedList_ && !c->noFixedUpdate_) {
        c->inFixedList_ = true;
        Join(fixedList_, c);
    }
    if (!c->inUpdateList_ && !c->noUpdate_) {
        c->inUpdateList_ = true;
        Join(updateList_, c);
    }
    if (!c->inStartList_ && !c->started_) {
        c->inStartList_ = true;
        Join(startList_, c);
    }
}

// Keeps the list sorted by creation index. With entries 3, 7, 9, joining 12 appends, joining 5
// inserts between 3 and 7, and joining 7 again refills its hole.
void Scene::Join(PassList& list, Component* c) {
    auto& entries = list.entries;
    uint64_t index = c->creationIndex_;
    if (entries.empty() || entries.back().index < index) {
        entries.push_back({index, c});
        return;
    }
    auto it = std::lower_bound(entries.begin(), entries.end(), index,
                               [](const PassEntry& e, uint64_t i) { return e.index < i; });
    if (it != entries.end() && it->index == index) {
        // The hole it left when it stopped being live.
        it->component = c;
        return;
    }
    entries.insert(it, {index, c});
    // Places after the insertion have shifted, so a pass in progress must find its position again.
    // Appending or refilling a hole shifts nothing and leaves the version alone.
    ++list.version;
}

// Nulls the entry but keeps its index, so the list stays sorted for binary search and a running
// pass keeps its position.
void Scene::Leave(PassList& list, bool Component::*member, Component* c) {
    if (!(c->*member))
        return;
    c->*member = false;
    auto& entries = list.entries;
    auto it = std::lower_bound(entries.begin(), entries.end(), c->creationIndex_,
                               [](const PassEntry& e, uint64_t i) { return e.index < i; });
    if (it != entries.end() && it->component == c) {
        it->component = nullptr;
        list.holes = true;
    }
}

template <class Keep, class Call>
void Scene::RunPass(PassList& list, bool Component::*member, uint64_t limit, Keep keep, Call call) {
    // Counted, not a flag, because a callback may begin another pass inside this one.
    ++passDepth_;
    auto& entries = list.entries;
    size_t pos = 0;
    uint64_t seen = list.version;
    uint64_t last = 0;
    for (;;) {
        if (list.version != seen) {
            // Entries were inserted (or moved): carry on after the last one run.
            seen = list.version;
            // If 7 ran last and 5 was inserted, the pass goes on after 7: 7 is not run twice and 5
            // waits for a later pass. An inserted 8 is still reached.
            pos = static_cast<size_t>(
                std::upper_bound(entries.begin(), entries.end(), last,
                                 [](uint64_t i, const PassEntry& e) { return i < e.index; }) -
                entries.begin());
        }
        // The list is sorted, so the first entry at the limit ends the pass for those behind it
        // too.
        if (pos >= entries.size() || entries[pos].index >= limit)
            break;
        // Copied because the callback may insert and reallocate the entries.
        PassEntry entry = entries[pos++];
        last = entry.index;
        Component* c = entry.component;
        if (!c)
            continue;
        // Components that were disabled or no longer need this pass are dropped here, when their
        // turn comes. Clearing the flag lets NoteLive add them again.
        if (!keep(c)) {
            entries[pos - 1].component = nullptr;
            c->*member = false;
            list.holes = true;
            continue;
        }
        call(c);
    }
    if (--passDepth_ == 0)
        CompactPassLists();
}

void Scene::CompactPassLists() {
    for (PassList* list : {&fixedList_, &updateList_, &startList_}) {
        if (!list->holes)
            continue;
        std::erase_if(list->entries, [](const PassEntry& e) { return e.component == nullptr; });
        list->holes = false;
        // Erasing moved the entries, which counts as a change of position like an insertion.
        ++list->version;
    }
}

void Scene::ForgetComponent(Component* component) {
    Leave(fixedList_, &Component::inFixedList_, component);
    Leave(updateList_, &Component::inUpdateList_, component);
    Leave(startList_, &Component::inStartList_, component);
    if (component->sceneIndex_ < components_.size() && components_[component->sceneIndex_] == component) {
        // Nulled, not erased, so the sceneIndex_ of the others stays right and loops over
        // components_ keep their place. RunEndOfFrame removes the nulls.
        components_[component->sceneIndex_] = nullptr;
        componentsRemoved_ = true;
    }
}

// The counter is shared by all scenes, so a slot number means the same in each; it is atomic so
// that simultaneous callers get different numbers.
size_t Scene::NewTypeSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

size_t Scene::NewSystemSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void Scene::AddSystem(size_t slot, std::unique_ptr<SceneSystem> system) {
    SceneSystem* raw = system.get();
    raw->scene_ = this;
    systems_.push_back(std::move(system));
    // Slots are handed out process-wide, so this scene may see them out of order: slot 4 in a list
    // of 2 grows it to 5, with nulls in the gap.
    if (slot >= systemSlots_.size())
        systemSlots_.resize(slot + 1, nullptr);
    systemSlots_[slot] = raw;
    orderedSystems_.push_back(raw);
    // Stable, so systems with equal Order() run in the order they were added.
    std::stable_sort(orderedSystems_.begin(), orderedSystems_.end(),
                     [](SceneSystem* a, SceneSystem* b) { return a->Order() < b->Order(); });
}

void Scene::Destroy(GameObject* object, float delay) {
    if (!object || object->IsDestroying())
        return;
    if (delay > 0.0f) {
        // A delayed request does not mark the object, so it counts as alive until the time comes,
        // and an earlier request can still take it.
        timedDestroys_.push_back({Ref<GameObject>(object), Time::time + delay});
        return;
    }
    // Marked at once, so a second request is ignored and searches skip the object, though it
    // exists until the end of the frame.
    object->destroying_ = true;
    pendingObjects_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->IsDestroying())
        return;
    component->destroying_ = true;
    pendingComponents_.emplace_back(component);
}

// Only queues the roots, so roots_ does not change under the loop. The dontDestroyOnLoad flag is
// read on roots alone; a child's own flag does not save it.
void Scene::Clear() {
    for (Transform* root : roots_) {
        if (!root->gameObject().dontDestroyOnLoad)
            Destroy(&root->gameObject());
    }
}

// Walks parents before children and siblings in order, from an explicit stack. Roots and children
// are pushed in reverse so that the first comes off first: root A with children B and C, then root
// D, gives A, B, C, D. An inactive object hides its whole subtree, and a false from `visit` ends
// the walk.
void Scene::VisitActive(const std::function<bool(GameObject&)>& visit) const {
    std::vector<Transform*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject& o = t->gameObject();
        if (!o.activeInHierarchy())
            continue;
        if (!visit(o))
            return;
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it)
            stack.push_back(*it);
    }
}

// For "A/B/C", each active root named A is asked for "B/C" until one has an active match. A name
// without a slash matches at any depth, the first in VisitActive's order.
GameObject* Scene::Find(const std::string& nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    if (slash != std::string::npos) {
        std::string rootName = nameOrPath.substr(0, slash);
        for (Transform* root : roots_) {
            if (root->gameObject().name != rootName || !root->gameObject().activeInHierarchy())
                continue;
            Transform* t = root->Find(nameOrPath.substr(slash + 1));
            if (t && t->gameObject().activeInHierarchy())
                return &t->gameObject();
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    VisitActive([&](GameObject& o) {
        if (o.name == nameOrPath && !o.IsDestroying())
            found = &o;
        return found == nullptr;
    });
    return found;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    VisitActive([&](GameObject& o) {
        if (o.tag == tag && !o.IsDestroying())
            out.push_back(&o);
        return true;
    });
    return out;
}

void Scene::EndBuild(GameObject* root) {
    // Builds may nest; only the outermost end refreshes activation, once the whole tree is in
    // place.
    if (building_ > 0)
        --building_;
    if (building_ == 0 && root)
        root->RefreshActivation(root->ComputeActive());
}

void Scene::StartIfNeeded(Component* c) {
    if (!c->started_) {
        // Set before the call, so a Start that leads back here does not run twice.
        c->started_ = true;
        c->Start();
    }
}

void Scene::RunFixedUpdate() {
    // Components made during the pass wait for the next one.
    RunPass(
        fixedList_, &Component::inFixedList_, nextCreationIndex_,
        [](Component* c) { return c->isActiveAndEnabled() && !c->noFixedUpdate_; },
        [this](Component* c) {
            // A fixed step can come before the component's first update pass, so Start may have to
            // run here. It may also disable the component, hence the check after it.
            StartIfNeeded(c);
            if (c->isActiveAndEnabled())
                c->FixedUpdate();
        });
}

void Scene::RunFixedSystems() {
    for (size_t i = 0; i < orderedSystems_.size(); ++i)
        orderedSystems_[i]->FixedStep();
}

void Scene::RunStartAndUpdate() {
    // Starts first, including those of components created by other Starts.
    RunPass(
        startList_, &Component::inStartList_, UINT64_MAX,
        [](Component* c) { return c->isActiveAndEnabled() && !c->started_; },
        [this](Component* c) { StartIfNeeded(c); });
    // The limit is read after the starts have run, so components made by a Start update in this
    // frame, while those made by an Update wait for the next.
    RunPass(
        updateList_, &Component::inUpdateList_, nextCreationIndex_,
        [](Component* c) { return c->isActiveAndEnabled() && !c->noUpdate_; },
        [](Component* c) {
            // A component first enabled by another's Update can be reached here before its Start;
            // it is passed over until the next frame's start pass.
            if (c->started_)
                c->Update();
        });
    // Routines are resumed after the updates, so they see this frame's results.
    routines_.RunFrameWaits();
}

void Scene::RunAfterUpdateSystems() {
    for (size_t i = 0; i < orderedSystems_.size(); ++i)
        orderedSystems_[i]->AfterUpdate();
}

void Scene::RunDraw() {
    for (size_t i = 0; i < orderedSystems_.size(); ++i)
        orderedSystems_[i]->Draw();
}

void Scene::SendApplicationPause(bool paused) {
    // Components added by a callback are beyond this count and are not told. Those destroyed
    // earlier in the frame have left nulls.
    size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->isActiveAndEnabled())
            c->OnApplicationPause(paused);
    }
}

void Scene::SendApplicationQuit() {
    size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->isActiveAndEnabled())
            c->OnApplicationQuit();
    }
}

// OnDisable comes first, then the component's routines stop, then OnDestroy, and only then is it
// unlisted and freed. OnDestroy goes only to components that were awoken, and OnDisable only to
// those told they were enabled.
void Scene::DestroyComponentNow(Component* c) {
    GameObject* owner = c->gameObject_;
    if (c->enabledNotified_) {
        c->enabledNotified_ = false;
        c->OnDisable();
    }
    routines_.StopAllFor(c);
    if (c->awoken_)
        c->OnDestroy();
    ForgetComponent(c);
    // Before it is freed: nothing kept may lead to it, even from its destructor.
    NoteHierarchyChanged();
    auto& list = owner->components_;
    auto own = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (own != list.end())
        list.erase(own);
    // Repeated for whatever was looked up and kept while the destructor ran.
    NoteHierarchyChanged();
}

void Scene::DestroyNow(GameObject* object) {
    // Who goes: an object still under the dying one (or under an object
    // whose destruction has begun) when its turn comes. Its destruction then
    // begins (marked, OnDisable, OnDestroy) and it is freed at the end of
    // this pass wherever a callback has moved it since. An object moved out
    // before its own turn came survives whole: it never sees a callback.
    std::vector<GameObject*> begun;
    // The same objects as `begun`, for quick lookup; the vector keeps the order.
    std::unordered_set<GameObject*> begunSet;
    auto underDying = [&](GameObject* o) {
        for (Transform* t = &o->transform_; t; t = t->parent()) {
            GameObject* g = &t->gameObject();
            if (g == object || begunSet.count(g))
                return true;
        }
        return false;
    };
    // Parents before their children, as on deactivation; every subtree of
    // an object whose destruction has begun, wherever it now hangs.
    auto waiting = [&] {
        std::vector<GameObject*> order;
        std::unordered_set<GameObject*> seen;
        std::vector<GameObject*> tops{object};
        tops.insert(tops.end(), begun.begin(), begun.end());
        for (GameObject* top : tops) {
            std::vector<GameObject*> stack{top};
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                // An object can be reached from more than one top, since begun objects usually
                // hang under each other.
                if (!seen.insert(o).second)
                    continue;
                // Objects already begun are not listed again, but the walk still goes through them
                // to find children added since.
                if (!begunSet.count(o))
                    order.push_back(o);
                auto& kids = o->transform_.children();
                for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                    stack.push_back(&(*it)->gameObject());
            }
        }
        return order;
    };
    // Callbacks may add children to a dying object: repeat until every
    // object in the dying trees has been told.
    constexpr int MAX_ROUNDS = 8;
    int round = 0;
    for (std::vector<GameObject*> fresh = waiting(); !fresh.empty(); fresh = waiting()) {
        // Eight rounds of callbacks run; if a ninth list is still not empty, the loop gives up.
        if (round++ == MAX_ROUNDS) {
            Log::Error("Scene: destroying \"", object->name, "\" still finds new objects under it after ",
                       MAX_ROUNDS, " rounds of callbacks; ", fresh.size(), " of them (first \"",
                       fresh.front()->name, "\") are moved to the scene root and kept");
            for (GameObject* o : fresh) {
                Transform* parent = o->transform_.parent();
                // Only objects directly under a dying parent are moved; anything below them comes
                // along.
                if (parent && begunSet.count(&parent->gameObject()))
                    o->transform_.SetParent(nullptr, true);
            }
            break;
        }
        std::vector<GameObject*> now;
        for (GameObject* o : fresh) {
            // Asked again at each turn, because a callback earlier in this round may have moved
            // the object out.
            if (!underDying(o))
                continue;
            begunSet.insert(o);
            begun.push_back(o);
            now.push_back(o);
            o->destroying_ = true;
            // Indexed because OnDisable may add components to the object and reallocate the list.
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component* c = o->components_[i].get();
                c->destroying_ = true;
                if (c->enabledNotified_) {
                    c->enabledNotified_ = false;
                    c->OnDisable();
                }
                routines_.StopAllFor(c);
            }
            if (o->activeInHierarchy_) {
                o->activeInHierarchy_ = false;
                NoteHierarchyChanged();
            }
        }
        // OnDestroy starts only when the whole round has had OnDisable, so no object in it is
        // still enabled by then.
        for (GameObject* o : now) {
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component* c = o->components_[i].get();
                if (c->awoken_)
                    c->OnDestroy();
            }
        }
    }
    // Children first; each leaves its parent unless that goes too.
    for (auto it = begun.rbegin(); it != begun.rend(); ++it) {
        GameObject* o = *it;
        Transform* parent = o->transform_.parent();
        if (!parent || !begunSet.count(&parent->gameObject()))
            o->transform_.Detach();
    }
    // Before they are freed: nothing kept may lead to them, even from a destructor.
    NoteHierarchyChanged();
    for (auto it = begun.rbegin(); it != begun.rend(); ++it) {
        GameObject* o = *it;
        for (auto& c : o->components_)
            ForgetComponent(c.get());
        o->components_.clear();
        // The children that went have been freed by now, so these links must be gone before the
        // object's own destructor runs.
        o->transform_.children_.clear();
        objects_.erase(o);
    }
    NoteHierarchyChanged();
}

// Carries out the frame's destructions: due timers join the queues, the queues are emptied in
// rounds, gaps in the component lists are closed, and systems get EndOfFrame last, when the
// deleted objects are gone.
void Scene::RunEndOfFrame() {
    for (auto& timed : timedDestroys_) {
        // A delay of 2 asked for at time 10 falls due at 12; the small margin absorbs rounding in
        // summed frame times.
        if (timed.object && Time::time + 1e-6 >= timed.at)
            Destroy(timed.object.Get());
    }
    // Due entries were marked just above, so this drops them together with objects that have gone
    // some other way.
    std::erase_if(timedDestroys_,
                  [](const TimedDestroy& t) { return !t.object || t.object->IsDestroying(); });
    // OnDestroy may destroy more; bounded so a cycle cannot hang the frame.
    constexpr int MAX_ROUNDS = 16;
    for (int round = 0; !pendingObjects_.empty() || !pendingComponents_.empty(); ++round) {
        if (round == MAX_ROUNDS) {
            Log::Error("Scene: destructions at the end of frame ", Time::frameCount,
                       " still ask for more after ", MAX_ROUNDS, " rounds; ", pendingObjects_.size(),
                       " objects and ", pendingComponents_.size(), " components wait for the next frame");
            break;
        }
        // Taken out of the member first, so requests made by callbacks collect for the next round
        // and do not disturb this loop.
        auto components = std::move(pendingComponents_);
        pendingComponents_.clear();
        for (auto& ref : components) {
            if (Component* c = ref.Get()) {
                // A component of a dying object is left to DestroyNow, which gives it its
                // callbacks.
                if (!c->gameObject_->IsDestroying())
                    DestroyComponentNow(c);
            }
        }
        auto objects = std::move(pendingObjects_);
        pendingObjects_.clear();
        for (auto& ref : objects) {
            GameObject* o = ref.Get();
            if (!o)
                continue;
            // Skip objects whose ancestor is also going: it takes them along.
            bool ancestorGoing = false;
            for (Transform* p = o->transform_.parent(); p; p = p->parent()) {
                if (p->gameObject().IsDestroying())
                    ancestorGoing = true;
            }
            if (!ancestorGoing)
                DestroyNow(o);
        }
    }
    if (componentsRemoved_) {
        // Erasing shifts the components behind each gap, so their stored places are numbered
        // afresh; ForgetComponent relies on them.
        std::erase(components_, nullptr);
        for (size_t i = 0; i < components_.size(); ++i)
            components_[i]->sceneIndex_ = i;
        componentsRemoved_ = false;
    }
    if (passDepth_ == 0)
        CompactPassLists();
    for (size_t i = 0; i < orderedSystems_.size(); ++i)
        orderedSystems_[i]->EndOfFrame();
}

// Finds the scene through the object, so it works for scenes that are not the active one. Null is
// ignored.
void Destroy(GameObject* object, float delay) {
    if (object)
        object->scene().Destroy(object, delay);
}

void Destroy(Component* component) {
    if (component)
        component->gameObject().scene().Destroy(component);
}

}  // namespace zv
