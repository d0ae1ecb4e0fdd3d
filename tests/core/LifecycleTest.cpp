// SPDX-License-Identifier: MIT
// Lifecycle callbacks as the frame loop delivers them: creation, activation,
// deactivation and destruction, also when they happen in the middle of a frame.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

namespace {

// Drives game objects through frames and compares the callbacks their components receive with an
// exact expected list. Probe writes its tag and the callback's name here, and Take() empties the
// list, so a comparison covers just what happened since the last Take. Hooks on Probe let a test
// create, switch off or destroy things in the middle of a pass. Step runs 1/60 s frames, where a
// fixed step may or may not come; engine->Frame(0.02) is used where a frame needs one. A table of
// cases then covers changes made by one component to another during a pass.
std::vector<std::string> events;
// Fixed steps come and go with the frame rate; only tests about them record them.
bool recordFixed = false;

// Records callbacks under its tag, so one list can show the order across several components. Hooks
// run after the entry is written: whatever a hook causes is listed behind the callback that caused
// it. An unset hook is skipped.
class Probe : public zv::Component {
public:
    explicit Probe(std::string tag = "p") : tag(std::move(tag)) {}
    std::string tag;
    std::function<void(Probe&)> onUpdate;
    std::function<void(Probe&)> onAwake;
    std::function<void(Probe&)> onFixedUpdate;
    int updates = 0;

    void Say(const char* what) { events.push_back(tag + ":" + what); }
    void Awake() override {
        Say("Awake");
        if (onAwake)
            onAwake(*this);
    }
    void OnEnable() override { Say("OnEnable"); }
    void OnDisable() override { Say("OnDisable"); }
    void Start() override { Say("Start"); }
    void Update() override {
        // Raised before onUpdate runs, so a hook sees 1 during the first Update and can pick its
        // frame by this count.
        ++updates;
        Say("Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void FixedUpdate() override {
        if (recordFixed)
            Say("FixedUpdate");
        if (onFixedUpdate)
            onFixedUpdate(*this);
    }
    void OnApplicationPause(bool paused) override { Say(paused ? "Pause" : "Resume"); }
    void OnDestroy() override { Say("OnDestroy"); }
};

using Events = std::vector<std::string>;

class LifecycleTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The engine's loop is tested at 60 frames a second, whatever rate
        // the game's settings pick.
        zv::Time::targetFrameRate = 60;
        // Both variables live at file level, outlast a test and would carry over into the next.
        events.clear();
        recordFixed = false;
    }
    // Hands over the entries so far and leaves the list empty. Calling it for its effect alone
    // drops the callbacks of the set-up.
    Events Take() { return std::exchange(events, {}); }
};

TEST_F(LifecycleTest, ActiveObjectGetsAwakeAndOnEnableAtOnceThenStartBeforeFirstUpdate) {
    recordFixed = true;
    auto* o = scene().CreateGameObject("o");
    o->AddComponent<Probe>("a");
    EXPECT_EQ(Take(), (Events{"a:Awake", "a:OnEnable"}));
    Step(2);
    // At 60 fps with a 0.02 s step the first frame has no fixed step, the second has one.
    EXPECT_EQ(Take(), (Events{"a:Start", "a:Update", "a:FixedUpdate", "a:Update"}));
}

TEST_F(LifecycleTest, StartRunsBeforeAFirstFixedUpdate) {
    recordFixed = true;
    auto* o = scene().CreateGameObject("o");
    o->AddComponent<Probe>("a");
    Take();
    // 0.05 s holds two fixed steps of 0.02 s, and Start comes once, before the first of them.
    engine->Frame(0.05);
    EXPECT_EQ(Take(), (Events{"a:Start", "a:FixedUpdate", "a:FixedUpdate", "a:Update"}));
}

