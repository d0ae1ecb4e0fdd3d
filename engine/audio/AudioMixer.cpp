// SPDX-License-Identifier: MIT
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace zv {

// One mixer for the whole process, built on the first call; C++ makes that initialization safe
// even when two threads arrive together.
AudioMixer& AudioMixer::Get() {
    static AudioMixer mixer;
    return mixer;
}

// The caller must hold mutex_, and may use the pointer only while it does and voices_ is not
// changed: adding or erasing a voice can move the others.
AudioMixer::Voice* AudioMixer::FindLocked(VoiceId id) {
    for (auto& v : voices_) {
        if (v.id == id)
            return &v;
    }
    return nullptr;
}

const AudioMixer::Voice* AudioMixer::FindLocked(VoiceId id) const {
    for (auto& v : voices_) {
        if (v.id == id)
            return &v;
    }
    return nullptr;
}

VoiceId AudioMixer::Start(std::shared_ptr<const AudioClip> clip, float volume, bool loop, bool mute) {
    if (!clip || clip->frames() == 0)
        return 0;
    std::lock_guard lock(mutex_);
    Voice v;
    v.id = nextId_++;
    // 0 means "no voice" to callers, so when the 32-bit counter wraps, id 4294967295 is followed
    // by 1.
    if (nextId_ == 0)
        nextId_ = 1;
    v.clip = std::move(clip);
    v.volume = volume;
    v.loop = loop;
    v.mute = mute;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void AudioMixer::Stop(VoiceId id) {
    // The clip may be the last reference; let it go outside the lock.
    std::shared_ptr<const AudioClip> release;
    // Locals are destroyed in reverse order, so release, declared before the lock, lets go of the
    // clip only after the mutex is free. Swapping the two lines would free it under the lock.
    std::lock_guard lock(mutex_);
    auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    if (it == voices_.end())
        return;
    release = std::move(it->clip);
    voices_.erase(it);
}

// An id whose voice has ended or was never started is ignored, here and in SetLoop and SetMute,
// since a voice may end on the device's thread at any moment.
void AudioMixer::SetVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* v = FindLocked(id))
        v->volume = volume;
}

void AudioMixer::SetLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = FindLocked(id))
        v->loop = loop;
}

void AudioMixer::SetMute(VoiceId id, bool mute) {
    std::lock_guard lock(mutex_);
    if (Voice* v = FindLocked(id))
        v->mute = mute;
}

bool AudioMixer::IsPlaying(VoiceId id) const {
    std::lock_guard lock(mutex_);
    return id != 0 && FindLocked(id) != nullptr;
}

int64_t AudioMixer::Position(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = FindLocked(id);
    return v ? v->frame : -1;
}

void AudioMixer::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

bool AudioMixer::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void AudioMixer::SetApplicationPaused(bool paused) {
    std::lock_guard lock(mutex_);
    applicationPaused_ = paused;
}

bool AudioMixer::applicationPaused() const {
    std::lock_guard lock(mutex_);
    return applicationPaused_;
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    masterVolume_ = std::max(volume, 0.0f);
}

size_t AudioMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void AudioMixer::Reset() {
    // Declared before the lock so the old voices' clips are released after unlocking. nextId_ is
    // not reset, which keeps ids from before the reset from matching the voices started next.
    std::vector<Voice> old;
    std::lock_guard lock(mutex_);
    old.swap(voices_);
    paused_ = false;
    applicationPaused_ = false;
    limiter_.Reset();
    masterVolume_ = 1.0f;
}

void AudioMixer::Advance(int64_t frames) {
    if (frames <= 0)
        return;
    std::vector<std::shared_ptr<const AudioClip>> ended;
    std::lock_guard lock(mutex_);
    if (paused_)
        return;
    for (Voice& v : voices_) {
        const int64_t clipFrames = v.clip->frames();
        // A loop left on its end by an earlier call wraps now that more frames are wanted.
        if (v.frame >= clipFrames && v.loop)
            v.frame = 0;
        int64_t left = clipFrames - v.frame;
        // With a looping clip of 100 frames at 90, advancing 10 leaves it at 100, not 0; advancing
        // 35 uses the 10 left and gives (35 - 10 - 1) % 100 + 1 = 25. A voice that does not loop
        // stops at the clip's end.
        if (frames <= left || !v.loop) {
            v.frame += std::min(frames, std::max<int64_t>(left, 0));
        } else {
            // Mix leaves a loop that ends exactly on its last frame there,
            // and wraps it when the next frame is asked for.
            v.frame = (frames - left - 1) % clipFrames + 1;
        }
        // Moving the clip out marks the voice for the erase below, while ended keeps the reference
        // until the lock is gone.
        if (!v.loop && v.frame >= clipFrames)
            ended.push_back(std::move(v.clip));
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.clip; });
}

void AudioMixer::Mix(float* out, int frames) {
    if (frames <= 0)
        return;
    // Silence is written first, so a paused mixer can return at once and voices can simply add to
    // the buffer. That early return also skips the limiter, which keeps its state for when mixing
    // resumes.
    std::fill(out, out + static_cast<size_t>(frames) * CHANNELS, 0.0f);
    std::vector<std::shared_ptr<const AudioClip>> ended;
    std::lock_guard lock(mutex_);
    if (paused_ || applicationPaused_)
        return;
    for (Voice& v : voices_) {
        const AudioClip& clip = *v.clip;
        const float* samples = clip.samples().data();
        const int64_t clipFrames = clip.frames();
        const bool stereo = clip.channels() == 2;
        // Mute only zeroes the gain. The loop below still moves the voice on, so unmuting joins
        // the clip where it would have been.
        const float gain = v.mute ? 0.0f : v.volume * masterVolume_ * MIX_GAIN;
        int done = 0;
        while (done < frames) {
            // The wrap waits until another frame is needed, so between calls a looping voice may
            // rest at exactly clipFrames.
            if (v.frame >= clipFrames) {
                if (!v.loop)
                    break;
                v.frame = 0;
            }
            // Runs to the end of the clip or of the request: 512 frames of a looping 200-frame
            // clip are mixed as 200, 200 and 112. Start refuses empty clips, so n is at least 1
            // and the loop ends.
            int n = static_cast<int>(std::min<int64_t>(frames - done, clipFrames - v.frame));
            if (gain != 0.0f) {
                float* o = out + static_cast<size_t>(done) * CHANNELS;
                if (stereo) {
                    const float* s = samples + v.frame * 2;
                    for (int i = 0; i < n; ++i) {
                        o[2 * i] += s[2 * i] * gain;
                        o[2 * i + 1] += s[2 * i + 1] * gain;
                    }
                } else {
                    // A mono sample goes to both output channels at the same gain.
                    const float* s = samples + v.frame;
                    for (int i = 0; i < n; ++i) {
                        float x = s[i] * gain;
                        o[2 * i] += x;
                        o[2 * i + 1] += x;
                    }
                }
            }
            v.frame += n;
            done += n;
        }
    }
    for (auto& v : voices_) {
        if (!v.loop && v.frame >= v.clip->frames())
            ended.push_back(std::move(v.clip));
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.clip; });
    // A non-finite sum (a clip or volume gone bad) is silence, never a NaN
    // for the device or the limiter.
    const size_t count = static_cast<size_t>(frames) * CHANNELS;
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(out[i]))
            out[i] = 0.0f;
    }
    // Runs even when no voice is left, so frames still held in the look-ahead delay come out after
    // the last voice ends.
    limiter_.Process(out, frames);
    // The limiter keeps within its ceiling; this only guards the device.
    for (size_t i = 0; i < count; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace zv
