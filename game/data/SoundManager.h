// SPDX-License-Identifier: MIT
// All of the game's audio through three sources of its own: effects as
// overlapping one-shots, the magnet hum as a loop (the game manager starts it
// and reads and stops `audioSourceBGM` directly), and the low-time tick.
// Clips are loaded once, by resource path, by Preload.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingletonComponent.h"

namespace game {

enum class SFX : int {
    ACCEPT = 0,
    DECLINE = 1,
    COMPLETESECTION = 2,
    WIN = 3,
    LOSE = 4,
    UNLOCKITEM = 5,
    HIT = 6,
    SWITCHMAGNET = 7,
    COIN = 8,
    EXPLODE = 9,
};
enum class BGM : int { MAGNETLOOP = 0 };

class SoundManager : public zv::SingletonComponent<SoundManager, zv::Creation::Published> {
public:
    static constexpr const char* AUDIO_PATH = "Prefabs/Audio/";
    static constexpr int SFX_COUNT = 10;
    static constexpr int BGM_COUNT = 1;
    // Clip names under AUDIO_PATH, by SFX value.
    static const char* const SFX_NAMES[SFX_COUNT];
    static constexpr const char* BGM_NAMES[BGM_COUNT] = {"MagnetLooping"};
    static constexpr const char* TIMER_NAME = "Timer";

    std::vector<std::shared_ptr<zv::AudioClip>> SFXClip;
    std::vector<std::shared_ptr<zv::AudioClip>> BGMClip;
    zv::Ref<zv::AudioSource> audioSourceBGM;
    zv::Ref<zv::AudioSource> audioSourceSFX;
    zv::Ref<zv::AudioSource> audioSourceTimer;
    std::shared_ptr<zv::AudioClip> timerClip;

    void Start() override;

    void PlaySFX(SFX sfx);
    void PlayBGM(BGM bgm);
    void PlayTimer();
    void MuteTimer();
    void MuteSound(bool sound);
    zv::Routine Preload();
    zv::Routine LoadAudio(std::string path, std::function<void(std::shared_ptr<zv::AudioClip>)> act);

    // True once a Preload has filled every table entry it could.
    bool preloaded() const { return preloaded_; }

    // Effects heard many times in a row (taps, coins, hits) play a copy of
    // their clip retuned by a few cents, a different one each time, so a run
    // of them does not sound like one sample repeated. Their offsets in cents:
    static constexpr int PITCH_CENTS[] = {-70, -35, 0, 35, 70};
    static constexpr int PITCH_VARIANTS = static_cast<int>(std::size(PITCH_CENTS));
    // The retuned copies of an effect, empty for the effects that always play as authored.
    const std::vector<std::shared_ptr<zv::AudioClip>>& Variants(SFX sfx) const;
    // The clip a PlaySFX of `sfx` plays next: a variant other than the one
    // played last, or the table's clip.
    std::shared_ptr<zv::AudioClip> NextShot(SFX sfx);

private:
    void BuildVariants();

    bool preloaded_ = false;
    std::vector<std::vector<std::shared_ptr<zv::AudioClip>>> variants_;
    std::vector<int> lastVariant_;
    // Our own generator: the sound's choices never touch the game's random numbers.
    uint32_t pick_ = 0x9e3779b9u;
};

// `clip` played `cents` higher (lower when negative): resampled by linear
// interpolation, so it also gets shorter (longer) by the same ratio.
std::shared_ptr<zv::AudioClip> Retuned(const zv::AudioClip& clip, int cents);

}  // namespace game
