// SPDX-License-Identifier: MIT
// All of the game's audio through three sources of its own: effects as
// overlapping one-shots, the magnet hum as a loop (the game manager starts it
// and reads and stops `audioSourceBGM` directly), and the low-time tick.
// Clips are loaded once, by resource path, by Preload.
#pragma once

#include <functional>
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

private:
    bool preloaded_ = false;
};

}  // namespace game
