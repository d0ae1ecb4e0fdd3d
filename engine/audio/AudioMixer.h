// SPDX-License-Identifier: MIT
// Our mixer: the state of every playing voice (clip, position, volume, loop,
// mute) and the sum of them as stereo float frames. The main thread starts,
// stops and changes voices; an audio device (the SDL callback thread, or the
// null device on the main thread) pulls mixed frames with Mix(). Every call
// is thread-safe.
//
// The sum has headroom: every voice is mixed at MIX_GAIN, so one clip
// peaking at 0.6 leaves at 0.3 and a few may overlap untouched. What still
// goes past the ceiling is brought down by a look-ahead peak limiter
// (PeakLimiter) rather than cut flat, at the cost of PeakLimiter::DELAY_FRAMES
// frames (under 1 ms) of latency.
//
// A muted voice keeps advancing silently; while the mixer is paused (by the
// game or by the application) no voice advances and the output is silence. A non-looping voice ends (and
// stops reporting IsPlaying) once its last frame has been mixed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/PeakLimiter.h"

namespace zv {

class AudioClip;

using VoiceId = uint32_t;

class AudioMixer {
public:
    static constexpr int SAMPLE_RATE = 48000;
    static constexpr int CHANNELS = 2;
    // The mix bus's gain: -6 dB of headroom for overlapping sounds.
    static constexpr float MIX_GAIN = 0.5f;
    // Frames between a voice's sample being mixed and it leaving Mix().
    static constexpr int LATENCY_FRAMES = PeakLimiter::DELAY_FRAMES;

    static AudioMixer& Get();

    // Returns 0 (and starts nothing) without a clip or with an empty one.
    VoiceId Start(std::shared_ptr<const AudioClip> clip, float volume, bool loop, bool mute);
    void Stop(VoiceId id);
    void SetVolume(VoiceId id, float volume);
    void SetLoop(VoiceId id, bool loop);
    void SetMute(VoiceId id, bool mute);
    bool IsPlaying(VoiceId id) const;
    // Frames of the clip played so far (wrapping with each loop); -1 if not playing.
    int64_t Position(VoiceId id) const;

    // The game's own pause (AudioListener: adverts silence the game).
    void SetPaused(bool paused);
    bool paused() const;
    // The application's pause, with the window's focus: kept apart from the
    // game's, so regaining focus never ends an advert's silence.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const;
    void SetMasterVolume(float volume);

    // Adds nothing: writes `frames` stereo frames (2 floats each) of the sum
    // of every voice at MIX_GAIN through the limiter (finite, within
    // -PeakLimiter::CEILING..CEILING), and advances the voices.
    void Mix(float* out, int frames);
    // Advances every voice by `frames` as Mix would (loops wrap, a voice
    // that plays out ends) without computing a sample: for a device nobody
    // hears.
    void Advance(int64_t frames);

    size_t voiceCount() const;
    // Stops every voice and clears both pauses (a new run starts clean).
    void Reset();

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        int64_t frame = 0;
        float volume = 1.0f;
        bool loop = false;
        bool mute = false;
    };
    Voice* FindLocked(VoiceId id);
    const Voice* FindLocked(VoiceId id) const;

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
    bool paused_ = false;
    bool applicationPaused_ = false;
    float masterVolume_ = 1.0f;
    PeakLimiter limiter_{SAMPLE_RATE};
};

}  // namespace zv
