// SPDX-License-Identifier: MIT
// Plays a video from a URL into a UI panel: the platform's video source
// (VideoSource.h) fetches and decodes it off the main thread, and each frame
// this component takes the picture that is due and puts it in its texture,
// shown by `target`. Until the first picture arrives the target draws
// nothing, so the panel's poster beneath it shows. Muted; loops while
// `isLooping`. A video that cannot be fetched or decoded stops the player
// with one log line and `failed()` set. Only http and https URLs are played.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/platform/VideoSource.h"

namespace zv {

class RawImage;
class Texture;

class VideoPlayer : public Component {
public:
    std::string url;
    bool isLooping = true;
    Ref<RawImage> target;
    VideoLimits limits;

    // Starts playing `url`; false (logged) for a URL that is not http/https.
    bool Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Times Play() has started a video.
    int playCount() const { return plays_; }
    // The last video could not be fetched or decoded (error() says why).
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    // Pictures shown since the last Play().
    int framesShown() const { return framesShown_; }
    // The picture on show (nullptr before the first).
    const std::shared_ptr<Texture>& texture() const { return texture_; }

    void Update() override;
    void OnDisable() override;

private:
    void Fail(const std::string& why);

    bool playing_ = false;
    bool failed_ = false;
    int plays_ = 0;
    int framesShown_ = 0;
    std::string error_;
    std::shared_ptr<VideoStream> stream_;
    std::shared_ptr<Texture> texture_;
    // Seconds of the video played; starts with the first picture.
    double clock_ = 0.0;
    bool started_ = false;
};

}  // namespace zv
