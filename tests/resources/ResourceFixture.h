// SPDX-License-Identifier: MIT
// Engine fixture over the test resource root (tests/resources/data), with the
// small component and data-asset types its templates use.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/resources/Asset.h"
#include "tests/support/EngineTest.h"

namespace zvtest {

// What Awake and OnEnable saw, in call order.
extern std::vector<std::string> templateEvents;

class TplBody : public zv::Component {
public:
    float mass = 1.0f;
    std::string label;
    void Awake() override { templateEvents.push_back(gameObject().name + ":Awake"); }
    void OnEnable() override { templateEvents.push_back(gameObject().name + ":OnEnable"); }
    void Start() override { templateEvents.push_back(gameObject().name + ":Start"); }
};

class TplLink : public zv::Component {
public:
    zv::Ref<TplBody> body;
    zv::Ref<zv::GameObject> target;
    std::vector<zv::Ref<zv::GameObject>> parts;
    float strength = 0.0f;
    // Read in Awake: the rest of the copy must already be there.
    float bodyMassAtAwake = -1.0f;
    size_t objectsAtAwake = 0;
    void Awake() override;
};

class TplData : public zv::Asset {
public:
    int order = 0;
    std::string label;
};

class ResourceTest : public EngineTest {
protected:
    void SetUp() override;
};

}  // namespace zvtest
