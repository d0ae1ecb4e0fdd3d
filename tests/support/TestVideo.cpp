// SPDX-License-Identifier: MIT
#include "tests/support/TestVideo.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace zvtest {

namespace {

// Encodes a short moving picture as MPEG-4 with FFmpeg and returns the container file's bytes.
// MakeTestVideo opens muxer and encoder, then for each frame Paint draws the picture and Drain
// passes finished packets to the file. A flush and the trailer complete it. The ok flag skips the
// remaining steps after a failure, so that every path past the muxer's creation reaches the same
// cleanup.
void Paint(AVFrame& f, int index, int frames) {
    // The bar moves right with the index: at width 120, frame 5 of 10 covers columns 60 to 79.
    int bar = f.width * index / std::max(frames, 1);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            bool onBar = x >= bar && x < bar + f.width / 6;
            // The bar at 235 stands out clearly from the background, whose diagonal ramp stays
            // within 40 to 79.
            f.data[0][y * f.linesize[0] + x] = static_cast<uint8_t>(onBar ? 235 : 40 + (x + y) % 40);
        }
    }
    // In 4:2:0 the two chroma planes have half the width and height. Their values move in opposite
    // directions, from 64 up and from 192 down, and meet at 128 halfway.
    for (int y = 0; y < f.height / 2; ++y) {
        for (int x = 0; x < f.width / 2; ++x) {
            f.data[1][y * f.linesize[1] + x] = static_cast<uint8_t>(64 + 128 * index / std::max(frames, 1));
            f.data[2][y * f.linesize[2] + x] = static_cast<uint8_t>(192 - 128 * index / std::max(frames, 1));
        }
    }
}

bool Drain(AVCodecContext* codec, AVFormatContext* out, AVStream* stream, AVPacket* packet) {
    while (true) {
        int rc = avcodec_receive_packet(codec, packet);
        // Both mean success: the encoder wants more input, or it has been flushed to its end.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        // Writing the header may change the stream's time base, so timestamps are converted from
        // the encoder's ticks.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Takes over the packet's data and leaves it blank, ready for the next receive.
        if (av_interleaved_write_frame(out, packet) < 0)
            return false;
    }
}

}  // namespace

std::string MakeTestVideo(const TestVideoOptions& o) {
    static int serial = 0;
    // Process id and serial number keep names apart between parallel programs and between calls.
    std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("zv-test-video-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + "." + o.container);
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, o.container.c_str(), file.c_str()) < 0 || !out) {
        ADD_FAILURE() << "no " << o.container << " muxer";
        return {};
    }
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVCodecContext* codec = encoder ? avcodec_alloc_context3(encoder) : nullptr;
    AVStream* stream = avformat_new_stream(out, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = codec && stream && frame && packet;
    if (ok) {
        codec->width = o.width;
        codec->height = o.height;
        codec->pix_fmt = AV_PIX_FMT_YUV420P;
        codec->time_base = AVRational{1, o.fps};
        codec->framerate = AVRational{o.fps, 1};
        codec->gop_size = 4;
        codec->bit_rate = 400000;
        // Some containers keep codec headers in the file header; the encoder must know before it
        // is opened.
        if (out->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(codec, encoder, nullptr) >= 0 &&
             avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
        stream->time_base = codec->time_base;
    }
    if (ok)
        ok = avio_open(&out->pb, file.c_str(), AVIO_FLAG_WRITE) >= 0 &&
             avformat_write_header(out, nullptr) >= 0;
    if (ok) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = o.width;
        frame->height = o.height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    for (int i = 0; ok && i < o.frames; ++i) {
        // The encoder may still hold the previous picture's buffer; this gives the frame its own
        // before Paint writes to it.
        ok = av_frame_make_writable(frame) >= 0;
        Paint(*frame, i, o.frames);
        // Counts in units of 1/fps: at 24 fps, frame 12 is shown at half a second.
        frame->pts = i;
        ok = ok && avcodec_send_frame(codec, frame) >= 0 && Drain(codec, out, stream, packet);
    }
    // A null frame tells the encoder to release the packets it still holds; they must be written
    // before the trailer.
    if (ok)
        ok = avcodec_send_frame(codec, nullptr) >= 0 && Drain(codec, out, stream, packet) &&
             av_write_trailer(out) >= 0;
    // Reached after failures too; these calls accept pointers that are still null.
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    // Closing flushes the output, so the file is complete before it is read back.
    if (out->pb)
        avio_closep(&out->pb);
    avformat_free_context(out);
    std::string bytes;
    if (ok) {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (!ok || bytes.empty())
        ADD_FAILURE() << "the test video could not be made";
    return bytes;
}

}  // namespace zvtest
