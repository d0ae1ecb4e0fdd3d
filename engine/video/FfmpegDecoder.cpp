// SPDX-License-Identifier: MIT
// The video decoder module (zorvane-video.so, see VideoDecoder.h): FFmpeg
// demuxes, decodes and scales a file held in memory. It refuses a container
// other than MP4/QuickTime or Matroska/WebM, a codec other than the few
// listed below, a picture larger than maxSide and a duration longer than
// maxSeconds before a picture is decoded; while decoding, a pass through the
// video ends after maxFrames frames or maxSeconds of pictures, whatever the
// file claims. Sound is never decoded: the panel is muted.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "engine/video/VideoDecoder.h"

namespace zv {

namespace {

// The containers and codecs a promotional video comes in. Anything else is
// refused before a decoder sees it: FFmpeg's rarer decoders are where a
// hostile file finds its way in.
constexpr const char* FORMATS = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
constexpr const char* CODECS = "h264,hevc,mpeg4,vp8,vp9,av1";
constexpr AVCodecID ALLOWED_CODECS[] = {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_MPEG4,
                                        AV_CODEC_ID_VP8,  AV_CODEC_ID_VP9,  AV_CODEC_ID_AV1};

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof text);
    return text;
}

// The file in memory, read and sought by the demuxer.
struct MemoryFile {
    const std::string* bytes = nullptr;
    int64_t position = 0;

    static int Read(void* opaque, uint8_t* buffer, int size) {
        auto* f = static_cast<MemoryFile*>(opaque);
        int64_t left = static_cast<int64_t>(f->bytes->size()) - f->position;
        if (left <= 0)
            return AVERROR_EOF;
        int n = static_cast<int>(std::min<int64_t>(left, size));
        std::memcpy(buffer, f->bytes->data() + f->position, static_cast<size_t>(n));
        f->position += n;
        return n;
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* f = static_cast<MemoryFile*>(opaque);
        auto size = static_cast<int64_t>(f->bytes->size());
        if (whence & AVSEEK_SIZE)
            return size;
        whence &= ~AVSEEK_FORCE;
        int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? f->position
                       : whence == SEEK_END ? size
                                            : -1;
        if (base < 0 || offset > size || offset < -size)
            return -1;
        int64_t target = base + offset;
        if (target < 0 || target > size)
            return -1;
        f->position = target;
        return target;
    }
};

// Everything FFmpeg hands out for one decode, freed in one place.
struct Decoding {
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scale = nullptr;

    ~Decoding() {
        sws_freeContext(scale);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format)
            avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

// A pass through the video: decodes and pushes its frames. Returns the
// number of frames pushed, or -1 when the stream closed or failed.
class Pass {
public:
    Pass(Decoding& d, int streamIndex, const VideoLimits& limits, VideoSink& out)
        : d_(d), index_(streamIndex), limits_(limits), out_(out) {
        AVStream* s = d.format->streams[streamIndex];
        timeBase_ = av_q2d(s->time_base);
        AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
        frameSeconds_ = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 30.0;
        frameSeconds_ = std::clamp(frameSeconds_, 1.0 / 120.0, 1.0);
    }

    // Frames pushed in this pass; -1: stop (closed or failed).
    int Run(double offset) {
        offset_ = offset;
        count_ = 0;
        first_.reset();
        last_ = 0.0;
        while (true) {
            int rc = av_read_frame(d_.format, d_.packet);
            if (rc < 0)
                break;
            if (d_.packet->stream_index == index_) {
                int sent = avcodec_send_packet(d_.codec, d_.packet);
                av_packet_unref(d_.packet);
                // A damaged packet is skipped; the pass fails only if no
                // picture comes out of it at all.
                if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                    out_.Fail("the decoder stopped (" + AvError(sent) + ")");
                    return -1;
                }
                if (!Receive())
                    return stop_ ? -1 : count_;
            } else {
                av_packet_unref(d_.packet);
            }
        }
        avcodec_send_packet(d_.codec, nullptr);
        if (!Receive() && stop_)
            return -1;
        return count_;
    }

