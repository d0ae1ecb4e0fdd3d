// SPDX-License-Identifier: MIT
#include "engine/platform/VideoPlayer.h"

#include "engine/core/Log.h"
#include "engine/platform/Services.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

bool VideoPlayer::Play() {
    if (!IsWebUrl(url)) {
        Log::Error("VideoPlayer: not an http or https URL, not played: ", url.substr(0, 200));
        playing_ = false;
        return false;
    }
    playing_ = true;
    ++plays_;
    if (reported_ != url) {
        reported_ = url;
        Log::Info("VideoPlayer: ", url, " (video is not decoded on the desktop)");
    }
    return true;
}

void VideoPlayer::Stop() {
    playing_ = false;
}

ZV_REGISTER_TYPE(VideoPlayer) {
    type.Field("url", &VideoPlayer::url).Field("isLooping", &VideoPlayer::isLooping);
}

}  // namespace zv
