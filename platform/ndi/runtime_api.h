#pragma once

// The calls the program makes into an NDI runtime, gathered in one table that a runtime library hands out. The
// program loads the library at run time (its path is a setting) and asks it for the table through the one
// exported entry point below, so any runtime that fills the table can serve: the program's own network runtime
// (platform/ndi), or an adapter over another one where that is installed. Nothing here depends on the engine.
//
// The member names follow the runtime calls the engine is written against; their meaning is what the engine
// relies on, and nothing more:
// - Names are UTF-8, zero-terminated.
// - Pixel data and sound a capture call fills stay valid until the matching free call.
// - Every call is safe from any thread; calls on one frame synchroniser or one sender are serialised by the caller.

#include <cstdint>

namespace platform::ndi {

struct Finder;
struct Receiver;
struct FrameSync;
struct Sender;

// Four-character codes, first character in the lowest byte ("UYVY" is 'U' | 'Y' << 8 | ...).
constexpr std::uint32_t fourCC(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16 |
           std::uint32_t(std::uint8_t(d)) << 24;
}
constexpr std::uint32_t FourCC_UYVY = fourCC('U', 'Y', 'V', 'Y');
// UYVY rows followed by a plane of 8-bit alpha rows of half the line stride.
constexpr std::uint32_t FourCC_UYVA = fourCC('U', 'Y', 'V', 'A');
constexpr std::uint32_t FourCC_BGRA = fourCC('B', 'G', 'R', 'A');
constexpr std::uint32_t FourCC_BGRX = fourCC('B', 'G', 'R', 'X');
constexpr std::uint32_t FourCC_RGBA = fourCC('R', 'G', 'B', 'A');
constexpr std::uint32_t FourCC_RGBX = fourCC('R', 'G', 'B', 'X');
// Luma rows, then interleaved chroma rows, both of the line stride.
constexpr std::uint32_t FourCC_NV12 = fourCC('N', 'V', '1', '2');
// Luma rows of the line stride, then U and V planes with rows of half the line stride.
constexpr std::uint32_t FourCC_I420 = fourCC('I', '4', '2', '0');

// Timecode value that asks the runtime to make one up.
constexpr std::int64_t TimecodeSynthesize = INT64_MAX;

enum FrameFormat : int
{
    FrameFormatInterleaved = 0,
    FrameFormatProgressive = 1,
    FrameFormatField0 = 2,
    FrameFormatField1 = 3,
};

// What a receiver asks the sender for.
enum ColorFormat : int
{
    ColorFormatBgrxBgra = 0,
    ColorFormatUyvyBgra = 1,
    // Whatever the sender sends, unconverted.
    ColorFormatFastest = 100,
};

enum RecvBandwidth : int
{
    RecvBandwidthLowest = 0,
    RecvBandwidthHighest = 100,
};

struct Source
{
    char const* name;
    // Where the runtime reaches it; its own business.
    char const* address;
};

struct FindSettings
{
    bool showLocalSources;
    // null: no groups.
    char const* groups;
    // null: no extra addresses to ask.
    char const* extraIps;
};

struct RecvSettings
{
    // The NDI name of the source to receive.
    char const* sourceName;
    ColorFormat colorFormat;
    RecvBandwidth bandwidth;
    bool allowVideoFields;
    // How this receiver shows itself to the sender.
    char const* receiverName;
};

struct SendSettings
{
    char const* name;
    char const* groups;
    bool clockVideo;
    bool clockAudio;
};

struct VideoFrame
{
    int width;
    int height;
    std::uint32_t fourCC;
    int frameRateN;
    int frameRateD;
    // 0 means square pixels.
    float pictureAspectRatio;
    FrameFormat frameFormat;
    // 100 ns units.
    std::int64_t timecode;
    // null when nothing has arrived yet.
    std::uint8_t* data;
    int lineStride;
    // Per-frame XML, or null.
    char const* metadata;
};

// Planar float sound: channel c starts at data + c * channelStride bytes.
struct AudioFrame
{
    int sampleRate;
    int channels;
    int samples;
    std::int64_t timecode;
    float* data;
    int channelStride;
    char const* metadata;
};

struct AudioFrameInterleaved16s
{
    int sampleRate;
    int channels;
    int samples;
    std::int64_t timecode;
    // The level the 16-bit samples are taken at: at 20 dB a float of 1.0 is full scale, so sound arrives at the
    // level it was sent; each dB less lowers the 16-bit samples by a dB (1.0 gives 32767 * 10^((level - 20) / 20)).
    int referenceLevel;
    std::int16_t* data;
};

struct AudioFrameInterleaved32f
{
    int sampleRate;
    int channels;
    int samples;
    std::int64_t timecode;
    float* data;
};

struct MetadataFrame
{
    // 0: data is zero-terminated.
    int length;
    std::int64_t timecode;
    char* data;
};

// Version of the table below; a library built for another one is not used.
constexpr std::uint32_t RuntimeVersion = 1;

struct Runtime
{
    std::uint32_t version;