    // Seconds one pass lasts (from its first frame to the end of its last).
    double length() const { return count_ > 0 ? last_ + lastSeconds_ : 0.0; }

private:
    // Receives every frame the decoder has; false when the pass must end
    // (its frame or time limit reached, or stop_ set).
    bool Receive() {
        while (true) {
            int rc = avcodec_receive_frame(d_.codec, d_.frame);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return true;  // a damaged picture; the next one may be whole
            bool more = Take();
            av_frame_unref(d_.frame);
            if (!more)
                return false;
        }
    }

    bool Take() {
        AVFrame* f = d_.frame;
        if (f->width <= 0 || f->height <= 0 || f->width > limits_.maxSide || f->height > limits_.maxSide) {
            out_.Fail("a picture of " + std::to_string(f->width) + "x" + std::to_string(f->height) +
                      " (at most " + std::to_string(limits_.maxSide) + " a side)");
            stop_ = true;
            return false;
        }
        if (count_ >= limits_.maxFrames)
            return false;
        int64_t pts = f->best_effort_timestamp;
        double t = pts == AV_NOPTS_VALUE ? last_ + frameSeconds_ : static_cast<double>(pts) * timeBase_;
        if (!std::isfinite(t))
            t = last_ + frameSeconds_;
        if (!first_)
            first_ = t;
        t -= *first_;
        if (count_ > 0 && t <= last_)
            t = last_ + frameSeconds_;
        if (count_ == 0)
            t = 0.0;
        // How long this picture stays: its own duration, else the spacing
        // of the pictures so far, else the stream's frame rate.
        double own = f->pkt_duration > 0 ? static_cast<double>(f->pkt_duration) * timeBase_ : 0.0;
        lastSeconds_ = own > 0.0 && std::isfinite(own) ? std::min(own, 1.0)
                       : count_ > 0                    ? t - last_
                                                       : frameSeconds_;
        if (t > limits_.maxSeconds)
            return false;
        VideoFrame frame;
        if (!Scale(*f, frame))
            return false;
        frame.time = offset_ + t;
        last_ = t;
        ++count_;
        if (!out_.Push(std::move(frame))) {
            stop_ = true;
            return false;
        }
        return true;
    }

    bool Scale(const AVFrame& f, VideoFrame& out) {
        double fit = std::min(1.0, static_cast<double>(limits_.frameMaxSide) / std::max(f.width, f.height));
        out.width = std::max(1, static_cast<int>(std::lround(f.width * fit)));
        out.height = std::max(1, static_cast<int>(std::lround(f.height * fit)));
        d_.scale =
            sws_getCachedContext(d_.scale, f.width, f.height, static_cast<AVPixelFormat>(f.format), out.width,
                                 out.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!d_.scale) {
            out_.Fail("pictures of this pixel format cannot be converted");
            stop_ = true;
            return false;
        }
        out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 255);
        uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {out.width * 4, 0, 0, 0};
        sws_scale(d_.scale, f.data, f.linesize, 0, f.height, planes, strides);
        return true;
    }

    Decoding& d_;
    int index_;
    const VideoLimits& limits_;
    VideoSink& out_;
    double timeBase_ = 0.0;
    double frameSeconds_ = 1.0 / 30.0;
    double offset_ = 0.0;
    std::optional<double> first_;
    double last_ = 0.0;
    double lastSeconds_ = 1.0 / 30.0;
    int count_ = 0;
    bool stop_ = false;
};

