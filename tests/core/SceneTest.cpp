// SPDX-License-Identifier: MIT
// Finding objects in hierarchy order, parenting, sibling order, Euler angles.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "engine/core/Random.h"
#include "tests/support/EngineTest.h"

namespace {

// Builds small object trees in a live scene and checks lookups, parenting and sibling order, then
// checks rotation math and random ranges without a scene. Marker is an empty component that Make
// puts on its objects, which gives the type searches something to find. Two tests guard values
// kept between calls: each reads first, applies one change, then compares with a fresh walk or a
// matrix chain built from the local values. The Euler tests judge rotations by Distance, since
// different angle triples can mean the same turn.
class Marker : public zv::Component {};

class SceneTest : public zvtest::EngineTest {
protected:
    // A null parent makes a root. The Marker makes the object visible to the type searches, so
    // tests that need an object without one call CreateGameObject directly.
    zv::GameObject* Make(const std::string& name, zv::GameObject* parent = nullptr) {
        auto* o = scene().CreateGameObject(name, parent ? &parent->transform() : nullptr);
        o->AddComponent<Marker>();
        return o;
    }
    static std::vector<std::string> NamesOf(const std::vector<Marker*>& found) {
        std::vector<std::string> out;
        for (auto* m : found)
            out.push_back(m->gameObject().name);
        return out;
    }
    static std::vector<std::string> ChildNames(const zv::Transform& t) {
        std::vector<std::string> out;
        for (auto* c : t.children())
            out.push_back(c->gameObject().name);
        return out;
    }
};

using Names = std::vector<std::string>;

// Creation order is r1, r2, b, c, a, a1, b1, which matches neither expected list, so a search that
// followed creation order would fail.
TEST_F(SceneTest, FindObjectsOfTypeGoesRootsInOrderThenDepthFirst) {
    // Created out of hierarchy order on purpose.
    auto* r1 = Make("r1");
    auto* r2 = Make("r2");
    auto* b = Make("b", r1);
    Make("c", r2);
    auto* a = Make("a", r1);
    Make("a1", a);
    Make("b1", b);
    a->transform().SetAsFirstSibling();
    b->SetActive(false);

    EXPECT_EQ(NamesOf(scene().FindObjectsOfType<Marker>()), (Names{"r1", "a", "a1", "r2", "c"}));
    EXPECT_EQ(NamesOf(scene().FindObjectsOfType<Marker>(true)),
              (Names{"r1", "a", "a1", "b", "b1", "r2", "c"}));
    EXPECT_EQ(scene().FindObjectOfType<Marker>()->gameObject().name, "r1");
    r1->SetActive(false);
    EXPECT_EQ(scene().FindObjectOfType<Marker>()->gameObject().name, "r2");
    EXPECT_EQ(scene().FindObjectOfType<Marker>(true)->gameObject().name, "r1");
}

// The list of a type is kept between calls: after every kind of change the
// answer must be the walk's, and an object switched off (or one of its
// ancestors) must drop out without the tree itself changing.
class Watcher : public zv::Component {
public:
    std::vector<std::string> seen;
    // Runs in the middle of an activation, so the search records which markers already count as
    // active at that moment.
    void OnEnable() override {
        for (auto* m : gameObject().scene().FindObjectsOfType<Marker>())
            seen.push_back(m->gameObject().name);
    }
};

TEST_F(SceneTest, FindObjectsOfTypeFollowsEveryChangeBetweenCalls) {
    // The reference answer: it goes through the roots and asks each subtree, without calling
    // FindObjectsOfType, and so shows what the kept list should agree with.
    auto walk = [&](bool includeInactive) {
        Names out;
        for (zv::Transform* root : scene().RootTransforms()) {
            for (auto* m : root->gameObject().GetComponentsInChildren<Marker>(includeInactive))
                out.push_back(m->gameObject().name);
        }
        return out;
    };
    auto* r1 = Make("r1");
    auto* a = Make("a", r1);
    auto* a1 = Make("a1", a);
    auto* r2 = Make("r2");
    auto* b = Make("b", r2);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes run in this order on one tree and add up: a1 stays off from the third on, and
    // the sibling change puts a ahead of c only because a was moved under b before it. Inserting
    // or reordering entries changes what later ones test.
    std::vector<Change> changes = {
        {"an ancestor switched off", [&] { r1->SetActive(false); }},
        {"switched on again", [&] { r1->SetActive(true); }},
        {"the object itself switched off", [&] { a1->SetActive(false); }},
        {"a new object", [&] { Make("c", b); }},
        {"a component added",
         [&] { scene().CreateGameObject("plain", &r2->transform())->AddComponent<Marker>(); }},
        {"moved under another parent", [&] { a->transform().SetParent(&b->transform()); }},
        {"sibling order", [&] { a->transform().SetAsFirstSibling(); }},
        {"root order", [&] { r2->transform().SetAsFirstSibling(); }},
        {"a component marked for destruction", [&] { zv::Destroy(b->GetComponent<Marker>()); }},
        {"the end of the frame", [&] { scene().RunEndOfFrame(); }},
        {"an object destroyed",
         [&] {
             // Destroy takes effect at the end of the frame, so RunEndOfFrame is called here to
             // make the tree really change before the comparison.
             zv::Destroy(a);
             scene().RunEndOfFrame();
         }},
    };
    for (const Change& change : changes) {
        // Asked once before, so that a kept list is what the next call sees.
        (void)scene().FindObjectsOfType<Marker>();
        change.apply();
        EXPECT_EQ(NamesOf(scene().FindObjectsOfType<Marker>()), walk(false)) << change.what;
        EXPECT_EQ(NamesOf(scene().FindObjectsOfType<Marker>(true)), walk(true)) << change.what;
    }
    // An object switched on sees, from its OnEnable, the objects switched on
    // with it before it, as the walk would at that moment.
    auto* top = Make("top");
    auto* first = Make("first", top);
    auto* watcher = scene().CreateGameObject("watcher", &top->transform())->AddComponent<Watcher>();
    Make("last", top);
    top->SetActive(false);
    (void)scene().FindObjectsOfType<Marker>();
    // The object was created active, so OnEnable may already have filled the list; only the coming
    // activation is to count.
    watcher->seen.clear();
    top->SetActive(true);
    EXPECT_TRUE(first->activeInHierarchy());
    Names expected = walk(false);
    // Activation goes down the tree in order, so last is still off when the watcher's OnEnable
    // runs. The finished walk includes it and has to drop it before the comparison; top and first
    // stay in.
    std::erase(expected, "last");
    EXPECT_EQ(watcher->seen, expected);
}

TEST_F(SceneTest, FindByNameOrPathSeesActiveObjectsOnly) {
    auto* root = Make("Root");
    auto* panel = Make("Panel", root);
    auto* button = Make("Button", panel);
    auto* hidden = Make("Hidden", root);
    Make("Button", hidden);
    hidden->SetActive(false);
    EXPECT_EQ(scene().Find("Button"), button);
    EXPECT_EQ(scene().Find("Root/Panel/Button"), button);
    EXPECT_EQ(scene().Find("Root/Hidden/Button"), nullptr);
    EXPECT_EQ(scene().Find("Hidden"), nullptr);
    EXPECT_EQ(scene().Find("Root/Nope"), nullptr);
    // Transform::Find does reach inactive children, unlike the scene's Find, which gave null for
    // the same button above.
    EXPECT_EQ(root->transform().Find("Hidden/Button")->gameObject().name, "Button");
    panel->SetActive(false);
    EXPECT_EQ(scene().Find("Button"), nullptr);
}

TEST_F(SceneTest, FindGameObjectsWithTagInHierarchyOrder) {
    auto* b = Make("b");
    auto* a = Make("a", b);
    auto* c = Make("c");
    for (auto* o : {a, b, c})
        o->tag = "Danger";
    EXPECT_EQ(scene().FindGameObjectsWithTag("Danger"), (std::vector<zv::GameObject*>{b, a, c}));
    EXPECT_TRUE(scene().FindGameObjectsWithTag("Nothing").empty());
}

TEST_F(SceneTest, GetComponentInParentAndChildren) {
    auto* top = Make("top");
    auto* mid = scene().CreateGameObject("mid", &top->transform());
    auto* leaf = Make("leaf", mid);
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), leaf->GetComponent<Marker>());
    // mid carries no Marker, so the search has to go on to top; for leaf, just above, it stops at
    // the object itself.
    EXPECT_EQ(mid->GetComponentInParent<Marker>(), top->GetComponent<Marker>());
    EXPECT_EQ(mid->GetComponentInChildren<Marker>(), leaf->GetComponent<Marker>());
    EXPECT_EQ(top->GetComponentsInChildren<Marker>().size(), 2u);
}

