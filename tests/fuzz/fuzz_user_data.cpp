// SPDX-License-Identifier: MIT
// The player record as stored: read, brought into range, and read back the same.
#include <string>

#include "game/data/UserData.h"
#include "tests/fuzz/FuzzSupport.h"

// Reads arbitrary bytes as a player record, checks that the fields with limits lie inside them,
// then demands that writing and reading the record changes nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (zvfuzz::QuietLog(), true);
    (void)quiet;
    bool damaged = false;
    game::UserData record =
        game::UserData::FromJson(std::string(reinterpret_cast<const char*>(data), size), damaged);
    ZV_FUZZ_CHECK(record.giftCounter >= 0 && record.giftCounter <= game::UserData::MAX_GIFT_COUNTER);
    ZV_FUZZ_CHECK(record.skintheme >= game::UserData::MIN_SKIN_THEME &&
                  record.skintheme <= game::UserData::MAX_SKIN_THEME);
    // A separate flag, since the input may rightly be damaged while the record's own output may
    // not.
    bool again = false;
    game::UserData back = game::UserData::FromJson(record.ToJson(), again);
    ZV_FUZZ_CHECK(!again);
    ZV_FUZZ_CHECK(back == record);
    return 0;
}
