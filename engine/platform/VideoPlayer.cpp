// SPDX-License-Identifier: MIT
#include "engine/platform/VideoPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Services.h"
#include "engine/render/RawImage.h"
#include "engine/render/Texture.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

// Play resets the state, checks the URL and opens a stream; Update then drives it each frame,
// advancing a clock and copying the due picture into a texture kept across plays. Stop, Fail and
// disabling the component all close the stream through Stop, which leaves the target's last
// picture in place.
bool VideoPlayer::Play() {
    Stop();
    failed_ = false;
    error_.clear();
    framesShown_ = 0;
    started_ = false;
    clock_ = 0.0;
    if (target)
        target->texture = nullptr;
    if (!IsWebUrl(url)) {
        Fail("not an http or https URL");
        return false;
    }
    VideoLimits asked = limits;
    asked.loop = isLooping;
    stream_ = VideoSource::Get().Open(url, asked);
    playing_ = true;
    ++plays_;
    return true;
}

void VideoPlayer::Stop() {
    playing_ = false;
    if (stream_) {
        stream_->Close();
        stream_.reset();
    }
}

void VideoPlayer::OnDisable() {
    Stop();
}

void VideoPlayer::Fail(const std::string& why) {
    Log::Warning("VideoPlayer: ", url.substr(0, 200), " is not shown: ", why);
    failed_ = true;
    // Copied before Stop, because `why` may refer to text held by the stream that Stop releases.
    error_ = why;
    Stop();
}

void VideoPlayer::Update() {
    if (!playing_ || !stream_)
        return;
    if (stream_->failed()) {
        Fail(stream_->error());
        return;
    }
    // The clock waits for the first picture and takes its time, so loading does not count as
    // playing: a first picture at 0.5 s starts the clock at 0.5, not at the seconds spent
    // fetching.
    if (!started_) {
        std::optional<double> first = stream_->NextTime();
        if (!first)
            return;
        started_ = true;
        clock_ = *first;
    } else {
        clock_ += Time::unscaledDeltaTime;
    }
    std::optional<VideoFrame> frame = stream_->TakeDue(clock_);
    if (frame) {
        if (!texture_) {
            texture_ = std::make_shared<Texture>();
            texture_->repeat = false;
        }
        texture_->SetPixels(frame->width, frame->height, std::move(frame->rgba));
        ++framesShown_;
        if (target)
            target->texture = texture_;
    } else if (stream_->ended()) {
        playing_ = false;
    }
}

ZV_REGISTER_TYPE(VideoPlayer) {
    type.Field("url", &VideoPlayer::url)
        .Field("isLooping", &VideoPlayer::isLooping)
        .Field("target", &VideoPlayer::target);
}

}  // namespace zv