TEST_F(SceneTest, SetParentKeepsTheWorldPoseOrTheLocalOne) {
    auto* parent = scene().CreateGameObject("parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    auto* kept = scene().CreateGameObject("kept");
    kept->transform().SetLocalPosition({1, 2, 3});
    auto* local = scene().CreateGameObject("local");
    local->transform().SetLocalPosition({1, 2, 3});

    // Keeping the world pose means new local values: world (1,2,3) is (-9,2,3) from the parent,
    // turned back by 90 degrees that is (-3,2,-9), and divided by the scale 2 the local position
    // becomes (-1.5,1,-4.5).
    kept->transform().SetParent(&parent->transform(), true);
    local->transform().SetParent(&parent->transform(), false);

    glm::vec3 keptWorld = kept->transform().position();
    EXPECT_NEAR(keptWorld.x, 1, 1e-4);
    EXPECT_NEAR(keptWorld.y, 2, 1e-4);
    EXPECT_NEAR(keptWorld.z, 3, 1e-4);
    EXPECT_NEAR(kept->transform().lossyScale().x, 1, 1e-5);
    EXPECT_NEAR(std::abs(glm::dot(kept->transform().rotation(), glm::quat(1, 0, 0, 0))), 1, 1e-5);

    EXPECT_EQ(local->transform().localPosition(), glm::vec3(1, 2, 3));
    // Rotated 90 degrees about y and scaled 2: local (1,2,3) lands at (10+6, 4, -2).
    glm::vec3 localWorld = local->transform().position();
    EXPECT_NEAR(localWorld.x, 16, 1e-4);
    EXPECT_NEAR(localWorld.y, 4, 1e-4);
    EXPECT_NEAR(localWorld.z, -2, 1e-4);

    // Back to the root, keeping the world pose.
    local->transform().SetParent(nullptr, true);
    EXPECT_NEAR(local->transform().localPosition().x, 16, 1e-4);
    EXPECT_EQ(local->transform().GetSiblingIndex(), 1);
    EXPECT_EQ(scene().RootTransforms().back(), &local->transform());
}

TEST_F(SceneTest, SetParentRefusesCycles) {
    auto* a = scene().CreateGameObject("a");
    auto* b = scene().CreateGameObject("b", &a->transform());
    // Both calls would make a its own ancestor, first through b and then directly. A refused call
    // leaves the links as they were.
    a->transform().SetParent(&b->transform());
    a->transform().SetParent(&a->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(b->transform().parent(), &a->transform());
}

// World values are kept between changes: after any change anywhere up the
// chain, a leaf read before gives exactly what the chain of locals gives now.
TEST_F(SceneTest, WorldPoseFollowsEveryChangeAboveIt) {
    auto* root = scene().CreateGameObject("root");
    auto* mid = scene().CreateGameObject("mid", &root->transform());
    auto* leaf = scene().CreateGameObject("leaf", &mid->transform());
    auto* other = scene().CreateGameObject("other");
    other->transform().SetPosition({0, 7, 0});
    other->transform().SetLocalEulerAngles({0, 0, 45});
    zv::Transform& r = root->transform();
    zv::Transform& m = mid->transform();
    zv::Transform& l = leaf->transform();
    r.SetLocalPosition({1, 2, 3});
    m.SetLocalPosition({0, 1, 0});
    m.SetLocalEulerAngles({0, 90, 0});
    l.SetLocalPosition({2, 0, 0});
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"root moved",
         [&] {
             r.SetLocalPosition({-4, 0, 1});
         }},
        {"root turned",
         [&] {
             r.SetLocalEulerAngles({30, 0, 0});
         }},
        {"root scaled",
         [&] {
             r.SetLocalScale({2, 2, 2});
         }},
        {"middle moved in world terms",
         [&] {
             m.SetPosition({5, 5, 5});
         }},
        {"middle turned in world terms",
         [&] {
             m.SetRotation(zv::EulerToQuat({0, 0, 60}));
         }},
        {"middle moved under another parent", [&] { m.SetParent(&other->transform(), false); }},
        {"that parent moved",
         [&] {
             other->transform().Translate({0, -3, 0});
         }},
        {"middle back at the root, keeping its pose", [&] { m.SetParent(nullptr, true); }},
        {"leaf moved itself",
         [&] {
             l.SetLocalPosition({0, 0, -1});
         }},
    };
    // Rebuilds the world matrix and rotation from local values alone. Ancestors are inserted at
    // the front of the list, so the product runs from root to leaf, each step being translation
    // times rotation times scale.
    auto chain = [](const zv::Transform& t) {
        glm::mat4 world(1.0f);
        glm::quat rotation(1, 0, 0, 0);
        std::vector<const zv::Transform*> up;
        for (const zv::Transform* p = &t; p; p = p->parent())
            up.insert(up.begin(), p);
        for (const zv::Transform* p : up) {
            world =
                world * (glm::translate(glm::mat4(1.0f), p->localPosition()) *
                         glm::mat4_cast(p->localRotation()) * glm::scale(glm::mat4(1.0f), p->localScale()));
            rotation = rotation * p->localRotation();
        }
        return std::pair{world, rotation};
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Read first, so the old values are what is kept.
        (void)l.position();
        (void)l.rotation();
        c.apply();
        auto [world, rotation] = chain(l);
        // Exact equality: the chain has to multiply in an order and grouping that rounds as the
        // transform does, or rounding alone would fail the test.
        EXPECT_EQ(l.localToWorldMatrix(), world);
        // The point through the parent's matrix: the same up to rounding order.
        EXPECT_LT(glm::distance(l.position(), glm::vec3(world[3])), 1e-4f);
        EXPECT_EQ(l.rotation(), rotation);
    }
}

