// SPDX-License-Identifier: MIT
#include "engine/core/GameObject.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace zv {

glm::vec3 PhysicsWorldImpl::PreVelocity(const PhysicsColliderState* c) const {
    return c && c->attached ? c->attached->preVelocity : glm::vec3(0.0f);
}

void PhysicsWorldImpl::GatherPairs() {
    current.clear();
    int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0)
            continue;
        auto* oa = OwnerOf(m->getBody0());
        auto* ob = OwnerOf(m->getBody1());
        bool trigger = (oa && oa->trigger) || (ob && ob->trigger);
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            if (trigger && p.getDistance() > 0.0f)
                continue;
            PhysicsColliderState* ca = Resolve(oa, p.m_index0);
            PhysicsColliderState* cb = Resolve(ob, p.m_index1);
            if (!ca || !cb || ca == cb)
                continue;
            Pair pair;
            pair.trigger = ca->key.isTrigger || cb->key.isTrigger;
            pair.point = ToGlm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
            pair.normal = ToGlm(p.m_normalWorldOnB);
            if (ca->id > cb->id) {
                std::swap(ca, cb);
                pair.normal = -pair.normal;
            }
            pair.a = ca->id;
            pair.b = cb->id;
            pair.ca = ca;
            pair.cb = cb;
            current.push_back(pair);
            break;
        }
    }
    std::sort(current.begin(), current.end());
    current.erase(
        std::unique(current.begin(), current.end(), [](const Pair& x, const Pair& y) { return x.SameAs(y); }),
        current.end());
}

void PhysicsWorldImpl::DiffPairs() {
    events.clear();
    size_t i = 0, j = 0;
    while (i < previous.size() || j < current.size()) {
        if (j == current.size() || (i < previous.size() && previous[i] < current[j])) {
            const Pair& gone = previous[i++];
            if (gone.trigger) {
                events.push_back({EventKind::TRIGGER_EXIT,
                                  gone.ca->collider,
                                  gone.cb->collider,
                                  gone.a,
                                  gone.b,
                                  gone.point,
                                  gone.normal,
                                  {}});
            }
        } else if (i == previous.size() || current[j] < previous[i]) {
            const Pair& fresh = current[j++];
            glm::vec3 rel = PreVelocity(fresh.ca) - PreVelocity(fresh.cb);
            events.push_back({fresh.trigger ? EventKind::TRIGGER_ENTER : EventKind::COLLISION_ENTER,
                              fresh.ca->collider, fresh.cb->collider, fresh.a, fresh.b, fresh.point,
                              fresh.normal, rel});
        } else {
            ++i;
            ++j;
        }
    }
    std::swap(previous, current);
}

bool PhysicsWorldImpl::StillLive(Collider* c, uint64_t id) const {
    auto it = colliderIndex.find(c);
    return it != colliderIndex.end() && it->second->id == id;
}

template <class Fn>
void PhysicsWorldImpl::DeliverTo(Collider& self, Fn&& call) {
    GameObject& own = self.gameObject();
    Rigidbody* body = self.attachedRigidbody();
    GameObject* extra = body && &body->gameObject() != &own ? &body->gameObject() : nullptr;
    for (GameObject* target : {&own, extra}) {
        if (!target)
            continue;
        receivers.clear();
        for (auto& comp : target->components())
            receivers.push_back(comp.get());
        for (Component* comp : receivers) {
            if (comp->isActiveAndEnabled())
                call(*comp);
        }
    }
}

void PhysicsWorldImpl::Deliver() {
    if (events.empty())
        return;
    // Callbacks may step nothing, but they may add, remove and re-layer
    // colliders; the event list is ours, so that is safe.
    std::vector<Event> batch;
    batch.swap(events);
    for (const Event& e : batch) {
        if (!StillLive(e.a, e.idA) || !StillLive(e.b, e.idB))
            continue;
        switch (e.kind) {
            case EventKind::TRIGGER_ENTER:
                DeliverTo(*e.a, [&](Component& c) { c.OnTriggerEnter(*e.b); });
                if (StillLive(e.a, e.idA) && StillLive(e.b, e.idB)) {
                    DeliverTo(*e.b, [&](Component& c) { c.OnTriggerEnter(*e.a); });
                }
                break;
            case EventKind::TRIGGER_EXIT:
                DeliverTo(*e.a, [&](Component& c) { c.OnTriggerExit(*e.b); });
                if (StillLive(e.a, e.idA) && StillLive(e.b, e.idB)) {
                    DeliverTo(*e.b, [&](Component& c) { c.OnTriggerExit(*e.a); });
                }
                break;
            case EventKind::COLLISION_ENTER: {
                Collision forA;
                forA.collider = e.b;
                forA.contactPoint = e.point;
                forA.normal = e.normal;
                forA.relativeVelocity = e.relativeVelocity;
                DeliverTo(*e.a, [&](Component& c) { c.OnCollisionEnter(forA); });
                if (StillLive(e.a, e.idA) && StillLive(e.b, e.idB)) {
                    Collision forB;
                    forB.collider = e.a;
                    forB.contactPoint = e.point;
                    forB.normal = -e.normal;
                    forB.relativeVelocity = -e.relativeVelocity;
                    DeliverTo(*e.b, [&](Component& c) { c.OnCollisionEnter(forB); });
                }
                break;
            }
        }
    }
    batch.clear();
    if (events.empty())
        events.swap(batch);
}

void PhysicsWorldImpl::ForgetPairsOf(uint64_t id) {
    std::erase_if(previous, [id](const Pair& p) { return p.a == id || p.b == id; });
}

}  // namespace zv
