// SPDX-License-Identifier: MIT
// Plays clips on its object: one main voice (Play, Stop, loop) and any
// number of overlapping one-shots. mute, volume and loop may be set at any
// time; they reach the mixer by the end of the frame (or at once through
// the setters). isPlaying() stays true while muted or globally paused; it
// turns false when a non-looping clip has played out, on Stop, or when the
// source is disabled or destroyed.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace zv {

class AudioSource : public Component {
public:
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool mute = false;
    float volume = 1.0f;
    bool playOnAwake = false;

    // Starts `clip` from its beginning, replacing the main voice.
    void Play();
    // Adds a one-shot of `shot` at volume * volumeScale; never loops.
    void PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale = 1.0f);
    // Stops the main voice and every one-shot.
    void Stop();
    // The main voice or a one-shot is playing.
    bool isPlaying();
    // Frames of the main voice played so far; -1 when it is not playing.
    int64_t timeSamples();

    void SetMute(bool value);
    void SetVolume(float value);
    void SetLoop(bool value);

    // Sends the fields to the mixer and forgets ended one-shots.
    void SyncToMixer();

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    VoiceId main_ = 0;
    std::vector<std::pair<VoiceId, float>> oneShots_;
    bool sentMute_ = false;
    float sentVolume_ = 1.0f;
    bool sentLoop_ = false;
};

}  // namespace zv