    bool (*NDIlib_initialize)();
    void (*NDIlib_destroy)();

    Finder* (*NDIlib_find_create_v2)(FindSettings const* settings);
    // The sources known now, in the runtime's order; valid until the next call on the finder or its destruction.
    Source const* (*NDIlib_find_get_current_sources)(Finder* finder, std::uint32_t* count);
    void (*NDIlib_find_destroy)(Finder* finder);

    Receiver* (*NDIlib_recv_create_v3)(RecvSettings const* settings);
    // Connections to the sender; 0 means no signal.
    int (*NDIlib_recv_get_no_connections)(Receiver* receiver);
    // Waits up to timeoutMs for a metadata frame from the sender (its connection metadata first); true when one
    // was filled. Free it with NDIlib_recv_free_metadata.
    bool (*NDIlib_recv_capture_metadata)(Receiver* receiver, MetadataFrame* frame, std::uint32_t timeoutMs);
    void (*NDIlib_recv_free_metadata)(Receiver* receiver, MetadataFrame* frame);
    void (*NDIlib_recv_destroy)(Receiver* receiver);

    // The latest picture and a steady flow of sound, whatever the sender's pace.
    FrameSync* (*NDIlib_framesync_create)(Receiver* receiver);
    // Fills the latest picture again and again until a newer one comes; data null before the first.
    void (*NDIlib_framesync_capture_video)(FrameSync* sync, VideoFrame* frame, FrameFormat format);
    void (*NDIlib_framesync_free_video)(FrameSync* sync, VideoFrame* frame);
    // Exactly `samples` frames at that rate and channel count, resampled from what arrived, silence where none did.
    void (*NDIlib_framesync_capture_audio)(FrameSync* sync, AudioFrame* frame, int sampleRate, int channels,
                                           int samples);
    void (*NDIlib_framesync_free_audio)(FrameSync* sync, AudioFrame* frame);
    void (*NDIlib_framesync_destroy)(FrameSync* sync);
    // Into the caller's buffer of samples * channels values.
    void (*NDIlib_util_audio_to_interleaved_16s_v2)(AudioFrame const* source, AudioFrameInterleaved16s* target);

    Sender* (*NDIlib_send_create)(SendSettings const* settings);
    // Sent to every receiver that connects, now and later.
    void (*NDIlib_send_add_connection_metadata)(Sender* sender, MetadataFrame const* metadata);
    // Receivers connected now; each receiver counts as two connections, one for pictures and one for sound.
    int (*NDIlib_send_get_no_connections)(Sender* sender, std::uint32_t timeoutMs);
    // The pixels may be read until the next call; a null frame only waits until the last one is no longer read.
    void (*NDIlib_send_send_video_async_v2)(Sender* sender, VideoFrame const* frame);
    void (*NDIlib_util_send_send_audio_interleaved_32f)(Sender* sender, AudioFrameInterleaved32f const* frame);
    void (*NDIlib_send_destroy)(Sender* sender);
};

} // namespace platform::ndi

// The one symbol a runtime library exports: the table for that version, or null when it cannot serve it.
extern "C" platform::ndi::Runtime const* vz_ndi_runtime(std::uint32_t version);
