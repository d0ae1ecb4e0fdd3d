// SPDX-License-Identifier: MIT
#include "game/data/SoundManager.h"

#include "engine/resources/Resources.h"
#include "engine/resources/TypeRegistry.h"

namespace game {

const char* const SoundManager::SFX_NAMES[SFX_COUNT] = {
    "AcceptsButton", "DeclineButton", "CompleteSection", "Win", "Lose",
    "UnlockItem",    "HitObstacle",   "SwitchMagnet",    "Gem", "etfx_explosion_nuke",
};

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
    audioSourceSFX->clip = SFXClip[index];
    audioSourceSFX->PlayOneShot(SFXClip[index], 1.0f);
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

void SoundManager::MuteTimer() {
    if (audioSourceTimer)
        audioSourceTimer->Stop();
}

void SoundManager::MuteSound(bool sound) {
    for (auto* source : {&audioSourceSFX, &audioSourceBGM, &audioSourceTimer}) {
        if (*source)
            (*source)->SetMute(!sound);
    }
}

zv::Routine SoundManager::Preload() {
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
    preloaded_ = true;
}

zv::Routine SoundManager::LoadAudio(std::string path,
                                    std::function<void(std::shared_ptr<zv::AudioClip>)> act) {
    auto request = zv::Resources::LoadAsync(path);
    while (!request->IsDone())
        co_await zv::WaitForFixedUpdate{};
    act(std::dynamic_pointer_cast<zv::AudioClip>(request->asset));
    co_await zv::WaitForFixedUpdate{};
}

ZV_REGISTER_TYPE(SoundManager) {
    type.Operation("MuteTimer", &SoundManager::MuteTimer).Operation("MuteSound", &SoundManager::MuteSound);
}

}  // namespace game