TEST_F(LifecycleTest, InactiveObjectIsAwokenOnceWhenFirstActivated) {
    auto* o = scene().CreateGameObject("o");
    o->SetActive(false);
    auto* p = o->AddComponent<Probe>("a");
    Step(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(p->updates, 0);

    o->SetActive(true);
    EXPECT_EQ(Take(), (Events{"a:Awake", "a:OnEnable"}));
    // Awake belongs to the first activation alone; the second one sends only OnEnable. Start has
    // not run yet, since it waits for a frame.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(Take(), (Events{"a:OnDisable", "a:OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (Events{"a:Start", "a:Update"}));
}

TEST_F(LifecycleTest, ParentActivationReachesChildrenButNotSelfInactiveOnes) {
    auto* parent = scene().CreateGameObject("parent");
    auto* child = scene().CreateGameObject("child", &parent->transform());
    auto* off = scene().CreateGameObject("off", &parent->transform());
    off->SetActive(false);
    parent->AddComponent<Probe>("p");
    child->AddComponent<Probe>("c");
    off->AddComponent<Probe>("o");
    Take();

    // The child keeps its own switch and only loses the effective state, which is why switching
    // the parent back on brings it back without a call on the child.
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(Take(), (Events{"p:OnDisable", "c:OnDisable"}));
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Events{"p:OnEnable", "c:OnEnable"}));
    EXPECT_FALSE(off->activeInHierarchy());

    // Moving an awake child under an inactive parent disables it.
    child->transform().SetParent(&off->transform());
    EXPECT_EQ(Take(), (Events{"c:OnDisable"}));
    // Callbacks go parent first. The probe on off wakes for the first time, while c was awake
    // before and gets just OnEnable.
    off->SetActive(true);
    EXPECT_EQ(Take(), (Events{"o:Awake", "o:OnEnable", "c:OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoStartOrUpdateUntilEnabled) {
    auto* o = scene().CreateGameObject("o");
    auto* p = o->AddComponent<Probe>("a");
    // AddComponent has already sent Awake and OnEnable, so this answers with OnDisable. Start is
    // still owed and comes in the first frame after enabling.
    p->SetEnabled(false);
    EXPECT_EQ(Take(), (Events{"a:Awake", "a:OnEnable", "a:OnDisable"}));
    Step(3);
    EXPECT_TRUE(Take().empty());
    p->SetEnabled(true);
    Step();
    EXPECT_EQ(Take(), (Events{"a:OnEnable", "a:Start", "a:Update"}));
    // Disabling while the object is inactive sends nothing; no OnEnable comes back for it.
    o->SetActive(false);
    p->SetEnabled(false);
    o->SetActive(true);
    EXPECT_EQ(Take(), (Events{"a:OnDisable"}));
}

TEST_F(LifecycleTest, PhasesRunInCreationOrderNotHierarchyOrder) {
    recordFixed = true;
    auto* late = scene().CreateGameObject("late");
    auto* early = scene().CreateGameObject("early");
    // Puts early before late in the hierarchy, so an order taken from the tree would differ from
    // the order of creation.
    early->transform().SetAsFirstSibling();
    late->AddComponent<Probe>("first");
    early->AddComponent<Probe>("second");
    scene().CreateGameObject("child", &early->transform())->AddComponent<Probe>("third");
    Take();
    // One fixed step runs. Its pass gives each component its Start right before its own
    // FixedUpdate, not all Starts first.
    engine->Frame(0.02);
    EXPECT_EQ(Take(),
              (Events{"first:Start", "first:FixedUpdate", "second:Start", "second:FixedUpdate", "third:Start",
                      "third:FixedUpdate", "first:Update", "second:Update", "third:Update"}));
}

TEST_F(LifecycleTest, ObjectCreatedInUpdateIsAwokenAtOnceAndStartsNextFrame) {
    auto* spawner = scene().CreateGameObject("spawner")->AddComponent<Probe>("s");
    spawner->onUpdate = [this](Probe& self) {
        if (self.updates == 1)
            scene().CreateGameObject("spawned")->AddComponent<Probe>("n");
    };
    Take();
    Step();
    EXPECT_EQ(Take(), (Events{"s:Start", "s:Update", "n:Awake", "n:OnEnable"}));
    // This frame has a fixed step, unrecorded here, and a Start comes before a first FixedUpdate;
    // so n:Start is listed ahead of s:Update.
    Step();
    EXPECT_EQ(Take(), (Events{"n:Start", "s:Update", "n:Update"}));
}

TEST_F(LifecycleTest, ObjectDestroyedInUpdateFinishesTheFrameAndGoesAtItsEnd) {
    auto* killer = scene().CreateGameObject("killer")->AddComponent<Probe>("k");
    auto* victim = scene().CreateGameObject("victim");
    auto* child = scene().CreateGameObject("child", &victim->transform());
    victim->AddComponent<Probe>("v");
    child->AddComponent<Probe>("c");
    zv::Ref<zv::GameObject> victimRef(victim);
    zv::Ref<Probe> childProbe(child->GetComponent<Probe>());
    bool refSetAfterDestroy = false;
    killer->onUpdate = [&](Probe& self) {
        // The first frame is spent on the Starts; the destroy happens in the second, whose events
        // are the ones compared.
        if (self.updates != 2)
            return;
        zv::Destroy(victimRef.Get());
        refSetAfterDestroy = static_cast<bool>(victimRef);
    };
    Step();
    Take();
    // The whole subtree gets OnDisable before the first OnDestroy, and the parent comes before the
    // child in both.
    Step();
    EXPECT_TRUE(refSetAfterDestroy);
    // Destruction takes effect at the end of the frame: the victim still updates in it.
    EXPECT_EQ(Take(), (Events{"k:Update", "v:Update", "c:Update", "v:OnDisable", "c:OnDisable", "v:OnDestroy",
                              "c:OnDestroy"}));
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(childProbe);
    EXPECT_EQ(scene().Find("victim"), nullptr);
    EXPECT_EQ(scene().RootTransforms().size(), 1u);
    Step();
    EXPECT_EQ(Take(), (Events{"k:Update"}));
}

TEST_F(LifecycleTest, RefReadsEmptyOnlyAfterTheEndOfTheFrame) {
    auto* o = scene().CreateGameObject("o");
    auto* p = o->AddComponent<Probe>("a");
    zv::Ref<zv::GameObject> objectRef(o);
    zv::Ref<Probe> componentRef(p);
    zv::Ref<zv::Component> baseRef(componentRef);
    scene().Destroy(o);
    EXPECT_TRUE(objectRef);
    EXPECT_TRUE(componentRef);
    EXPECT_TRUE(o->IsDestroying());
    Step();
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_FALSE(baseRef);
    EXPECT_EQ(objectRef.Get(), nullptr);
}

TEST_F(LifecycleTest, UsingAnEmptyRefAsAnObjectStopsWithALineNamingTheType) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* o = scene().CreateGameObject("o");
    zv::Ref<zv::GameObject> objectRef(o);
    scene().Destroy(o);
    Step();
    ASSERT_FALSE(objectRef);
    EXPECT_DEATH(objectRef->SetActive(true), "Ref<zv::GameObject> used as an object while empty");
    // A Ref that was never given an object stops in the same way, here through operator* instead
    // of operator->.
    zv::Ref<Probe> neverSet;
    EXPECT_DEATH((void)(*neverSet).updates, "used as an object while empty");
}

TEST_F(LifecycleTest, DestroyedComponentLeavesItsObjectAtTheEndOfTheFrame) {
    auto* o = scene().CreateGameObject("o");
    auto* p = o->AddComponent<Probe>("a");
    zv::Ref<Probe> ref(p);
    Step();
    Take();
    scene().Destroy(p);
    // A component destroyed on its own is out of reach for GetComponent at once, while a Ref still
    // holds it. It gets no further Update either, as the list below shows.
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    EXPECT_TRUE(ref);
    Step();
    EXPECT_EQ(Take(), (Events{"a:OnDisable", "a:OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_TRUE(o->components().empty());
}

// A component that leaves something behind under its own dying object.
class LeavesChild : public zv::Component {
public:
    void OnDestroy() override {
        // The new object is a child of one whose destruction is under way, so the same clean-up
        // has to take it as well or it would be left behind.
        auto* left = gameObject().scene().CreateGameObject("left", &transform());
        left->AddComponent<Probe>("left");
    }
};

TEST_F(LifecycleTest, ChildCreatedByOnDestroyUnderTheDyingObjectGoesWithIt) {
    auto* o = scene().CreateGameObject("o");
    o->AddComponent<LeavesChild>();
    Step();
    Take();
    scene().Destroy(o);
    Step();
    // Born under an object that is no longer active, it never woke up.
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(scene().objectCount(), 0u);
    EXPECT_TRUE(scene().RootTransforms().empty());
    Step();
    EXPECT_TRUE(Take().empty());
}

// Runs a hook from one of the destruction callbacks.
class DestroyHook : public zv::Component {
public:
    std::function<void()> onDisable;
    std::function<void()> onDestroy;
    void OnDisable() override {
        if (onDisable)
            onDisable();
    }
    void OnDestroy() override {
        if (onDestroy)
            onDestroy();
    }
};

// A child moved out of a dying parent by a callback: moved before its own
// turn, it survives whole; moved once its destruction has begun, it is
// freed at the end of the frame wherever it went. Never half-dead.
TEST_F(LifecycleTest, ChildMovedOutOfADyingParentEitherSurvivesWholeOrGoes) {
    struct Case {
        const char* name;
        bool fromParentsOnDisable;  // else from the parent's OnDestroy, after the child's OnDisable
        bool survives;
    };
    // OnDisable goes to the parent first and then to the child, and OnDestroy follows for both. In
    // the first case the child has left before its OnDisable; in the second it has already had it,
    // so it must go through to the end.
    for (const Case& c : {Case{"moved in the parent's OnDisable", true, true},
                          Case{"moved in the parent's OnDestroy", false, false}}) {
        SCOPED_TRACE(c.name);
        auto* parent = scene().CreateGameObject("parent");
        auto* child = scene().CreateGameObject("child", &parent->transform());
        child->AddComponent<Probe>("c");
        zv::Ref<zv::GameObject> childRef = child;
        auto* hook = parent->AddComponent<DestroyHook>();
        auto moveOut = [childRef] {
            if (childRef)
                childRef->transform().SetParent(nullptr, true);
        };
        (c.fromParentsOnDisable ? hook->onDisable : hook->onDestroy) = moveOut;
        Step();
        Take();
        scene().Destroy(parent);
        Step();
        if (c.survives) {
            ASSERT_TRUE(childRef);
            EXPECT_FALSE(childRef->IsDestroying());
            EXPECT_TRUE(childRef->activeInHierarchy());
            EXPECT_EQ(childRef->transform().parent(), nullptr);
            Events seen = Take();
            EXPECT_EQ(std::count(seen.begin(), seen.end(), "c:OnDisable"), 0);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), "c:OnDestroy"), 0);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), "c:Update"), 1);
            // Besides showing that the survivor is an ordinary object, this empties the scene for
            // the next case and for the count at the loop's end.
            scene().Destroy(childRef.Get());
            Step();
            EXPECT_EQ(Take(), (Events{"c:Update", "c:OnDisable", "c:OnDestroy"}))
                << "it can still be destroyed";
        } else {
            EXPECT_FALSE(childRef) << "freed where it was moved to";
            EXPECT_EQ(Take(), (Events{"c:Update", "c:OnDisable", "c:OnDestroy"}));
        }
        EXPECT_EQ(scene().objectCount(), 0u);
        EXPECT_TRUE(scene().RootTransforms().empty());
    }
}