void Decode(const std::string& bytes, const VideoLimits& limits, VideoSink& stream) {
    // FFmpeg's own lines would go to stderr from the decoder's thread; the
    // player says in one line of ours why a video is not shown.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    if (bytes.empty()) {
        stream.Fail("the file is empty");
        return;
    }
    if (bytes.size() > limits.maxBytes) {
        stream.Fail("the file has " + std::to_string(bytes.size()) + " bytes (at most " +
                    std::to_string(limits.maxBytes) + ")");
        return;
    }
    MemoryFile file{&bytes, 0};
    Decoding d;
    constexpr int IO_BUFFER = 32 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(IO_BUFFER));
    d.io = buffer
               ? avio_alloc_context(buffer, IO_BUFFER, 0, &file, MemoryFile::Read, nullptr, MemoryFile::Seek)
               : nullptr;
    d.format = avformat_alloc_context();
    if (!d.io || !d.format) {
        if (!d.io)
            av_free(buffer);
        stream.Fail("out of memory");
        return;
    }
    d.format->pb = d.io;
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", FORMATS, 0);
    av_dict_set(&options, "codec_whitelist", CODECS, 0);
    av_dict_set(&options, "protocol_whitelist", "", 0);
    int rc = avformat_open_input(&d.format, nullptr, nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        // avformat_open_input frees the context on failure.
        d.format = nullptr;
        stream.Fail("not a video in a container this game plays (" + AvError(rc) + ")");
        return;
    }
    if ((rc = avformat_find_stream_info(d.format, nullptr)) < 0) {
        stream.Fail("the video's streams cannot be read (" + AvError(rc) + ")");
        return;
    }
    if (d.format->duration != AV_NOPTS_VALUE &&
        static_cast<double>(d.format->duration) / AV_TIME_BASE > limits.maxSeconds) {
        stream.Fail("the video lasts " + std::to_string(d.format->duration / AV_TIME_BASE) + " s (at most " +
                    std::to_string(static_cast<int>(limits.maxSeconds)) + " s)");
        return;
    }
    int index = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        stream.Fail("the file has no video stream");
        return;
    }
    const AVCodecParameters* par = d.format->streams[index]->codecpar;
    if (std::find(std::begin(ALLOWED_CODECS), std::end(ALLOWED_CODECS), par->codec_id) ==
        std::end(ALLOWED_CODECS)) {
        stream.Fail(std::string("the video's codec ") + avcodec_get_name(par->codec_id) +
                    " is not one this game plays");
        return;
    }
    if (par->width <= 0 || par->height <= 0 || par->width > limits.maxSide || par->height > limits.maxSide) {
        stream.Fail("the picture is " + std::to_string(par->width) + "x" + std::to_string(par->height) +
                    " (at most " + std::to_string(limits.maxSide) + " a side)");
        return;
    }
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    d.codec = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!d.codec || avcodec_parameters_to_context(d.codec, par) < 0) {
        stream.Fail("no decoder for the video's codec");
        return;
    }
    // The stream's own thread is the one decoding thread.
    d.codec->thread_count = 1;
    if ((rc = avcodec_open2(d.codec, codec, nullptr)) < 0) {
        stream.Fail("the decoder cannot start (" + AvError(rc) + ")");
        return;
    }
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (!d.packet || !d.frame) {
        stream.Fail("out of memory");
        return;
    }
    Pass pass(d, index, limits, stream);
    double offset = 0.0;
    while (!stream.closed()) {
        int frames = pass.Run(offset);
        if (frames < 0)
            return;
        if (frames == 0) {
            stream.Fail("no picture could be decoded");
            return;
        }
        if (!limits.loop) {
            stream.End();
            return;
        }
        offset += pass.length();
        // Back to the start for the next loop.
        if (av_seek_frame(d.format, index,
                          d.format->streams[index]->start_time == AV_NOPTS_VALUE
                              ? 0
                              : d.format->streams[index]->start_time,
                          AVSEEK_FLAG_BACKWARD) < 0 &&
            avformat_seek_file(d.format, -1, INT64_MIN, 0, 0, 0) < 0) {
            stream.End();
            return;
        }
        avcodec_flush_buffers(d.codec);
    }
}

class FfmpegDecoder final : public VideoDecoder {
public:
    void Decode(const std::string& bytes, const VideoLimits& limits, VideoSink& sink) const override {
        zv::Decode(bytes, limits, sink);
    }
};

}  // namespace
}  // namespace zv

// The module's one exported symbol.
extern "C" __attribute__((visibility("default"))) zv::VideoDecoder* zv_create_video_decoder(int abi) {
    if (abi != zv::VIDEO_DECODER_ABI)
        return nullptr;
    static zv::FfmpegDecoder decoder;
    return &decoder;
}
