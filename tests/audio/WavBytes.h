// SPDX-License-Identifier: MIT
// Builds WAV files in memory for the clip and device tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zvtest {

// Packs numbers lowest byte first, as RIFF files store them, whatever the machine's own order.
// Pcm16 and Float32 turn samples into a payload, and Wav writes the chunks around it. Wav checks
// none of its arguments, so tests can also build files a reader must refuse.
inline void PutU16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutTag(std::vector<uint8_t>& b, const char* tag) {
    // Copies exactly four characters, without the terminator; a shorter tag would be read past its
    // end.
    b.insert(b.end(), tag, tag + 4);
}

// format 1 = PCM, 3 = float. `payload` is the raw data chunk.
inline std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                                const std::vector<uint8_t>& payload, uint32_t claimedDataSize = 0) {
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    PutU32(b, static_cast<uint32_t>(36 + payload.size()));
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    PutU32(b, 16);
    PutU16(b, format);
    PutU16(b, channels);
    PutU32(b, rate);
    PutU32(b, rate * channels * bits / 8);
    PutU16(b, static_cast<uint16_t>(channels * bits / 8));
    PutU16(b, bits);
    // An unrelated chunk before the data, as many tools write.
    PutTag(b, "LIST");
    // An odd size: the fourth byte below is padding, which the size leaves out and a reader must
    // still skip.
    PutU32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});
    PutTag(b, "data");
    // Zero means the true size; another value makes the header disagree with the payload.
    PutU32(b, claimedDataSize ? claimedDataSize : static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples)
        PutU16(out, static_cast<uint16_t>(s));
    return out;
}

inline std::vector<uint8_t> Float32(const std::vector<float>& samples) {
    std::vector<uint8_t> out;
    for (float f : samples) {
        uint32_t raw;
        // Copies the float's bits unchanged; a numeric cast would round the value.
        std::memcpy(&raw, &f, 4);
        PutU32(out, raw);
    }
    return out;
}

}  // namespace zvtest
