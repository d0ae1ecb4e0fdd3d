// SPDX-License-Identifier: MIT
#include "engine/video/DesktopVideoSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

#include <dlfcn.h>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/platform/Http.h"

namespace zv {

namespace {

// How long a headless frame waits for a decoder at most; a decoder that is
// slower than this only makes that run's frames depend on the machine.
constexpr double DECODER_SETTLE_SECONDS = 10.0;

}  // namespace

// ---- the decoder module ------------------------------------------------

const VideoDecoder* VideoDecoderModule::Get() {
    // The first caller does the load while others arriving meanwhile wait in call_once; afterwards
    // decoder_ is not written again and can be read without a lock. A failed load also counts as
    // done, so it is not retried.
    std::call_once(once_, [this] {
        // Loaded whole at once and kept: its code runs on the decoders'
        // threads until the process ends.
        void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
        std::string why;
        if (!handle) {
            // dlerror may return null, hence the fallback text.
            const char* error = dlerror();
            why = error ? error : "cannot be loaded";
            // dlerror names the file first; the line names it once.
            if (why.rfind(path_ + ": ", 0) == 0)
                why.erase(0, path_.size() + 2);
        } else if (auto factory = reinterpret_cast<VideoDecoderFactory>(dlsym(handle, VIDEO_DECODER_FACTORY));
                   !factory) {
            why = std::string("no ") + VIDEO_DECODER_FACTORY + " in it";
        } else if (!(decoder_ = factory(VIDEO_DECODER_ABI))) {
            why = "it was built for another version of the game";
        }
        if (!decoder_) {
            Log::Warning("VideoSource: no video decoder, videos are not shown (", path_, ": ", why, ")");
            // Atomic, so missing() can be asked from another thread without waiting for a load in
            // progress; until this is set it answers false.
            state_ = State::MISSING;
            return;
        }
        state_ = State::LOADED;
    });
    return decoder_;
}

std::shared_ptr<VideoDecoderModule> VideoDecoderModule::Default() {
    // The static makes all default users share one module, and so one load and at most one
    // warning.
    static std::shared_ptr<VideoDecoderModule> module =
        std::make_shared<VideoDecoderModule>(Paths::LibraryFolder() + "/" + VIDEO_DECODER_MODULE);
    return module;
}

void DecodeVideo(const std::string& bytes, const VideoLimits& limits, VideoStream& stream) {
    DecodeVideo(*VideoDecoderModule::Default(), bytes, limits, stream);
}

void DecodeVideo(VideoDecoderModule& module, const std::string& bytes, const VideoLimits& limits,
                 VideoStream& stream) {
    if (const VideoDecoder* decoder = module.Get())
        decoder->Decode(bytes, limits, stream);
    else
        stream.Fail(NO_VIDEO_DECODER);
}

// ---- the source --------------------------------------------------------

DesktopVideoSource::DesktopVideoSource() : DesktopVideoSource(VideoDecoderModule::Default()) {}

DesktopVideoSource::DesktopVideoSource(std::shared_ptr<VideoDecoderModule> decoder)
    : decoder_(std::move(decoder)) {}

// Failures are reported through the returned stream, which is never null. The caller's pointer is
// what keeps the stream wanted: the list and the waiting job hold weak references, so dropping it
// early abandons the fetch.
std::shared_ptr<VideoStream> DesktopVideoSource::Open(const std::string& url, const VideoLimits& limits) {
    auto stream = std::make_shared<VideoStream>();
    if (!IsHttpUrl(url)) {
        stream->Fail("not an http or https URL");
        return stream;
    }
    // Once the decoder is known to be missing, nothing is fetched.
    if (decoder_->missing()) {
        stream->Fail(NO_VIDEO_DECODER);
        return stream;
    }
    {
        std::lock_guard lock(mutex_);
        // Expired entries are pruned at each registration, so the list does not grow with every
        // video ever opened.
        std::erase_if(streams_, [](const std::weak_ptr<VideoStream>& s) { return s.expired(); });
        streams_.push_back(stream);
    }
    if (std::shared_ptr<const std::string> bytes = cache_->Find(url)) {
        // The producer shares ownership of the bytes, so a later Keep for another URL cannot free
        // them during decoding. The cache is filled only after Get has succeeded, so the module is
        // already loaded on this path.
        stream->StartProducer([decoder = decoder_, bytes, limits](VideoStream& out) {
            DecodeVideo(*decoder, *bytes, limits, out);
        });
        return stream;
    }
    std::weak_ptr<VideoStream> weak = stream;
    std::weak_ptr<FileCache> cache = cache_;
    // The job captures no pointer to the source, and limits by value, because it may run after
    // both are gone.
    PostHttpJob([decoder = decoder_, cache, weak, url, limits] {
        // The lock lasts only for this check, so an abandoned stream is not kept alive through the
        // load and the download.
        if (auto s = weak.lock(); !s || s->closed())
            return;
        // The decoder's module (FFmpeg's libraries with it) is loaded here,
        // off the main thread, the first time a video plays.
        if (!decoder->Get()) {
            if (auto s = weak.lock())
                s->Fail(NO_VIDEO_DECODER);
            return;
        }
        HttpOptions http;
        http.connectTimeoutSeconds = limits.connectTimeoutSeconds;
        http.totalTimeoutSeconds = limits.totalTimeoutSeconds;
        http.maxBytes = limits.maxBytes;
        HttpResult result = HttpGet(url, http);
        // Locked again because the stream may have been dropped or closed during the download;
        // from here the job holds it until the producer is started.
        std::shared_ptr<VideoStream> s = weak.lock();
        if (!s || s->closed())
            return;
        // A failed fetch returns before Keep, so the next Open of this URL tries the network
        // again.
        if (!result.error.empty()) {
            s->Fail("cannot fetch it (" + result.error + ")");
            return;
        }
        auto bytes = std::make_shared<const std::string>(std::move(result.body));
        // The cache and the producer share one copy of the body. If the source is gone the bytes
        // are simply not kept, and the stream still plays.
        if (std::shared_ptr<FileCache> keeper = cache.lock())
            keeper->Keep(url, bytes);
        s->StartProducer(
            [decoder, bytes, limits](VideoStream& out) { DecodeVideo(*decoder, *bytes, limits, out); });
    });
    return stream;
}

std::shared_ptr<const std::string> DesktopVideoSource::FileCache::Find(const std::string& url) {
    std::lock_guard lock(mutex);
    return url == cachedUrl ? cachedBytes : nullptr;
}

// There is one entry: after A and then B are kept, opening A fetches it again. URL and bytes
// change under the same lock, so Find cannot pair a new URL with old bytes.
void DesktopVideoSource::FileCache::Keep(const std::string& url, std::shared_ptr<const std::string> bytes) {
    std::lock_guard lock(mutex);
    cachedUrl = url;
    cachedBytes = std::move(bytes);
}

// The live streams are collected under the lock but waited for outside it, so Open is not blocked
// meanwhile. The waits run one after another, each with its own limit: three slow streams could
// take 3 x 10 = 30 seconds.
void DesktopVideoSource::Settle() {
    std::vector<std::shared_ptr<VideoStream>> live;
    {
        std::lock_guard lock(mutex_);
        for (const auto& weak : streams_) {
            if (auto s = weak.lock())
                live.push_back(std::move(s));
        }
    }
    for (const auto& s : live)
        s->WaitSettled(DECODER_SETTLE_SECONDS);
}

}  // namespace zv
