// SPDX-License-Identifier: MIT
// The desktop form of the video source (engine/platform/VideoSource.h): it
// fetches the file on the HTTP thread (Http.h, with the file size as its body
// limit) and decodes it on a thread of the stream's own with the FFmpeg
// decoder module (VideoDecoder.h, FfmpegDecoder.cpp), which the HTTP thread
// loads the first time a video plays. Before a picture is decoded the
// decoder refuses a container other than MP4/QuickTime or Matroska/WebM, a
// codec other than the few listed in FfmpegDecoder.cpp, a picture larger
// than maxSide and a duration longer than maxSeconds; while decoding, a pass
// through the video ends after maxFrames frames or maxSeconds of pictures,
// whatever the file claims. Sound is never decoded: the panel is muted.
// Without the module every video fails ("no video decoder in this program")
// after one line saying why, and once that is known nothing is fetched.
//
// A program that shows videos links this module and installs the form at
// start: VideoSource::Set(std::make_unique<DesktopVideoSource>()).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/VideoSource.h"
#include "engine/video/VideoDecoder.h"

namespace zv {

// Keeps the last file it fetched, so the menu's next visit plays the same
// video again without asking the network.
class DesktopVideoSource : public VideoSource {
public:
    // With the build's decoder module (VideoDecoderModule::Default).
    DesktopVideoSource();
    explicit DesktopVideoSource(std::shared_ptr<VideoDecoderModule> decoder);

    std::shared_ptr<VideoStream> Open(const std::string& url, const VideoLimits& limits) override;
    void Settle() override;

private:
    // Shared with the HTTP jobs, which may finish after the source is gone.
    struct FileCache {
        std::shared_ptr<const std::string> Find(const std::string& url);
        void Keep(const std::string& url, std::shared_ptr<const std::string> bytes);

        std::mutex mutex;
        std::string cachedUrl;
        std::shared_ptr<const std::string> cachedBytes;
    };

    std::shared_ptr<VideoDecoderModule> decoder_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<VideoStream>> streams_;
    std::shared_ptr<FileCache> cache_ = std::make_shared<FileCache>();
};

// Decodes a whole video file held in memory into `stream` (the desktop
// form's producer, run on the stream's thread) with the decoder of `module`
// (the build's by default): a plain function of its input, for tests. No
// decoder fails the stream.
void DecodeVideo(VideoDecoderModule& module, const std::string& bytes, const VideoLimits& limits,
                 VideoStream& stream);
void DecodeVideo(const std::string& bytes, const VideoLimits& limits, VideoStream& stream);

}  // namespace zv
