// SPDX-License-Identifier: MIT
// Pictures: refused from their header, or decoded within the size limit.
// Under the fuzzer's memory limit, a decoder that asks for more than its
// bounds shows as an out-of-memory finding. libpng refuses a chunk whose CRC
// does not match, which nearly every mutation breaks; an input whose CRCs do
// not match is also tried with them made right, so mutations reach the
// chunks' data.
#include <array>
#include <vector>

#include "engine/render/PngImage.h"
#include "engine/render/Texture.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

uint32_t Crc32(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The bytes with each whole chunk's CRC recomputed; false when none changed.
bool WithCrcsRepaired(std::vector<uint8_t>& bytes) {
    bool changed = false;
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint8_t* p = bytes.data() + at;
        size_t length = (size_t{p[0]} << 24) | (size_t{p[1]} << 16) | (size_t{p[2]} << 8) | p[3];
        if (length > bytes.size() - at - 12)
            break;
        uint32_t crc = Crc32(p + 4, length + 4);
        uint8_t* stored = bytes.data() + at + 8 + length;
        const uint8_t want[4] = {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                                 static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
        for (int i = 0; i < 4; ++i) {
            changed |= stored[i] != want[i];
            stored[i] = want[i];
        }
        at += 12 + length;
    }
    return changed;
}

void Check(const uint8_t* data, size_t size) {
    auto texture = zv::Texture::Decode("Fuzz", data, size);
    if (!texture)
        return;
    ZV_FUZZ_CHECK(texture->width() > 0 && texture->height() > 0);
    ZV_FUZZ_CHECK(texture->width() <= zv::MAX_PNG_SIDE && texture->height() <= zv::MAX_PNG_SIDE);
    ZV_FUZZ_CHECK(texture->pixels().size() == static_cast<size_t>(texture->width()) * texture->height() * 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (zvfuzz::QuietLog(), true);
    (void)quiet;
    Check(data, size);
    std::vector<uint8_t> repaired(data, data + size);
    if (WithCrcsRepaired(repaired))
        Check(repaired.data(), repaired.size());
    return 0;
}