// While `keepGoing`, its OnDestroy makes another of itself and destroys it.
bool keepGoing = false;
// Each destruction asks for another, so the end of a frame would never be done without a bound on
// its rounds. Clearing keepGoing lets the last one go without a successor.
class Regrow : public zv::Component {
public:
    void OnDestroy() override {
        if (!keepGoing)
            return;
        zv::GameObject* next = gameObject().scene().CreateGameObject("again");
        next->AddComponent<Regrow>();
        gameObject().scene().Destroy(next);
    }
};

// Its OnDestroy pulls the next object of a chain under its dying object.
class PullNext : public zv::Component {
public:
    zv::Ref<zv::GameObject> next;
    // The next link joins a tree that is already being destroyed, so it needs a further round of
    // callbacks, in which it pulls the one after it.
    void OnDestroy() override {
        if (next)
            next->transform().SetParent(&gameObject().transform(), true);
    }
};

TEST_F(LifecycleTest, DestructionThatNeverEndsStopsAtTheBoundWithAnErrorLine) {
    keepGoing = true;
    auto* first = scene().CreateGameObject("first");
    first->AddComponent<Regrow>();
    Step();
    scene().Destroy(first);
    // A single frame has to end by itself here: after 16 rounds the loop gives up, logs a line and
    // leaves the rest for later frames.
    Step();
    EXPECT_TRUE(log->Contains("still ask for more after 16 rounds"));
    keepGoing = false;
    Step(2);
    EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_F(LifecycleTest, ObjectsPulledUnderADyingOneRoundAfterRoundStopAtTheBoundAndAreKept) {
    std::vector<zv::GameObject*> chain;
    // Twenty links are more than the bound allows, so the pull cannot reach the end of the chain
    // within one frame.
    for (int i = 0; i < 20; ++i)
        chain.push_back(scene().CreateGameObject("link" + std::to_string(i)));
    for (int i = 0; i < 20; ++i) {
        auto* pull = chain[static_cast<size_t>(i)]->AddComponent<PullNext>();
        if (i + 1 < 20)
            pull->next = chain[static_cast<size_t>(i) + 1];
    }
    Step();
    scene().Destroy(chain[0]);
    Step();
    EXPECT_TRUE(log->Contains("rounds of callbacks"));
    EXPECT_GT(scene().objectCount(), 0u) << "the rest is kept";
    // What is kept must be whole: no root may be left marked as being destroyed.
    for (zv::Transform* root : scene().RootTransforms())
        EXPECT_FALSE(root->gameObject().IsDestroying());
}

TEST_F(LifecycleTest, NeverAwokenComponentsGetNoOnDestroy) {
    auto* o = scene().CreateGameObject("o");
    o->SetActive(false);
    o->AddComponent<Probe>("a");
    scene().Destroy(o);
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    auto* o = scene().CreateGameObject("o");
    zv::Ref<zv::GameObject> ref(o);
    scene().Destroy(o, 0.5f);
    // 0.5 s is 30 frames of 1/60 s: after 29 the clock is at 0.483 s and the object lives, and the
    // 30th takes it.
    Step(29);
    EXPECT_TRUE(ref);
    Step(1);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ObjectDeactivatedInUpdateGetsNoFurtherUpdateThatFrame) {
    auto* first = scene().CreateGameObject("first")->AddComponent<Probe>("f");
    auto* second = scene().CreateGameObject("second")->AddComponent<Probe>("s");
    // The first probe runs before the second in the same pass, so the switch-off comes before the
    // second one's turn: it gets OnDisable at once and no Update.
    first->onUpdate = [&](Probe& self) {
        if (self.updates == 2)
            second->gameObject().SetActive(false);
    };
    Step();
    Take();
    Step();
    EXPECT_EQ(Take(), (Events{"f:Update", "s:OnDisable"}));
}

TEST_F(LifecycleTest, AwakeThatDeactivatesItsObjectSkipsOnEnable) {
    auto* o = scene().CreateGameObject("o");
    // The object is off while the hook is set, because AddComponent on an active one would send
    // Awake before the hook was there.
    o->SetActive(false);
    auto* p = o->AddComponent<Probe>("a");
    p->onAwake = [](Probe& self) { self.gameObject().SetActive(false); };
    o->SetActive(true);
    EXPECT_EQ(Take(), (Events{"a:Awake"}));
    EXPECT_FALSE(o->activeSelf());
}

TEST_F(LifecycleTest, ClearKeepsDontDestroyOnLoadRoots) {
    auto* keep = scene().CreateGameObject("keep");
    keep->dontDestroyOnLoad = true;
    zv::Ref<zv::GameObject> gone(scene().CreateGameObject("gone"));
    scene().Clear();
    Step();
    EXPECT_FALSE(gone);
    EXPECT_EQ(scene().Find("keep"), keep);
}

TEST_F(LifecycleTest, ApplicationPauseReachesEveryActiveEnabledComponent) {
    scene().CreateGameObject("a")->AddComponent<Probe>("a");
    auto* off = scene().CreateGameObject("b");
    off->AddComponent<Probe>("b");
    off->SetActive(false);
    Take();
    engine->SendApplicationPause(true);
    engine->SendApplicationPause(false);
    EXPECT_EQ(Take(), (Events{"a:Pause", "a:Resume"}));
}

TEST_F(LifecycleTest, HierarchyVersionMovesOnTreeAndActivationChanges) {
    auto* a = scene().CreateGameObject("a");
    auto* b = scene().CreateGameObject("b");
    // Run in this order, each on the state the ones before left: the probe is added while a is
    // inactive, and the sibling index is set on b as the lone child of a, so the version moves
    // even where the order stays the same.
    std::vector<std::function<void()>> changes = {
        [&] { b->transform().SetParent(&a->transform()); },
        [&] { a->SetActive(false); },
        [&] { a->AddComponent<Probe>("x"); },
        [&] { a->SetLayer(5); },
        [&] { b->transform().SetSiblingIndex(0); },
        [&] {
            scene().Destroy(b);
            Step();
        },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        uint64_t before = scene().hierarchyVersion();
        changes[i]();
        EXPECT_GT(scene().hierarchyVersion(), before) << "change " << i;
    }
}

}  // namespace

