// SPDX-License-Identifier: MIT
// Cross-promotion answers: a body as the endpoint sends it, wrapped as the
// cache keeps it, and the cache text read as it is stored; the first byte
// picks which. A parse that succeeds reads the same again from its own wrap.
#include <string>

#include "game/services/CrossPromotion.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string wrapped = data[0] % 2 == 0 ? game::WrapCrossPromotionBody(text) : text;
    game::B_Apps apps;
    std::string error;
    if (!game::ParseCrossPromotion(wrapped, apps, &error)) {
        ZV_FUZZ_CHECK(apps.apps.empty());
        return 0;
    }
    game::B_Apps again;
    ZV_FUZZ_CHECK(game::ParseCrossPromotion(wrapped, again));
    ZV_FUZZ_CHECK(again.apps.size() == apps.apps.size());
    return 0;
}
