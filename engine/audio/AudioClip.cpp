// SPDX-License-Identifier: MIT
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <SDL.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace zv {

namespace {
// Rates a sound file may have; anything else is a corrupt or hostile header
// (a 1 Hz file would grow 48000 times on the way to the mixer's rate).
constexpr int MIN_SOURCE_RATE = 8000;
constexpr int MAX_SOURCE_RATE = 192000;

// Builds the number byte by byte, least significant first as RIFF stores it, so neither the host's
// byte order nor the alignment of p matters.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// SDL allocates what a chunk header claims before it reads: a chunk may not
// claim more than the file holds. A data chunk cut short (a download or copy
// that stopped) keeps what is there: its size is set to that.
bool CheckChunks(std::vector<uint8_t>& bytes, bool& cutShort, std::string& why) {
    cutShort = false;
    // The first chunk follows the 12-byte file header: "RIFF", a size and "WAVE".
    size_t at = 12;
    // Each chunk starts with a 4-byte name and a 4-byte size. This condition also keeps the
    // subtraction for available from wrapping, and a tail under 8 bytes is ignored.
    while (at + 8 <= bytes.size()) {
        uint8_t* header = bytes.data() + at;
        uint32_t size = U32(header + 4);
        size_t available = bytes.size() - at - 8;
        if (size > available) {
            if (std::memcmp(header, "data", 4) != 0) {
                why = "chunk \"" + std::string(reinterpret_cast<const char*>(header), 4) + "\" claims " +
                      std::to_string(size) + " bytes, the file has " + std::to_string(available);
                return false;
            }
            cutShort = true;
            auto kept = static_cast<uint32_t>(available);
            // Writes the size back in the file's byte order: a data chunk claiming 1000 bytes with
            // 600 left now says 600. It reaches the end of the file, so no chunk can follow it.
            for (int i = 0; i < 4; ++i)
                header[4 + i] = static_cast<uint8_t>(kept >> (8 * i));
            return true;
        }
        // Chunks are padded to an even length, so one of 5 bytes takes 8 + 5 + 1 = 14. The sum
        // fits 32 bits because FromWav refuses files over INT32_MAX bytes first.
        at += 8 + size + (size & 1u);
    }
    return true;
}

// Converts interleaved samples of the file's format and rate into floats at the mixer's rate.
bool Convert(const SDL_AudioSpec& wav, const uint8_t* data, uint32_t size, std::vector<float>& out) {
    SDL_AudioCVT cvt;
    // Only format and rate change; the channel count is the same on both sides. The result is
    // negative on failure, 0 when the data needs no conversion and 1 when it does.
    int built = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, wav.channels,
                                  AudioMixer::SAMPLE_RATE);
    if (built < 0)
        return false;
    const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(wav.format) / 8) * wav.channels;
    // Drops a partial last frame: 4003 bytes of 16-bit stereo, at 4 bytes a frame, become 4000.
    size = static_cast<uint32_t>(size - size % frameBytes);
    // SDL converts in place, so the buffer must have room for the largest intermediate size, len
    // times len_mult, and not just for the input.
    std::vector<uint8_t> work(static_cast<size_t>(size) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), data, size);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(size);
    if (built > 0 && SDL_ConvertAudio(&cvt) != 0)
        return false;
    // When nothing had to be converted SDL_ConvertAudio was not run, so len_cvt holds no result
    // and the input size counts.
    const size_t bytes = built > 0 ? static_cast<size_t>(cvt.len_cvt) : size;
    out.resize(bytes / sizeof(float));
    if (!out.empty())
        std::memcpy(out.data(), work.data(), out.size() * sizeof(float));
    return !out.empty();
}
}  // namespace

// Counts frames, not floats: 96000 stereo floats are 48000 frames, which last 1 second.
float AudioClip::length() const {
    return static_cast<float>(frames()) / AudioMixer::SAMPLE_RATE;
}

// Does not resample: the samples must already be at the mixer's rate, and sourceRate is only
// recorded. A partial last frame is dropped and non-finite samples become silence.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> samples, int channels, int sourceRate) {
    if ((channels != 1 && channels != 2) || sourceRate <= 0)
        return nullptr;
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
    for (float& s : samples) {
        if (!std::isfinite(s))
            s = 0.0f;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->samples_ = std::move(samples);
    clip->channels_ = channels;
    clip->sourceRate_ = sourceRate;
    return clip;
}

