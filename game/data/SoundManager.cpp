// SPDX-License-Identifier: MIT
#include "game/data/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TypeRegistry.h"

namespace game {

// Loads the game's clips and plays them through three sources. Start adds the sources and launches
// Preload, which fills the clip tables one entry at a time and only then builds the retuned copies
// NextShot picks from. Until its clip has arrived, a play method returns without a sound. This
// table is indexed by SFX value, so its order must follow the enum.
const char* const SoundManager::SFX_NAMES[SFX_COUNT] = {
    "AcceptsButton", "DeclineButton", "CompleteSection", "Win", "Lose",
    "UnlockItem",    "HitObstacle",   "SwitchMagnet",    "Gem", "etfx_explosion_nuke",
};

namespace {
// The effects a player hears over and over.
bool Varies(SFX sfx) {
    // An effect not listed here gets no variants, and NextShot falls back to its table clip.
    switch (sfx) {
        case SFX::ACCEPT:
        case SFX::DECLINE:
        case SFX::COMPLETESECTION:
        case SFX::HIT:
        case SFX::SWITCHMAGNET:
        case SFX::COIN:
            return true;
        default:
            return false;
    }
}
}  // namespace

std::shared_ptr<zv::AudioClip> Retuned(const zv::AudioClip& clip, int cents) {
    // 1200 cents are an octave, a ratio of 2; 70 cents give about 1.041.
    const double ratio = std::pow(2.0, cents / 1200.0);
    const int channels = clip.channels();
    const int64_t frames = clip.frames();
    const auto& in = clip.samples();
    // Chosen so that the last read position stays within the clip. Five frames at 1200 cents:
    // floor(4 / 2) + 1 = 3 output frames, read at 0, 2 and 4.
    const auto outFrames = static_cast<int64_t>(std::floor(static_cast<double>(frames - 1) / ratio)) + 1;
    std::vector<float> out(static_cast<size_t>(std::max<int64_t>(outFrames, 0) * channels));
    for (int64_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * ratio;
        const auto left = static_cast<int64_t>(at);
        // The last frame has no right neighbour and is mixed with itself.
        const int64_t right = std::min(left + 1, frames - 1);
        const auto mixRight = static_cast<float>(at - static_cast<double>(left));
        for (int c = 0; c < channels; ++c) {
            const float a = in[static_cast<size_t>(left * channels + c)];
            const float b = in[static_cast<size_t>(right * channels + c)];
            out[static_cast<size_t>(i * channels + c)] = a + (b - a) * mixRight;
        }
    }
    return zv::AudioClip::FromSamples(std::move(out), channels, zv::AudioMixer::SAMPLE_RATE);
}

void SoundManager::Start() {
    audioSourceSFX = gameObject().AddComponent<zv::AudioSource>();
    audioSourceBGM = gameObject().AddComponent<zv::AudioSource>();
    audioSourceTimer = gameObject().AddComponent<zv::AudioSource>();
    StartRoutine(Preload());
}

void SoundManager::PlaySFX(SFX sfx) {
    size_t index = static_cast<size_t>(sfx);
    if (!Instance() || !audioSourceSFX || index >= SFXClip.size() || !SFXClip[index])
        return;
    // The source's clip is the authored effect; what sounds is the one-shot, which may be a
    // retuned copy.
    audioSourceSFX->clip = SFXClip[index];
    audioSourceSFX->PlayOneShot(NextShot(sfx), 1.0f);
}

const std::vector<std::shared_ptr<zv::AudioClip>>& SoundManager::Variants(SFX sfx) const {
    // The method returns a reference, so the empty answer needs an object that outlives the call.
    static const std::vector<std::shared_ptr<zv::AudioClip>> none;
    auto index = static_cast<size_t>(sfx);
    return index < variants_.size() ? variants_[index] : none;
}

std::shared_ptr<zv::AudioClip> SoundManager::NextShot(SFX sfx) {
    auto index = static_cast<size_t>(sfx);
    const auto& options = Variants(sfx);
    if (options.empty())
        return index < SFXClip.size() ? SFXClip[index] : nullptr;
    // One xorshift step. From a non-zero seed the state never becomes zero, where it would stay
    // for good.
    pick_ ^= pick_ << 13;
    pick_ ^= pick_ >> 17;
    pick_ ^= pick_ << 5;
    // One of the others: never the same copy twice running.
    const int count = static_cast<int>(options.size());
    // Draws among the other copies, then steps over the last one. With five copies and 2 played
    // last, draws 0 and 1 stand, while 2 and 3 become 3 and 4. This needs at least two copies;
    // PITCH_CENTS supplies five.
    int chosen = static_cast<int>(pick_ % static_cast<uint32_t>(count - 1));
    if (chosen >= lastVariant_[index])
        ++chosen;
    lastVariant_[index] = chosen;
    return options[static_cast<size_t>(chosen)];
}

void SoundManager::BuildVariants() {
    variants_.assign(SFX_COUNT, {});
    // Index 0 counts as just played, so the first shot of a varied effect is not the -70 cent
    // copy.
    lastVariant_.assign(SFX_COUNT, 0);
    for (int i = 0; i < SFX_COUNT; ++i) {
        const auto& clip = SFXClip[static_cast<size_t>(i)];
        // Interpolation needs two frames; a missing or shorter clip gets no variants.
        if (!clip || clip->frames() < 2 || !Varies(static_cast<SFX>(i)))
            continue;
        for (int cents : PITCH_CENTS)
            variants_[static_cast<size_t>(i)].push_back(cents == 0 ? clip : Retuned(*clip, cents));
    }
}

void SoundManager::PlayBGM(BGM bgm) {
    size_t index = static_cast<size_t>(bgm);
    if (!Instance() || !audioSourceBGM || index >= BGMClip.size() || !BGMClip[index])
        return;
    audioSourceBGM->SetLoop(true);
    audioSourceBGM->clip = BGMClip[index];
    audioSourceBGM->Play();
}

void SoundManager::PlayTimer() {
    if (!Instance() || !audioSourceTimer || !timerClip)
        return;
    audioSourceTimer->SetLoop(true);
    audioSourceTimer->clip = timerClip;
    audioSourceTimer->Play();
}

// Stops the source instead of muting it, so PlayTimer is needed to bring the tick back; the flag
// set by MuteSound is left alone.
void SoundManager::MuteTimer() {
    if (audioSourceTimer)
        audioSourceTimer->Stop();
}

// `sound` is true for audible, hence the negation. Sources that Start has not added yet are
// skipped, so a call before Start changes nothing.
void SoundManager::MuteSound(bool sound) {
    for (auto* source : {&audioSourceSFX, &audioSourceBGM, &audioSourceTimer}) {
        if (*source)
            (*source)->SetMute(!sound);
    }
}

zv::Routine SoundManager::Preload() {
    // Sized with nulls before the first wait: a play call during loading finds an empty entry and
    // returns, and the callbacks below can assign by index.
    SFXClip.assign(SFX_COUNT, nullptr);
    BGMClip.assign(BGM_COUNT, nullptr);
    co_await zv::WaitForFixedUpdate{};
    for (int i = 0; i < SFX_COUNT; ++i) {
        // A named child routine: a temporary operand of co_await is destroyed twice by this compiler.
        zv::Routine load = LoadAudio(
            std::string(AUDIO_PATH) + SFX_NAMES[i],
            [this, i](std::shared_ptr<zv::AudioClip> clip) { SFXClip[static_cast<size_t>(i)] = clip; });
        co_await load;
    }
    zv::Routine hum = LoadAudio(std::string(AUDIO_PATH) + BGM_NAMES[0],
                                [this](std::shared_ptr<zv::AudioClip> clip) { BGMClip[0] = clip; });
    co_await hum;
    zv::Routine tick = LoadAudio(std::string(AUDIO_PATH) + TIMER_NAME,
                                 [this](std::shared_ptr<zv::AudioClip> clip) { timerClip = clip; });
    co_await tick;
    // Comes after the effect loads, because it copies from SFXClip; an effect still missing here
    // would get no variants.
    BuildVariants();
    preloaded_ = true;
}

zv::Routine SoundManager::LoadAudio(std::string path,
                                    std::function<void(std::shared_ptr<zv::AudioClip>)> act) {
    auto request = zv::Resources::LoadAsync(path);
    while (!request->IsDone())
        co_await zv::WaitForFixedUpdate{};
    // A failed load or an asset of another type gives null. `act` is called all the same, and that
    // entry stays silent.
    act(std::dynamic_pointer_cast<zv::AudioClip>(request->asset));
    co_await zv::WaitForFixedUpdate{};
}

ZV_REGISTER_TYPE(SoundManager) {
    type.Operation("MuteTimer", &SoundManager::MuteTimer).Operation("MuteSound", &SoundManager::MuteSound);
}

}  // namespace game
