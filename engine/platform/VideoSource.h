// SPDX-License-Identifier: MIT
// Where the video panel player's pictures come from: a platform service that
// fetches a video by URL and decodes it off the main thread into a short
// queue of RGBA frames, looping. The player (VideoPlayer.h) takes the frames
// that are due on the main thread.
//
// The desktop form is a module of its own (engine/video), which a program
// that shows videos links and installs at start; its FFmpeg decoder is a
// shared module loaded when the first video plays. A program that does not
// (the stage tools, the browser build) keeps the default form, which refuses
// every video, so the panel hides as for a video that failed. The recording
// form keeps the URLs asked for and plays the frames a test gives it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zv {

struct VideoLimits {
    // The file as fetched.
    size_t maxBytes = 16 * 1024 * 1024;
    // The coded picture, either side.
    int maxSide = 1920;
    // The longest video accepted, from the container and counted while decoding.
    double maxSeconds = 120.0;
    // Frames decoded in one pass through the video.
    int maxFrames = 3600;
    // Decoded pictures are scaled down to fit a square of this side.
    int frameMaxSide = 640;
    double connectTimeoutSeconds = 5.0;
    double totalTimeoutSeconds = 30.0;
    bool loop = true;
};

struct VideoFrame {
    // Seconds from the first frame; grows on through the loops.
    double time = 0.0;
    int width = 0;
    int height = 0;
    // Rows from the top, 4 bytes a pixel.
    std::vector<uint8_t> rgba;
};

// What a decoder writes its pictures to (VideoStream, for the decoder
// module loaded at run time: it reaches the stream only through this).
class VideoSink {
public:
    virtual ~VideoSink() = default;
    // Waits while the consumer's queue is full; false once it is closed.
    virtual bool Push(VideoFrame frame) = 0;
    virtual void Fail(std::string error) = 0;
    virtual void End() = 0;
    virtual bool closed() const = 0;
};

// One video being fetched and decoded. Shared by its player (main thread)
// and its producer (the decoder's thread); closing it stops the producer.
class VideoStream final : public VideoSink {
public:
    // Frames decoded ahead of the player.
    static constexpr size_t QUEUE_FRAMES = 6;

    VideoStream() = default;
    // Closes the stream and joins its producer thread.
    ~VideoStream() override;
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    // Main thread. The latest frame due at `clock` (earlier due ones are
    // dropped); nothing when none is due yet.
    std::optional<VideoFrame> TakeDue(double clock);
    // The time of the next frame waiting, if any.
    std::optional<double> NextTime() const;
    bool failed() const;
    // Why it failed (empty while it has not).
    std::string error() const;
    // The video played to its end and does not loop.
    bool ended() const;
    // Stops the producer (joining its thread); the stream stays readable.
    void Close();

    // Producer side, any thread. Waits while the queue is full; false once
    // the stream is closed.
    bool Push(VideoFrame frame) override;
    void Fail(std::string error) override;
    void End() override;
    bool closed() const override;
    // Runs `body` on a thread of its own, unless the stream is closed.
    void StartProducer(std::function<void(VideoStream&)> body);
    // Blocks until the producer has nothing to do before the player takes a
    // frame (queue full, ended, failed or closed, or no producer yet), or
    // `seconds` have passed.
    void WaitSettled(double seconds);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<VideoFrame> frames_;
    std::string error_;
    bool failed_ = false;
    bool ended_ = false;
    bool closed_ = false;
    bool producing_ = false;
    std::thread producer_;
};

class VideoSource {
public:
    virtual ~VideoSource() = default;
    // Starts fetching and decoding `url`; a URL that is not http or https
    // gives a stream that has failed already.
    virtual std::shared_ptr<VideoStream> Open(const std::string& url, const VideoLimits& limits) = 0;
    // Headless frames call this so the same inputs give the same frames:
    // every stream whose file has arrived decodes until its queue is full.
    // Files still being fetched are not waited for.
    virtual void Settle() {}

    static VideoSource& Get();
    // Set(nullptr) puts the default form (NoVideoSource) back.
    static void Set(std::unique_ptr<VideoSource> source);
};

// The default form: every stream fails at once ("no video decoder in this
// program"), which the player logs in one line.
class NoVideoSource : public VideoSource {
public:
    std::shared_ptr<VideoStream> Open(const std::string& url, const VideoLimits& limits) override;
};

class RecordingVideoSource : public VideoSource {
public:
    std::shared_ptr<VideoStream> Open(const std::string& url, const VideoLimits& limits) override;

    std::vector<std::string> opened;
    // The streams handed out, in order; a test pushes frames into them or fails them.
    std::vector<std::shared_ptr<VideoStream>> streams;
};

}  // namespace zv
