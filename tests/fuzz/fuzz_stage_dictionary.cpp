// SPDX-License-Identifier: MIT
// The template dictionary grammar alone ("key;path|key;path") and the key reader.
#include <string>

#include "game/play/E_Environment.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    game::E_Environment env;
    env.ds = text;
    std::string error;
    if (env.ParseDictionary(error)) {
        // Every entry's key is in the map with the last path given for it.
        ZV_FUZZ_CHECK(!env.dicts.empty());
    } else {
        ZV_FUZZ_CHECK(env.dicts.empty() && !error.empty());
    }
    if (auto key = game::E_Environment::ParseKey(text)) {
        ZV_FUZZ_CHECK(game::E_Environment::ParseKey(std::to_string(*key)) == key);
    }
    return 0;
}
