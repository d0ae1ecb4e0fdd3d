// SPDX-License-Identifier: MIT
// Templates: a copy with its internal references remapped, nested templates
// with overrides, lifecycle after the whole copy exists, and refusal of bad
// files with nothing entering the scene.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "tests/resources/ResourceFixture.h"

namespace zvtest {
namespace {

using Events = std::vector<std::string>;

// Instantiates templates from resource files, or from a string, and checks the copies, the log and
// the shared templateEvents list. The tests follow a template from loading through nesting and
// references to Awake, OnEnable and Start. Event comparisons match the whole list and its order,
// so a test clears the list before checking a further phase. Most lean on the same Rig template,
// whose tree is the root, Arm, Hand under Arm, and Spare.
class TemplateTest : public ResourceTest {};

TEST_F(TemplateTest, CopyHasTheTreeFieldsAndPose) {
    zv::GameObject* rig = zv::Instantiate("Tests/Rig");
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->name, "Rig");
    EXPECT_EQ(rig->tag, "Danger");
    EXPECT_EQ(rig->layer(), zv::Layers::NameToLayer("Magnet"));
    EXPECT_EQ(rig->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(rig->transform().eulerAngles().y, 90, 1e-3);
    zv::Transform* hand = rig->transform().Find("Arm/Hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->gameObject().GetComponent<TplBody>()->mass, 3.0f);
    EXPECT_EQ(hand->gameObject().GetComponent<TplBody>()->label, "hand");
    EXPECT_EQ(rig->transform().Find("Arm")->localScale(), glm::vec3(2, 2, 2));

    zv::GameObject& spare = rig->transform().Find("Spare")->gameObject();
    EXPECT_FALSE(spare.activeSelf());
    EXPECT_FALSE(spare.GetComponent<TplBody>()->enabled());
    // Counts one entry instead of comparing the list, since the active objects of the same copy
    // log events of their own.
    EXPECT_EQ(std::count(templateEvents.begin(), templateEvents.end(), "Spare:Awake"), 0);
}

TEST_F(TemplateTest, ReferenceToAnObjectWithoutTheComponentSaysSoAndStaysEmpty) {
    // Both fields name the same object, Bare, which carries no components. The name given to Parse
    // reappears in the expected message with ".json" added.
    auto prefab = zv::Template::Parse("Tests/Lacking", R"({"name": "Root", "components": [
        {"type": "TplLink", "body": {"ref": "Bare"}, "target": {"ref": "Bare"}}],
        "children": [{"name": "Bare"}]})");
    ASSERT_NE(prefab, nullptr);
    zv::GameObject* copy = zv::Instantiate(*prefab);
    ASSERT_NE(copy, nullptr);
    auto* link = copy->GetComponent<TplLink>();
    EXPECT_FALSE(link->body);
    EXPECT_TRUE(link->target) << "an object reference needs no component";
    // Exactly one error: the body field reports the lack, and the target field must add nothing.
    ASSERT_EQ(log->Errors().size(), 1u);
    EXPECT_EQ(log->Errors()[0],
              "Template Tests/Lacking.json, object \"Root\", field TplLink.body: the referenced "
              "object \"Bare\" has no TplBody; the reference stays empty");
}

TEST_F(TemplateTest, EachCopysReferencesPointIntoThatCopy) {
    zv::GameObject* first = zv::Instantiate("Tests/Rig");
    zv::GameObject* second = zv::Instantiate("Tests/Rig");
    ASSERT_TRUE(first && second);
    for (zv::GameObject* copy : {first, second}) {
        auto* link = copy->GetComponent<TplLink>();
        ASSERT_TRUE(link->body);
        // Compares addresses, not values: a reference into the other copy would show the same mass
        // and label and go unnoticed.
        EXPECT_EQ(&link->body->gameObject(), &copy->transform().Find("Arm/Hand")->gameObject());
        EXPECT_EQ(link->target.Get(), copy);
        ASSERT_EQ(link->parts.size(), 2u);
        EXPECT_EQ(link->parts[0].Get(), &copy->transform().Find("Arm")->gameObject());
        EXPECT_EQ(link->parts[1].Get(), &link->body->gameObject());
        EXPECT_EQ(link->strength, 2.0f);
    }
    // The loop would also pass if both calls had returned one and the same object; this line rules
    // that out.
    EXPECT_NE(first->GetComponent<TplLink>()->body.Get(), second->GetComponent<TplLink>()->body.Get());
}

TEST_F(TemplateTest, AwakeRunsAfterTheWholeCopyExistsWithFieldsAndReferencesSet) {
    // Taken before the copy is made, so the count seen inside Awake can be judged: root, Arm, Hand
    // and Spare add four, the inactive Spare included.
    size_t before = scene().objectCount();
    zv::GameObject* rig = zv::Instantiate("Tests/Rig");
    auto* link = rig->GetComponent<TplLink>();
    // The root's Awake comes first yet already sees the last node and its fields.
    EXPECT_EQ(link->objectsAtAwake, before + 4);
    EXPECT_EQ(link->bodyMassAtAwake, 3.0f);
    // Parent before child, and Awake directly followed by OnEnable on the same object. Spare is
    // inactive and so leaves no entry.
    EXPECT_EQ(templateEvents, (Events{"Rig:Awake", "Hand:Awake", "Hand:OnEnable"}));
    templateEvents.clear();
    // Start is held back until a frame runs, so the cleared list receives only that event.
    Step();
    EXPECT_EQ(templateEvents, (Events{"Hand:Start"}));
}

TEST_F(TemplateTest, NestedTemplateTakesItsOverridesAndOuterReferences) {
    zv::GameObject* outer = zv::Instantiate("Tests/Outer");
    ASSERT_NE(outer, nullptr);
    zv::Transform* inner = outer->transform().Find("Inner");
    ASSERT_NE(inner, nullptr);
    // The nested root sits where the outer template puts it, while a plain Rig stands at (1, 2,
    // 3); the tag is still the one Rig has.
    EXPECT_EQ(inner->localPosition(), glm::vec3(0, 5, 0));
    EXPECT_EQ(inner->gameObject().tag, "Danger");
    auto* hand = inner->Find("Arm/Hand")->gameObject().GetComponent<TplBody>();
    // The override reaches a node two levels inside the nested tree: 7 here against the 3 that a
    // plain Rig has.
    EXPECT_EQ(hand->mass, 7.0f);
    EXPECT_EQ(inner->gameObject().GetComponent<TplBody>()->label, "added");

    // The nested copy's own references stay inside it.
    auto* innerLink = inner->gameObject().GetComponent<TplLink>();
    EXPECT_EQ(innerLink->body.Get(), hand);
    EXPECT_EQ(innerLink->target.Get(), &inner->gameObject());
    auto* outerLink = outer->GetComponent<TplLink>();
    // An outer reference may point at a component deep in the nested copy, here the same Hand body
    // that the inner link holds.
    EXPECT_EQ(outerLink->body.Get(), hand);
    EXPECT_EQ(outerLink->target.Get(), &inner->gameObject());
    // Seeing 7 and not 3 in the outer root's Awake shows that overrides are applied before
    // lifecycle calls begin.
    EXPECT_EQ(outerLink->bodyMassAtAwake, 7.0f);

    // The second, unnamed instance keeps the nested template's values.
    ASSERT_EQ(outer->transform().childCount(), 2);
    zv::Transform* plain = outer->transform().GetChild(1);
    EXPECT_EQ(plain->gameObject().name, "Rig");
    EXPECT_EQ(plain->Find("Arm/Hand")->gameObject().GetComponent<TplBody>()->mass, 3.0f);

    // Overriding one instance leaves the cached nested template untouched.
    zv::GameObject* rig = zv::Instantiate("Tests/Rig");
    EXPECT_EQ(rig->transform().Find("Arm/Hand")->gameObject().GetComponent<TplBody>()->mass, 3.0f);
}

TEST_F(TemplateTest, InstantiatedUnderAnInactiveParentWaitsForActivation) {
    auto* holder = scene().CreateGameObject("holder");
    // Must come before Instantiate; with an active holder the copy would wake at once.
    holder->SetActive(false);
    zv::GameObject* rig = zv::Instantiate("Tests/Rig", &holder->transform());
    ASSERT_NE(rig, nullptr);
    EXPECT_TRUE(templateEvents.empty());
    // Activation delivers the held-back calls in the same order as a direct copy into an active
    // scene.
    holder->SetActive(true);
    EXPECT_EQ(templateEvents, (Events{"Rig:Awake", "Hand:Awake", "Hand:OnEnable"}));

    templateEvents.clear();
    // Here the template's own root is inactive, so the copy waits even without an inactive parent.
    zv::GameObject* dormant = zv::Instantiate("Tests/Dormant");
    EXPECT_TRUE(templateEvents.empty());
    dormant->SetActive(true);
    EXPECT_EQ(templateEvents, (Events{"Dormant:Awake", "Dormant:OnEnable"}));
}

TEST_F(TemplateTest, InstantiatedInUpdateAwakesAtOnceAndStartsNextFrame) {
    struct Spawner : zv::Component {
        int updates = 0;
        zv::Ref<zv::GameObject> made;
        void Update() override {
            // Spawns in the first Update only, so the second frame can add nothing but the Start
            // of that one copy.
            if (++updates == 1) {
                made = zv::Instantiate("Tests/Dormant");
                made->SetActive(true);
                // A marker in the event list: entries ahead of it prove that Awake and OnEnable
                // ran inside SetActive, before Update went on.
                templateEvents.push_back("after spawn");
            }
        }
    };
    auto* spawner = scene().CreateGameObject("s")->AddComponent<Spawner>();
    Step();
    EXPECT_EQ(templateEvents, (Events{"Dormant:Awake", "Dormant:OnEnable", "after spawn"}));
    templateEvents.clear();
    Step();
    EXPECT_EQ(templateEvents, (Events{"Dormant:Start"}));
    EXPECT_TRUE(spawner->made);
}

TEST_F(TemplateTest, KeepWorldTakesTheTemplatePoseAsWorldPose) {
    auto* parent = scene().CreateGameObject("p");
    parent->transform().SetLocalPosition({10, 0, 0});
    // Offset and scale make the two modes differ. Keeping the world pose needs a local position of
    // ((1 - 10) / 2, 2 / 2, 3 / 2) = (-4.5, 1, 1.5) and a local scale of 0.5. Otherwise (1, 2, 3)
    // stays local and lands at (12, 4, 6) in the world.
    parent->transform().SetLocalScale({2, 2, 2});
    auto prefab = zv::Resources::LoadTemplate("Tests/Rig");
    ASSERT_TRUE(prefab);
    zv::GameObject* world = zv::Instantiate(*prefab, &parent->transform(), true);
    zv::GameObject* local = zv::Instantiate(*prefab, &parent->transform(), false);
    glm::vec3 w = world->transform().position();
    EXPECT_NEAR(w.x, 1, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    EXPECT_NEAR(w.z, 3, 1e-4);
    EXPECT_NEAR(world->transform().lossyScale().x, 1, 1e-5);
    EXPECT_EQ(local->transform().localPosition(), glm::vec3(1, 2, 3));
    // The given position replaces the template's (1, 2, 3); the quaternion, written w first, is
    // the identity.
    zv::GameObject* placed = zv::Instantiate(*prefab, glm::vec3(0, 0, 7), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(placed->transform().position(), glm::vec3(0, 0, 7));
}

// One refused template. The path has no extension; the test adds ".json" when it searches the log.
struct BadCase {
    const char* path;
    const char* where;  // what the log line must show as the position
};

TEST_F(TemplateTest, MalformedTemplatesAreRefusedWholeWithFileAndPosition) {
    // Syntax errors are located by line and column, most content errors by a slash-separated path
    // into the JSON with zero-based indices, and the rest by a telling piece of the message.
    const BadCase cases[] = {
        {"Tests/Bad/Syntax", "line 1, column"},
        {"Tests/Bad/UnknownKey", "at /colour"},
        {"Tests/Bad/UnknownType", "at /components/0/type"},
        {"Tests/Bad/WrongField", "at /children/0/components/0/mass"},
        {"Tests/Bad/BadRef", "at /components/0/body"},
        {"Tests/Bad/EscapeUp", "at /children/0/template"},
        {"Tests/Bad/EscapeAbs", "at /children/0/template"},
        {"Tests/Bad/EscapeBackslash", "at /children/0/template"},
        {"Tests/Bad/SelfNest", "contains itself"},
        {"Tests/Bad/BadOverride", "at /children/0/overrides/0/path"},
        {"Tests/Bad/HugeNumber", "1e999"},
        {"Tests/Bad/TooDeep", "nested deeper than 64"},
    };
    for (const BadCase& c : cases) {
        // Without this, an error left by the previous case could satisfy the search below.
        log->Clear();
        size_t before = scene().objectCount();
        EXPECT_EQ(zv::Instantiate(c.path), nullptr) << c.path;
        EXPECT_EQ(scene().objectCount(), before) << c.path;
        bool named = false;
        for (const std::string& line : log->Errors()) {
            // File name and position must stand in the same line; two separate lines that hold one
            // each do not count.
            named = named || (line.find(std::string(c.path) + ".json") != std::string::npos &&
                              line.find(c.where) != std::string::npos);
        }
        EXPECT_TRUE(named) << c.path << " should log its file and \"" << c.where << "\"";
    }
    // A frame runs after all cases so that anything queued by a refused template would show up in
    // the checks below.
    Step();
    EXPECT_TRUE(scene().RootTransforms().empty());
    EXPECT_TRUE(templateEvents.empty());
}

}  // namespace
}  // namespace zvtest