// The checks run from cheap to costly: header and chunk sizes before SDL allocates anything, then
// channels, rate and length before Convert, whose buffer may be many times the size of the decoded
// data.
std::shared_ptr<AudioClip> AudioClip::FromWav(const std::vector<uint8_t>& bytes, const std::string& name) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        Log::Error("AudioClip ", name, ": ", why);
        return nullptr;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return fail("not a RIFF/WAVE file");
    }
    // SDL_RWFromConstMem takes its size as an int.
    if (bytes.size() > static_cast<size_t>(INT32_MAX))
        return fail("file too large");
    // A copy, because CheckChunks may rewrite the data chunk's size and the caller's bytes are
    // const. It must outlive rw, which reads from it without owning it.
    std::vector<uint8_t> file = bytes;
    bool cutShort = false;
    std::string why;
    if (!CheckChunks(file, cutShort, why))
        return fail(why);
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    SDL_AudioSpec wav{};
    Uint8* data = nullptr;
    Uint32 size = 0;
    // The 1 makes SDL close rw whether or not the load succeeds, so it is not closed here.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &wav, &data, &size))
        return fail(std::string("cannot read the WAV (") + SDL_GetError() + ")");
    // Returns SDL's buffer through SDL_FreeWAV on every path below, failures included.
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(data, [](Uint8* p) { SDL_FreeWAV(p); });
    if (wav.channels != 1 && wav.channels != 2)
        return fail("has " + std::to_string(wav.channels) + " channels (1 or 2 play)");
    if (wav.freq < MIN_SOURCE_RATE || wav.freq > MAX_SOURCE_RATE) {
        return fail("sample rate " + std::to_string(wav.freq) + " Hz is out of range (" +
                    std::to_string(MIN_SOURCE_RATE) + " to " + std::to_string(MAX_SOURCE_RATE) + ")");
    }
    const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(wav.format) / 8) * wav.channels;
    if (size < frameBytes)
        return fail("has no samples");
    // Whole frames over the file's own rate: 4,800,000 bytes of 16-bit mono at 8000 Hz are
    // 2,400,000 frames, or 300 s, which is still accepted.
    const double seconds = static_cast<double>(size / frameBytes) / wav.freq;
    if (seconds > MAX_SECONDS) {
        return fail("is " + std::to_string(static_cast<long long>(seconds)) + " s long (at most " +
                    std::to_string(static_cast<int>(MAX_SECONDS)) + " s)");
    }
    if (cutShort)
        Log::Warning("AudioClip ", name, ": data chunk cut short (", size, " bytes kept)");
    if (wav.format == AUDIO_F32SYS) {
        // Out-of-range float samples would turn into infinities in the resampler.
        for (Uint32 at = 0; at + 4 <= size; at += 4) {
            float f;
            // Copied through a float variable because data is a byte buffer; the cleaned value
            // goes back in place for Convert to read.
            std::memcpy(&f, data + at, 4);
            f = std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
            std::memcpy(data + at, &f, 4);
        }
    }
    std::vector<float> samples;
    if (!Convert(wav, data, size, samples))
        return fail(std::string("cannot convert to the mixer's rate (") + SDL_GetError() + ")");
    // The samples are at the mixer's rate by now; wav.freq is passed on only so that sourceRate()
    // can report it.
    return FromSamples(std::move(samples), wav.channels, wav.freq);
}

std::shared_ptr<AudioClip> AudioClip::LoadWavFile(const std::string& file, const std::string& name) {
    std::vector<unsigned char> bytes;
    std::string error;
    if (ReadWholeFile(file, MAX_ASSET_FILE_BYTES, bytes, error) != FileReadResult::READ) {
        // An empty error text is reported as a file that does not exist.
        Log::Error("AudioClip ", name, ": ", file, " ", error.empty() ? "does not exist" : error);
        return nullptr;
    }
    return FromWav(bytes, name);
}

namespace {
// Initializing this constant runs the lambda during static initialization, which registers the
// loader without an explicit call. Nothing reads the value, and the resource path becomes the
// clip's name in log lines.
[[maybe_unused]] const bool wavLoaderRegistered = [] {
    Resources::RegisterLoader(".wav", [](const std::string& file, const std::string& resourcePath) {
        return std::static_pointer_cast<Asset>(AudioClip::LoadWavFile(file, resourcePath));
    });
    return true;
}();
}  // namespace

}  // namespace zv
