#pragma once

// What every user of FFmpeg in the platform layer shares, for their .cpp files only (the layer's headers show no
// FFmpeg type): owning handles of FFmpeg's objects, and one route of FFmpeg's messages into the program's output.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <memory>
#include <string>

namespace platform::av::ffmpeg {

struct CodecContextFreer
{
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

// FFmpeg's text for one of its error codes.
std::string errorText(int code);

// FFmpeg writes its messages to the standard error stream; from the first call on they go to the program's warning
// output instead, errors only (a broken file makes the decoders warn for every packet, an encoder prints its
// options when it opens), at most a few lines a second per thread. Any thread; the first call does it.
void routeLog();

} // namespace platform::av::ffmpeg
