// SPDX-License-Identifier: MIT
// The line between the desktop video source and its decoder. The decoder
// (FfmpegDecoder.cpp, over FFmpeg) is built as a shared module of its own,
// zorvane-video.so, which the source loads the first time a video plays: a
// program that shows no video maps none of FFmpeg's libraries. The module's
// one exported symbol is the factory below; it reaches the program only
// through VideoSink, so it needs none of the program's symbols.
//
// The module is looked for at one place fixed by the build: the program's
// library folder (Paths::LibraryFolder: the installed one next to the
// installed program, else the build tree's). Without it, or without FFmpeg,
// one line says so and every video fails as in a program without a decoder.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "engine/platform/VideoSource.h"

namespace zv {

class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    // Decodes a whole video file held in memory into `sink` (run on the
    // stream's own thread): a plain function of its input.
    virtual void Decode(const std::string& bytes, const VideoLimits& limits, VideoSink& sink) const = 0;
};

// The module's factory: the decoder (made once, never freed), or nullptr if
// the module was built for another interface than `abi`.
using VideoDecoderFactory = VideoDecoder* (*)(int abi);
inline constexpr const char* VIDEO_DECODER_FACTORY = "zv_create_video_decoder";
// Raised with any change to VideoDecoder, VideoSink, VideoFrame or VideoLimits.
inline constexpr int VIDEO_DECODER_ABI = 1;
inline constexpr const char* VIDEO_DECODER_MODULE = "zorvane-video.so";
// What a stream says when there is no decoder.
inline constexpr const char* NO_VIDEO_DECODER = "no video decoder in this program";

// The decoder module at one path, loaded at the first Get from any thread
// and kept for the life of the process.
class VideoDecoderModule {
public:
    explicit VideoDecoderModule(std::string path) : path_(std::move(path)) {}

    // The decoder; nullptr, with one warning line for this module, when the
    // module cannot be loaded.
    const VideoDecoder* Get();
    // Get was tried and found no decoder.
    bool missing() const { return state_.load() == State::MISSING; }
    const std::string& path() const { return path_; }

    // The build's module, in the program's library folder.
    static std::shared_ptr<VideoDecoderModule> Default();

private:
    enum class State { UNTRIED, LOADED, MISSING };

    std::string path_;
    std::once_flag once_;
    std::atomic<State> state_{State::UNTRIED};
    const VideoDecoder* decoder_ = nullptr;
};

}  // namespace zv
