// SPDX-License-Identifier: MIT
// Scene-building helpers shared by the physics tests: solid and trigger
// boxes and spheres, and a component that writes every contact callback it
// receives into one shared, ordered log.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineTest.h"

namespace zvtest {

// Turns contact callbacks into lines of text that tests can compare. Each ContactLog writes its
// own object's name, the event and the other object's name into the vector it points at.
// PhysicsTest::Listen points every log it makes at the fixture's contacts, so several listeners
// feed one list, and TakeContacts hands that list out and empties it.
class ContactLog : public zv::Component {
public:
    // Not owned; while it is null, callbacks are dropped silently.
    std::vector<std::string>* lines = nullptr;
    void OnTriggerEnter(zv::Collider& other) override { Add("trigger enter", other.gameObject().name); }
    void OnTriggerExit(zv::Collider& other) override { Add("trigger exit", other.gameObject().name); }
    void OnCollisionEnter(zv::Collision& c) override {
        Add("collision enter", c.collider->gameObject().name);
        last = c;
    }
    // The latest collision, overwritten by each new one and kept so tests can look at it after the
    // step. Triggers do not change it.
    zv::Collision last;

private:
    void Add(const std::string& what, const std::string& other) {
        if (lines)
            lines->push_back(gameObject().name + " " + what + " " + other);
    }
};

class PhysicsTest : public EngineTest {
protected:
    zv::GameObject* Box(const std::string& name, glm::vec3 position, glm::vec3 size, bool body,
                        zv::Transform* parent = nullptr) {
        auto* o = scene().CreateGameObject(name, parent);
        // Sets the world position, even under a parent, while size is local and grows with the
        // parent's scale.
        o->transform().SetPosition(position);
        o->AddComponent<zv::BoxCollider>()->size = size;
        // Without a Rigidbody the collider is static.
        if (body)
            o->AddComponent<zv::Rigidbody>();
        return o;
    }
    zv::GameObject* Sphere(const std::string& name, glm::vec3 position, float radius, bool body) {
        auto* o = scene().CreateGameObject(name);
        o->transform().SetPosition(position);
        o->AddComponent<zv::SphereCollider>()->radius = radius;
        if (body)
            o->AddComponent<zv::Rigidbody>();
        return o;
    }
    // The slab is 1 thick and centred at -0.5, so its top is at y = 0 and a unit box rests at 0.5.
    zv::GameObject* Ground() { return Box("Ground", {0, -0.5f, 0}, {40, 1, 40}, false); }
    ContactLog* Listen(zv::GameObject* o) {
        auto* l = o->AddComponent<ContactLog>();
        l->lines = &contacts;
        return l;
    }
    zv::PhysicsWorld& world() { return scene().GetSystem<zv::PhysicsWorld>(); }
    // This step's callbacks, sorted: the order between the two sides is not promised.
    std::vector<std::string> TakeContacts() {
        // Sorts a copy and then clears the log, so the next call starts from nothing.
        auto out = contacts;
        std::sort(out.begin(), out.end());
        contacts.clear();
        return out;
    }

    std::vector<std::string> contacts;
};

}  // namespace zvtest
