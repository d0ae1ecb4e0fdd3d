// SPDX-License-Identifier: MIT
// The one manager base: published or found, made on first use where the type
// asks for it, cleared when its component goes.
#include <gtest/gtest.h>

#include "engine/core/SingletonComponent.h"
#include "engine/resources/TypeRegistry.h"
#include "tests/support/EngineTest.h"

namespace zvtest {
namespace {

// Covers the life of a manager instance for both creation kinds: a default type, which the first
// Instance() call makes, and a Published type, which has to be added to the scene by hand. The
// cases go from nothing in the scene, through several candidates, to a destroyed instance. They
// look at the scene as well as the pointer, so a lookup that quietly made an extra object would
// show. The last case runs two engines in turn.
struct MadeOnUse : zv::SingletonComponent<MadeOnUse> {};
struct PublishedOnly : zv::SingletonComponent<PublishedOnly, zv::Creation::Published> {};

ZV_REGISTER_TYPE(MadeOnUse) {}
ZV_REGISTER_TYPE(PublishedOnly) {}

class SingletonTest : public EngineTest {};

TEST_F(SingletonTest, MissingOnFirstUseTypeIsMadeOnceOnAHolder) {
    MadeOnUse* made = MadeOnUse::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().name, "(singleton) MadeOnUse");
    EXPECT_TRUE(made->gameObject().dontDestroyOnLoad);
    EXPECT_EQ(MadeOnUse::Instance(), made);
    EXPECT_EQ(scene().FindObjectsOfType<MadeOnUse>().size(), 1u);
}

TEST_F(SingletonTest, MissingPublishedTypeStaysMissing) {
    EXPECT_EQ(PublishedOnly::Instance(), nullptr);
    // Asked twice, because the first miss must not leave anything behind that a second call would
    // find.
    EXPECT_EQ(PublishedOnly::Instance(), nullptr);
    EXPECT_TRUE(scene().FindObjectsOfType<PublishedOnly>().empty()) << "asking makes nothing";
}

TEST_F(SingletonTest, FirstOfSeveralIsTheInstanceForBothKinds) {
    zv::GameObject* a = scene().CreateGameObject("A");
    zv::GameObject* b = scene().CreateGameObject("B");
    PublishedOnly* first = a->AddComponent<PublishedOnly>();
    b->AddComponent<PublishedOnly>();
    MadeOnUse* firstMade = a->AddComponent<MadeOnUse>();
    b->AddComponent<MadeOnUse>();
    Step();
    EXPECT_EQ(PublishedOnly::Instance(), first);
    EXPECT_EQ(MadeOnUse::Instance(), firstMade);
}

TEST_F(SingletonTest, InstanceIsClearedWhenItGoes) {
    PublishedOnly* published = scene().CreateGameObject("Manager")->AddComponent<PublishedOnly>();
    MadeOnUse* made = MadeOnUse::Instance();
    Step();
    ASSERT_EQ(PublishedOnly::Instance(), published);
    // Both holders go before a single Step, and only after that frame is the instance expected to
    // be null.
    scene().Destroy(&published->gameObject());
    scene().Destroy(&made->gameObject());
    Step();
    EXPECT_EQ(PublishedOnly::Instance(), nullptr);
    EXPECT_EQ(MadeOnUse::Instance(), nullptr) << "once one has gone the game is closing: nothing new is made";
    EXPECT_TRUE(scene().FindObjectsOfType<MadeOnUse>().empty());
}

TEST(SingletonRunsTest, AFreshEngineStartsClean) {
    {
        zv::Engine first;
        MadeOnUse* made = MadeOnUse::Instance();
        first.scene().Destroy(&made->gameObject());
        first.Frame();
        ASSERT_EQ(MadeOnUse::Instance(), nullptr);
    }
    // The block has already ended the first engine, so the same call that just returned null makes
    // an instance again: the closing state lasts no longer than its engine.
    zv::Engine second;
    EXPECT_NE(MadeOnUse::Instance(), nullptr);
}

}  // namespace
}  // namespace zvtest
