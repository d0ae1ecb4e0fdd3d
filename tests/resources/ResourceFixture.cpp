// SPDX-License-Identifier: MIT
#include "tests/resources/ResourceFixture.h"

#include "engine/core/Paths.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TypeRegistry.h"

namespace zvtest {

// Backs the resource tests with a shared event log, a component that records what it finds in
// Awake, and registrations that tie field names in template and data files to C++ members.
std::vector<std::string> templateEvents;

void TplLink::Awake() {
    templateEvents.push_back(gameObject().name + ":Awake");
    // An unset reference leaves bodyMassAtAwake at -1.
    if (body)
        bodyMassAtAwake = body->mass;
    objectsAtAwake = gameObject().scene().objectCount();
}

void ResourceTest::SetUp() {
    EngineTest::SetUp();
    zv::Paths::SetAssetsFolder(ZV_TEST_ASSETS);
    zv::Resources::ClearCache();
    // The log is global, so events of an earlier test would otherwise remain.
    templateEvents.clear();
}

}  // namespace zvtest

using zvtest::TplBody;
using zvtest::TplData;
using zvtest::TplLink;

ZV_REGISTER_TYPE(TplBody) {
    type.Field("mass", &TplBody::mass).Field("label", &TplBody::label);
}

ZV_REGISTER_TYPE(TplLink) {
    type.Field("body", &TplLink::body)
        .Field("target", &TplLink::target)
        .Field("parts", &TplLink::parts)
        .Field("strength", &TplLink::strength);
}

ZV_REGISTER_TYPE(TplData) {
    type.Field("order", &TplData::order).Field("label", &TplData::label);
}