TEST_F(SceneTest, SiblingIndexOperations) {
    auto* p = scene().CreateGameObject("p");
    for (const char* n : {"a", "b", "c", "d"})
        scene().CreateGameObject(n, &p->transform());
    zv::Transform& t = p->transform();
    auto* c = t.Find("c");
    c->SetAsFirstSibling();
    EXPECT_EQ(ChildNames(t), (Names{"c", "a", "b", "d"}));
    c->SetAsLastSibling();
    EXPECT_EQ(ChildNames(t), (Names{"a", "b", "d", "c"}));
    // The index is the place after the move: c leaves [a,b,d,c] and lands at position 1, giving
    // [a,c,b,d]. Indexes out of range are clamped, so 99 means last and -5 means first.
    c->SetSiblingIndex(1);
    EXPECT_EQ(ChildNames(t), (Names{"a", "c", "b", "d"}));
    EXPECT_EQ(c->GetSiblingIndex(), 1);
    c->SetSiblingIndex(99);
    EXPECT_EQ(ChildNames(t), (Names{"a", "b", "d", "c"}));
    c->SetSiblingIndex(-5);
    EXPECT_EQ(ChildNames(t), (Names{"c", "a", "b", "d"}));

    // Roots order the same way.
    auto* r = scene().CreateGameObject("r");
    r->transform().SetAsFirstSibling();
    EXPECT_EQ(scene().RootTransforms().front(), &r->transform());
    EXPECT_EQ(p->transform().GetSiblingIndex(), 1);
}

