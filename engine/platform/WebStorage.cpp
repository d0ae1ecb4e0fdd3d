// SPDX-License-Identifier: MIT
#include "engine/platform/WebStorage.h"

#include <emscripten.h>

namespace zv::WebStorage {

void Sync() {
    // web/pre.js holds the sync (and its one-more-after-this rule).
    EM_ASM({
        if (Module.zvSyncSaves)
            Module.zvSyncSaves();
    });
}

}  // namespace zv::WebStorage
