#include "engine/audio/AudioClip.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace zv {

namespace {
constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_FLOAT = 3;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
constexpr uint32_t MAX_SOURCE_RATE = 384000;

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::vector<float> Resample(const std::vector<float>& in, int channels, int fromRate) {
    if (fromRate == AudioMixer::SAMPLE_RATE)
        return in;
    int64_t inFrames = static_cast<int64_t>(in.size()) / channels;
    if (inFrames == 0)
        return {};
    double step = static_cast<double>(fromRate) / AudioMixer::SAMPLE_RATE;
    auto outFrames = static_cast<int64_t>(std::ceil(static_cast<double>(inFrames) / step));
    std::vector<float> out(static_cast<size_t>(outFrames * channels));
    for (int64_t i = 0; i < outFrames; ++i) {
        double pos = static_cast<double>(i) * step;
        auto i0 = static_cast<int64_t>(pos);
        int64_t i1 = std::min(i0 + 1, inFrames - 1);
        i0 = std::min(i0, inFrames - 1);
        auto frac = static_cast<float>(pos - static_cast<double>(i0));
        for (int c = 0; c < channels; ++c) {
            float a = in[static_cast<size_t>(i0 * channels + c)];
            float b = in[static_cast<size_t>(i1 * channels + c)];
            out[static_cast<size_t>(i * channels + c)] = a + (b - a) * frac;
        }
    }
    return out;
}
}  // namespace

float AudioClip::length() const {
    return static_cast<float>(frames()) / AudioMixer::SAMPLE_RATE;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> samples, int channels, int sourceRate) {
    if ((channels != 1 && channels != 2) || sourceRate <= 0)
        return nullptr;
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
    for (float& s : samples) {
        if (!std::isfinite(s))
            s = 0.0f;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->samples_ = Resample(samples, channels, sourceRate);
    clip->channels_ = channels;
    clip->sourceRate_ = sourceRate;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::vector<uint8_t>& bytes, const std::string& name) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        Log::Error("AudioClip ", name, ": ", why);
        return nullptr;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return fail("not a RIFF/WAVE file");
    }
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        uint32_t size = U32(chunk + 4);
        size_t available = bytes.size() - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || available < 16)
                return fail("fmt chunk too short");
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = U32(chunk + 12);
            bits = U16(chunk + 22);
            if (format == FORMAT_EXTENSIBLE) {
                if (size < 40 || available < 40)
                    return fail("extensible fmt chunk too short");
                format = U16(chunk + 32);
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = size;
            if (dataSize > available) {
                Log::Warning("AudioClip ", name, ": data chunk cut short (", available, " of ", size,
                             " bytes)");
                dataSize = available;
            }
            break;
        }
        if (size > available)
            break;
        at += 8 + size + (size & 1u);
    }
    if (format == 0)
        return fail("no fmt chunk");
    if (!data)
        return fail("no data chunk");
    if (channels != 1 && channels != 2)
        return fail("has " + std::to_string(channels) + " channels (1 or 2 play)");
    if (rate == 0 || rate > MAX_SOURCE_RATE)
        return fail("sample rate " + std::to_string(rate) + " is out of range");
    bool pcm16 = format == FORMAT_PCM && bits == 16;
    bool float32 = format == FORMAT_FLOAT && bits == 32;
    if (!pcm16 && !float32) {
        return fail("sample format " + std::to_string(format) + "/" + std::to_string(bits) +
                    " bits is not 16-bit PCM or 32-bit float");
    }
    size_t bytesPerSample = bits / 8;
    size_t count = dataSize / bytesPerSample;
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * bytesPerSample;
        if (pcm16) {
            samples[i] = static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
        } else {
            uint32_t raw = U32(p);
            float f;
            std::memcpy(&f, &raw, sizeof f);
            samples[i] = f;
        }
    }
    return FromSamples(std::move(samples), channels, static_cast<int>(rate));
}

std::shared_ptr<AudioClip> AudioClip::LoadWavFile(const std::string& file, const std::string& name) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("AudioClip ", name, ": cannot read ", file);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromWav(bytes, name);
}

namespace {
[[maybe_unused]] const bool wavLoaderRegistered = [] {
    Resources::RegisterLoader(".wav", [](const std::string& file, const std::string& resourcePath) {
        return std::static_pointer_cast<Asset>(AudioClip::LoadWavFile(file, resourcePath));
    });
    return true;
}();
}  // namespace

}  // namespace zv