// Builds the expected rotation from matrices, independently of EulerToQuat. Read from right to
// left, the product turns about z first, then x, then y.
glm::quat Reference(const glm::vec3& deg) {
    glm::vec3 r = glm::radians(deg);
    glm::mat4 m = glm::rotate(glm::mat4(1), r.y, glm::vec3(0, 1, 0)) *
                  glm::rotate(glm::mat4(1), r.x, glm::vec3(1, 0, 0)) *
                  glm::rotate(glm::mat4(1), r.z, glm::vec3(0, 0, 1));
    return glm::quat_cast(glm::mat3(m));
}

// Same rotation, whichever sign the quaternion carries.
float Distance(const glm::quat& a, const glm::quat& b) {
    // For unit quaternions the dot product is the cosine of half the angle between them, so 0
    // means equal and 1 means half a turn apart. The 1e-6 limit used below allows about 0.16
    // degrees.
    return 1.0f - std::abs(glm::dot(a, b));
}

TEST(EulerTest, EulerToQuatIsRyRxRz) {
    // Cases with a single angle pin down each axis and its sign; those with mixed angles fail if
    // the order of the turns is wrong.
    const glm::vec3 cases[] = {{0, 0, 0},    {90, 0, 0},    {0, 90, 0},      {0, 0, 90},
                               {30, 45, 60}, {-20, 170, 5}, {89.9f, 30, 20}, {270, 10, 350}};
    for (const glm::vec3& e : cases) {
        EXPECT_LT(Distance(zv::EulerToQuat(e), Reference(e)), 1e-6f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(EulerTest, QuatToEulerRoundTrips) {
    struct Case {
        glm::vec3 in;
        glm::vec3 expected;  // the canonical angles in [0, 360)
    };
    // The x angle stays within 90 degrees of zero in these inputs, because beyond that another
    // triple describes the same rotation and the angles need not come back. Negative angles return
    // plus 360, so -89.95 gives 270.05.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{45, 135, 225}, {45, 135, 225}},
        {{89, 40, 50}, {89, 40, 50}},
        {{89.9f, 30, 20}, {89.9f, 30, 20}},
        {{-89.95f, 200, 100}, {270.05f, 200, 100}},
        {{0, 359.5f, 0}, {0, 359.5f, 0}},
    };
    for (const Case& c : cases) {
        glm::vec3 out = zv::QuatToEuler(zv::EulerToQuat(c.in));
        for (int i = 0; i < 3; ++i) {
            // The tolerance is in degrees and wide, since near 90 degrees about x a tiny rounding
            // error in the quaternion becomes a much larger change of angle.
            EXPECT_NEAR(out[i], c.expected[i], 2e-2)
                << "axis " << i << " of " << c.in.x << "," << c.in.y << "," << c.in.z;
        }
        EXPECT_LT(Distance(zv::EulerToQuat(out), zv::EulerToQuat(c.in)), 1e-6f);
    }
}

// With x at 90 only the difference of y and z matters: (90,30,40) is the same rotation as
// (90,350,0). The angles are not unique, so rotations are compared instead.
TEST(EulerTest, GimbalLockStillGivesTheSameRotation) {
    const glm::vec3 cases[] = {{90, 30, 0}, {90, 30, 40}, {-90, 10, 70}, {90, 0, 0}, {89.999f, 10, 20}};
    for (const glm::vec3& e : cases) {
        glm::quat q = zv::EulerToQuat(e);
        EXPECT_LT(Distance(zv::EulerToQuat(zv::QuatToEuler(q)), q), 1e-6f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(EulerTest, RandomRotationsRoundTrip) {
    zv::Random::Seed(7);
    for (int i = 0; i < 500; ++i) {
        glm::vec3 e(zv::Random::Range(-180.0f, 180.0f), zv::Random::Range(-180.0f, 180.0f),
                    zv::Random::Range(-180.0f, 180.0f));
        glm::quat q = zv::EulerToQuat(e);
        EXPECT_LT(Distance(zv::EulerToQuat(zv::QuatToEuler(q)), q), 1e-6f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(RandomTest, IntegerRangeExcludesTheUpperBoundAndSeedsRepeat) {
    zv::Random::Seed(99);
    std::vector<int> first;
    bool sawMin = false;
    for (int i = 0; i < 200; ++i) {
        int v = zv::Random::Range(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 6);
        sawMin = sawMin || v == 3;
        first.push_back(v);
    }
    EXPECT_TRUE(sawMin);
    // Seeding again with 99 restarts the sequence, so the next 200 draws must equal the stored
    // ones; any other draw in between would shift them.
    zv::Random::Seed(99);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(zv::Random::Range(3, 6), first[static_cast<size_t>(i)]);
    // With equal bounds the integer range is empty and the bound itself comes back. The float form
    // may return its upper bound, hence the less-or-equal check below.
    EXPECT_EQ(zv::Random::Range(4, 4), 4);
    float f = zv::Random::Range(1.0f, 2.0f);
    EXPECT_GE(f, 1.0f);
    EXPECT_LE(f, 2.0f);
}

}  // namespace
