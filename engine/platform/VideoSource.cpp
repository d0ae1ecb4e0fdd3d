// SPDX-License-Identifier: MIT
#include "engine/platform/VideoSource.h"

#include <chrono>
#include <mutex>

#include "engine/platform/Http.h"
#include "engine/platform/ServiceSlot.h"

namespace zv {

// ---- the stream --------------------------------------------------------

VideoStream::~VideoStream() {
    Close();
}

std::optional<VideoFrame> VideoStream::TakeDue(double clock) {
    std::lock_guard lock(mutex_);
    std::optional<VideoFrame> due;
    // Passes over every due frame but the last: with frames at 0.00, 0.04 and 0.08 and a clock of
    // 0.05, the one at 0.04 is returned and 0.08 stays queued.
    while (!frames_.empty() && frames_.front().time <= clock) {
        due = std::move(frames_.front());
        frames_.pop_front();
    }
    // Only a removed frame makes room, so only then is a producer waiting in Push woken.
    if (due)
        changed_.notify_all();
    return due;
}

std::optional<double> VideoStream::NextTime() const {
    std::lock_guard lock(mutex_);
    if (frames_.empty())
        return std::nullopt;
    return frames_.front().time;
}

bool VideoStream::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

std::string VideoStream::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool VideoStream::ended() const {
    std::lock_guard lock(mutex_);
    // A producer can call End with frames still queued; the stream counts as ended only once those
    // are taken.
    return ended_ && frames_.empty();
}

bool VideoStream::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void VideoStream::Close() {
    std::thread producer;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // Moved out under the lock but joined after it is released: the producer needs mutex_ to
        // wake from Push and finish, so joining while holding it would deadlock. A second Close
        // finds an empty handle and does nothing more.
        producer = std::move(producer_);
        changed_.notify_all();
    }
    // A thread cannot join itself, so a Close made on the producer's own thread detaches it.
    if (producer.joinable() && producer.get_id() != std::this_thread::get_id())
        producer.join();
    else if (producer.joinable())
        producer.detach();
}

bool VideoStream::Push(VideoFrame frame) {
    std::unique_lock lock(mutex_);
    // Close also ends this wait, hence the check of closed_ before queueing.
    changed_.wait(lock, [&] { return closed_ || frames_.size() < QUEUE_FRAMES; });
    if (closed_)
        return false;
    frames_.push_back(std::move(frame));
    changed_.notify_all();
    return true;
}

void VideoStream::Fail(std::string error) {
    std::lock_guard lock(mutex_);
    // The first error is kept; later ones are dropped.
    if (!failed_) {
        failed_ = true;
        error_ = std::move(error);
    }
    producing_ = false;
    changed_.notify_all();
}

void VideoStream::End() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    producing_ = false;
    changed_.notify_all();
}

void VideoStream::StartProducer(std::function<void(VideoStream&)> body) {
    std::lock_guard lock(mutex_);
    // Assigning over a joinable std::thread terminates the program, so a second producer is
    // refused.
    if (closed_ || producer_.joinable())
        return;
    // Set before the thread starts, so a WaitSettled straight after this call does not take the
    // stream for idle.
    producing_ = true;
    producer_ = std::thread([this, body = std::move(body)] {
        body(*this);
        // Covers a body that returns without calling End or Fail; WaitSettled would otherwise sit
        // out its full time.
        std::lock_guard done(mutex_);
        producing_ = false;
        changed_.notify_all();
    });
}

void VideoStream::WaitSettled(double seconds) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        return !producing_ || closed_ || failed_ || ended_ || frames_.size() >= QUEUE_FRAMES;
    });
}

// ---- the service -------------------------------------------------------
// ---- the service -------------------------------------------------------

std::shared_ptr<VideoStream> NoVideoSource::Open(const std::string&, const VideoLimits&) {
    auto stream = std::make_shared<VideoStream>();
    stream->Fail("no video decoder in this program");
    return stream;
}

namespace {

ServiceSlot<VideoSource, NoVideoSource>& Slot() {
    static ServiceSlot<VideoSource, NoVideoSource> slot;
    return slot;
}

}  // namespace

VideoSource& VideoSource::Get() {
    return Slot().Get();
}

void VideoSource::Set(std::unique_ptr<VideoSource> source) {
    Slot().Set(std::move(source));
}

std::shared_ptr<VideoStream> RecordingVideoSource::Open(const std::string& url, const VideoLimits&) {
    // Refused URLs are recorded too, so opened and streams keep matching indexes.
    opened.push_back(url);
    auto stream = std::make_shared<VideoStream>();
    if (!IsHttpUrl(url))
        stream->Fail("not an http or https URL");
    streams.push_back(stream);
    return stream;
}

}  // namespace zv