// Changes one component makes during a pass to another one before it in the
// creation order (behind) or after it (ahead), and how often the other one
// runs in that pass and in the next: a change ahead is seen by the same pass,
// one behind by the next, in FixedUpdate as in Update.
struct MidPassCase {
    std::string name;
    bool fixed;  // made from FixedUpdate (else from Update)
    bool ahead;
    enum Setup { RUNNING, DISABLED, INACTIVE } setup;
    std::function<void(Probe&)> change;
    int thisPass;
    int nextPass;
};

class MidPassChangeTest : public LifecycleTest, public ::testing::WithParamInterface<MidPassCase> {};

TEST_P(MidPassChangeTest, TakesEffectWhereTheCreationOrderSays) {
    const MidPassCase& c = GetParam();
    recordFixed = true;
    ASSERT_FLOAT_EQ(zv::Time::fixedDeltaTime, 0.02f);
    // Creation order is the subject here, so these three lines must stay in this order: the driver
    // makes the change, and its target was made before or after it.
    Probe* behind = scene().CreateGameObject("behind")->AddComponent<Probe>("behind");
    Probe* driver = scene().CreateGameObject("driver")->AddComponent<Probe>("driver");
    Probe* ahead = scene().CreateGameObject("ahead")->AddComponent<Probe>("ahead");
    Probe* target = c.ahead ? ahead : behind;
    engine->Frame(0.02);  // everyone started
    if (c.setup == MidPassCase::DISABLED)
        target->SetEnabled(false);
    if (c.setup == MidPassCase::INACTIVE)
        target->gameObject().SetActive(false);
    engine->Frame(0.02);  // and the pass lists settled
    // The change is made once. Without the flag the driver would repeat it in the second frame,
    // where a destroyed target may already be freed.
    bool armed = true;
    auto fire = [&](Probe&) {
        if (std::exchange(armed, false))
            c.change(*target);
    };
    (c.fixed ? driver->onFixedUpdate : driver->onUpdate) = fire;
    // Built before the frames below, which may free the target. For a target ahead and a change in
    // FixedUpdate it reads ahead:FixedUpdate.
    std::string pass = target->tag + (c.fixed ? ":FixedUpdate" : ":Update");
    auto runs = [&] {
        Events got = Take();
        return std::count(got.begin(), got.end(), pass);
    };
    Take();
    // Each 0.02 s frame holds one fixed step and one Update, so a pass of either kind runs once a
    // frame and the counts are 0 or 1.
    engine->Frame(0.02);
    EXPECT_EQ(runs(), c.thisPass);
    engine->Frame(0.02);
    EXPECT_EQ(runs(), c.nextPass);
}

