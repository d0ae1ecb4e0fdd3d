// SPDX-License-Identifier: MIT
// Plays a video from a URL into a UI panel. The desktop build has no video
// decoder: the player keeps its URL and playing state (what the panel shows
// reads them) and says once per URL in the log that the video itself is not
// drawn. Only http and https URLs are played.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace zv {

class VideoPlayer : public Component {
public:
    std::string url;
    bool isLooping = true;

    // Starts playing `url`; false (logged) for a URL that is not http/https.
    bool Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Times Play() has started a video.
    int playCount() const { return plays_; }

private:
    bool playing_ = false;
    int plays_ = 0;
    std::string reported_;
};

}  // namespace zv
