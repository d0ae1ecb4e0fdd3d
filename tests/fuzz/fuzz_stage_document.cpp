// SPDX-License-Identifier: MIT
// Stage files as the loader reads them: the document and its template dictionary.
#include <cmath>
#include <string>

#include "game/play/E_Environment.h"
#include "tests/fuzz/FuzzSupport.h"

// Parses the input as a stage, then checks both outcomes of each of its two steps: a refusal must
// give a reason, and a success must hold finite, bounded data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto env = game::E_Environment::FromJson(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!env) {
        ZV_FUZZ_CHECK(!error.empty());
        return 0;
    }
    ZV_FUZZ_CHECK(env->objs.size() <= game::E_Environment::MAX_OBJECTS);
    for (const game::E_Object& o : env->objs) {
        for (int i = 0; i < 3; ++i) {
            ZV_FUZZ_CHECK(std::isfinite(o.p[i]) && std::isfinite(o.r[i]) && std::isfinite(o.s[i]));
        }
    }
    // A stage may load and still have a bad dictionary, which must then leave no half-filled map.
    if (env->ParseDictionary(error)) {
        for (const auto& [key, path] : env->dicts)
            ZV_FUZZ_CHECK(env->PathFor(key).has_value());
    } else {
        ZV_FUZZ_CHECK(env->dicts.empty() && !error.empty());
    }
    return 0;
}
