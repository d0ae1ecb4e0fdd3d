// SPDX-License-Identifier: MIT
// Pictures: refused from their header, or decoded within the size limit.
// Under the fuzzer's memory limit, a decoder that asks for more than its
// bounds shows as an out-of-memory finding.
#include "engine/render/PngImage.h"
#include "engine/render/Texture.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (zvfuzz::QuietLog(), true);
    (void)quiet;
    auto texture = zv::Texture::Decode("Fuzz", data, size);
    if (!texture)
        return 0;
    ZV_FUZZ_CHECK(texture->width() > 0 && texture->height() > 0);
    ZV_FUZZ_CHECK(texture->width() <= zv::MAX_PNG_SIDE && texture->height() <= zv::MAX_PNG_SIDE);
    ZV_FUZZ_CHECK(texture->pixels().size() == static_cast<size_t>(texture->width()) * texture->height() * 4);
    return 0;
}
