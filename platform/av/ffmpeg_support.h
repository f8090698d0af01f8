#pragma once

// What every user of FFmpeg in the platform layer shares, for their .cpp files only (the layer's headers show no
// FFmpeg type): owning handles of FFmpeg's objects, and one route of FFmpeg's messages into the program's output.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SwrContext;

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

// Turns decoded sound frames into interleaved signed 16-bit samples at their own rate and channel layout. A stream
// that changes its sample format, rate or layout mid-way gets a new converter. Used by one thread at a time.
class S16Converter
{
public:
    S16Converter();
    ~S16Converter();
    S16Converter(S16Converter const&) = delete;
    S16Converter& operator=(S16Converter const&) = delete;

    // Makes the converter ready for the frame's format and layout at `rate`; false when none can be made.
    bool prepare(AVFrame* frame, int rate);
    // Converts the frame's samples (after prepare) into `samples`, which grows to hold them and never shrinks.
    // The frames written, or FFmpeg's negative error code.
    int convert(AVFrame const* frame, std::vector<std::int16_t>& samples);

private:
    SwrContext* m_context = nullptr;
    int m_format = -1;
    int m_rate = 0;
    AVChannelLayout m_layout{};
};

// FFmpeg's text for one of its error codes.
std::string errorText(int code);

// FFmpeg writes its messages to the standard error stream; from the first call on they go to the program's warning
// output instead, errors only (a broken file makes the decoders warn for every packet, an encoder prints its
// options when it opens), at most a few lines a second per thread. Any thread; the first call does it.
void routeLog();

// Takes every FFmpeg message of the calling thread, whatever its level, in place of the route above, until it is
// set back to null (a reader that keeps its own protocol trace). The route is installed by the first call.
using ThreadLogHook = void (*)(void* user, void* context, int level, char const* format, va_list arguments);
void setThreadLogHook(ThreadLogHook hook, void* user);

} // namespace platform::av::ffmpeg