// Builds twelve rows for Update and the same twelve for FixedUpdate. The suffix keeps the names
// apart, as GoogleTest needs unique test names. The two numbers closing a row are the runs
// expected in this pass and in the next.
std::vector<MidPassCase> MidPassCases() {
    auto enable = [](Probe& p) { p.SetEnabled(true); };
    auto disable = [](Probe& p) { p.SetEnabled(false); };
    auto activate = [](Probe& p) { p.gameObject().SetActive(true); };
    auto deactivate = [](Probe& p) { p.gameObject().SetActive(false); };
    // Ends in the state a running target began in, by way of both switches. The target must
    // neither drop out of the pass nor run twice in it, so one run per pass is expected.
    auto flicker = [](Probe& p) {
        p.gameObject().SetActive(false);
        p.gameObject().SetActive(true);
        p.SetEnabled(false);
        p.SetEnabled(true);
    };
    auto destroy = [](Probe& p) { zv::Destroy(&p); };
    auto destroyObject = [](Probe& p) { zv::Destroy(&p.gameObject()); };
    std::vector<MidPassCase> cases;
    for (bool fixed : {false, true}) {
        std::string in = fixed ? "InFixedUpdate" : "InUpdate";
        auto add = [&](std::string name, bool ahead, MidPassCase::Setup setup,
                       std::function<void(Probe&)> change, int thisPass, int nextPass) {
            cases.push_back({name + in, fixed, ahead, setup, std::move(change), thisPass, nextPass});
        };
        // The target is disabled and the driver enables it. Ahead, its turn is still to come, so
        // it runs in both passes (1, 1). Behind, its turn has gone by, so it runs from the next
        // one (0, 1).
        add("EnableAhead", true, MidPassCase::DISABLED, enable, 1, 1);
        add("EnableBehind", false, MidPassCase::DISABLED, enable, 0, 1);
        add("ActivateAhead", true, MidPassCase::INACTIVE, activate, 1, 1);
        add("ActivateBehind", false, MidPassCase::INACTIVE, activate, 0, 1);
        // Switching off mirrors this: a target ahead misses this pass (0, 0), one behind has
        // already run in it (1, 0).
        add("DisableAhead", true, MidPassCase::RUNNING, disable, 0, 0);
        add("DisableBehind", false, MidPassCase::RUNNING, disable, 1, 0);
        add("DeactivateAhead", true, MidPassCase::RUNNING, deactivate, 0, 0);
        add("FlickerAhead", true, MidPassCase::RUNNING, flicker, 1, 1);
        add("FlickerBehind", false, MidPassCase::RUNNING, flicker, 1, 1);
        add("DestroyAhead", true, MidPassCase::RUNNING, destroy, 0, 0);
        // An object asked to go finishes the frame; its component alone stops at once.
        add("DestroyObjectAhead", true, MidPassCase::RUNNING, destroyObject, 1, 0);
        add("DestroyBehind", false, MidPassCase::RUNNING, destroy, 1, 0);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Passes, MidPassChangeTest, ::testing::ValuesIn(MidPassCases()),
                         [](const auto& info) { return info.param.name; });

// Components switched on in another order than they were made still run in
// the order they were made; a component made during a pass waits for the
// next, and one switched off and on again, or made while its object was
// inactive, runs once a pass like the rest.
TEST_F(LifecycleTest, PassesKeepTheCreationOrderWhateverTheOrderOfActivation) {
    std::vector<zv::GameObject*> objects;
    for (const char* tag : {"a", "b", "c", "d"}) {
        zv::GameObject* o = scene().CreateGameObject(tag);
        // Off while the probe is added, so that the loop below decides the order in which they
        // wake.
        o->SetActive(false);
        o->AddComponent<Probe>(tag);
        objects.push_back(o);
    }
    // Wakes d, b, a, c, while they were made as a, b, c, d.
    for (int i : {3, 1, 0, 2})
        objects[i]->SetActive(true);
    objects[1]->GetComponent<Probe>()->SetEnabled(false);
    objects[1]->GetComponent<Probe>()->SetEnabled(true);
    // d is the last of the four, so e is created when its own turn could still follow in this
    // pass; it has to wait all the same.
    Probe* spawner = objects[3]->GetComponent<Probe>();
    spawner->onUpdate = [this](Probe& self) {
        if (self.updates == 1)
            scene().CreateGameObject("e")->AddComponent<Probe>("e");
    };
    Step();
    Events got = Take();
    std::erase_if(got, [](const std::string& e) { return e.find(":Update") == std::string::npos; });
    EXPECT_EQ(got, (Events{"a:Update", "b:Update", "c:Update", "d:Update"}));
    Step();
    got = Take();
    std::erase_if(got, [](const std::string& e) { return e.find(":Update") == std::string::npos; });
    EXPECT_EQ(got, (Events{"a:Update", "b:Update", "c:Update", "d:Update", "e:Update"}));
}

// A component without an Update or FixedUpdate of its own still starts (before
// the first fixed step after it is made), and one of an inactive subtree is
// not called at all.
TEST_F(LifecycleTest, ComponentsWithoutUpdatesStillStartAndInactiveOnesAreNotCalled) {
    struct StartOnly : zv::Component {
        void Start() override { events.push_back("StartOnly:Start"); }
    };
    scene().CreateGameObject("s")->AddComponent<StartOnly>();
    recordFixed = true;
    scene().CreateGameObject("p")->AddComponent<Probe>("p");
    auto* off = scene().CreateGameObject("off");
    off->AddComponent<Probe>("off");
    off->SetActive(false);
    Take();
    for (int i = 0; i < 3; ++i)
        engine->Frame(0.02);
    Events got = Take();
    // The first four entries are the first frame; p adds a FixedUpdate and an Update in each of
    // the two that follow.
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4),
              (Events{"StartOnly:Start", "p:Start", "p:FixedUpdate", "p:Update"}));
    EXPECT_EQ(
        std::count_if(got.begin(), got.end(), [](const std::string& e) { return e.starts_with("off:"); }), 0);
}
