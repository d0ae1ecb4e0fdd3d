// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "tests/support/EngineTest.h"

namespace {

// Counts its own Update calls, so the test can show that three stepped frames give exactly three
// updates, none skipped or doubled.
class Counter : public zv::Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

class SmokeTest : public zvtest::EngineTest {};

TEST_F(SmokeTest, UpdatesRunEveryFrame) {
    auto* o = scene().CreateGameObject("o");
    auto* c = o->AddComponent<Counter>();
    Step(3);
    EXPECT_EQ(c->updates, 3);
}

}  // namespace
