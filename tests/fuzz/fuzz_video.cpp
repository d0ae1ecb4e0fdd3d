// SPDX-License-Identifier: MIT
// Video files for the panel player: refused before decoding, or decoded
// within the limits (a few frames, so the queue never makes it wait).
#include "engine/platform/VideoSource.h"
#include "engine/video/VideoDecoder.h"
#include "tests/fuzz/FuzzSupport.h"

// The decoder module's factory (FfmpegDecoder.cpp), linked into the fuzzer.
extern "C" zv::VideoDecoder* zv_create_video_decoder(int abi);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (zvfuzz::QuietLog(), true);
    (void)quiet;
    zv::VideoLimits limits;
    limits.loop = false;
    limits.maxFrames = static_cast<int>(zv::VideoStream::QUEUE_FRAMES) - 1;
    limits.maxSide = 512;
    limits.frameMaxSide = 64;
    zv::VideoStream stream;
    static const zv::VideoDecoder* decoder = zv_create_video_decoder(zv::VIDEO_DECODER_ABI);
    decoder->Decode(std::string(reinterpret_cast<const char*>(data), size), limits, stream);
    double last = -1.0;
    while (std::optional<double> next = stream.NextTime()) {
        std::optional<zv::VideoFrame> frame = stream.TakeDue(*next);
        ZV_FUZZ_CHECK(frame.has_value());
        ZV_FUZZ_CHECK(frame->time > last);
        ZV_FUZZ_CHECK(frame->width > 0 && frame->height > 0 && frame->width <= 64 && frame->height <= 64);
        ZV_FUZZ_CHECK(frame->rgba.size() == static_cast<size_t>(frame->width) * frame->height * 4);
        last = frame->time;
    }
    return 0;
}
