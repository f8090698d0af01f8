/*
 * Builds and parses the runtime's TCP messages and its one-datagram announcements. Each encoder
 * sizes `out` for header and payload, then writes fields at fixed offsets. On the way in,
 * `MessageReader::read` collects a header, has `checkHeader` judge it, collects the fixed head of
 * a picture or sound, has `checkHead` judge that, and only then takes the rest. The decoders turn
 * such a payload into a view that gives offsets into it. Encoders and checks share `pictureBytes`
 * and `audioPayloadBytes`, so a layout change has to reach encoder, `checkHead` and decoder
 * together.
 */
#include "platform/ndi/wire.h"

#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the wire format is written as the host's bytes");

namespace platform::ndi::wire {

namespace {

// Payload buffers grow by at most this much per read, so memory follows what a peer really sent.
constexpr std::size_t GrowStep = 1u << 20;

// Does not grow `out`: the caller must already have sized it to hold `at + sizeof(T)` bytes.
// Callers name `T` explicitly because it fixes the field's width on the wire, and `memcpy` lets a
// field sit at an offset that is not aligned for its type.
template <typename T> void put(std::vector<std::uint8_t>& out, std::size_t at, T value)
{
    std::memcpy(out.data() + at, &value, sizeof(T));
}

template <typename T> T get(std::uint8_t const* in, std::size_t at)
{
    T value;
    std::memcpy(&value, in + at, sizeof(T));
    return value;
}

// Needs `out` to hold at least `HeaderSize` bytes. `length` counts the payload without the header,
// and callers keep it within the limits of its type, so the narrowing to 32 bits loses nothing.
void writeHeader(std::vector<std::uint8_t>& out, Type type, std::size_t length)
{
    put<std::uint32_t>(out, 0, Magic);
    put<std::uint32_t>(out, 4, std::uint32_t(type));
    put<std::uint32_t>(out, 8, std::uint32_t(length));
}

// A new FourCC has to be added here, in `minimalLineStride` and, if it has more than one plane, in
// `pictureBytes`. Added here alone, it would have a minimal stride of 0 and be counted as a single
// plane.
bool knownFourCC(std::uint32_t code)
{
    switch (code) {
    case FourCC_UYVY:
    case FourCC_UYVA:
    case FourCC_BGRA:
    case FourCC_BGRX:
    case FourCC_RGBA:
    case FourCC_RGBX:
    case FourCC_NV12:
    case FourCC_I420:
        return true;
    default:
        return false;
    }
}

bool audioShapeValid(int rate, int channels, int samples)
{
    return rate > 0 && rate <= MaxSampleRate && channels > 0 && channels <= MaxChannels && samples > 0 &&
           samples <= MaxAudioSamples;
}

// Two channels of 480 samples with 5 bytes of metadata take 32 + 16 + 2 * 480 * 4 = 3888 bytes.
// The product is formed in 64 bits.
std::uint64_t audioPayloadBytes(int channels, int samples, std::uint32_t metadataBytes)
{
    return AudioHeadSize + padded(metadataBytes) + std::uint64_t(channels) * std::uint64_t(samples) * sizeof(float);
}

} // namespace

int minimalLineStride(std::uint32_t code, int width)
{
    switch (code) {
    case FourCC_UYVY:
    case FourCC_UYVA:
        return width * 2;
    case FourCC_BGRA:
    case FourCC_BGRX:
    case FourCC_RGBA:
    case FourCC_RGBX:
        return width * 4;
    case FourCC_NV12:
        // The chroma rows hold pairs for every two pixels: a whole pair for an odd last pixel.
        return (width + 1) / 2 * 2;
    // Width 5 gives 6, whose half holds the 3 chroma samples of a row; a stride of 5 would leave
    // room for only 2.
    case FourCC_I420:
        // Chroma rows are half the stride: the stride must leave room for (width + 1) / 2 of them.
        return (width + 1) / 2 * 2;
    default:
        return 0;
    }
}

std::uint64_t pictureBytes(std::uint32_t code, int width, int height, int lineStride)
{
    // These tests come before `minimalLineStride`, which returns 0 for an unknown FourCC and would
    // then let a stride of 0 through. They also keep its multiplications within `int`.
    if (!knownFourCC(code) || width <= 0 || height <= 0 || width > MaxDimension || height > MaxDimension) {
        return 0;
    }
    int const minimal = minimalLineStride(code, width);
    // The upper bound, 131072 bytes, is twice the widest four-byte row. With 16384 rows it makes a
    // plane of 2^31 bytes, more than an `int` holds, hence the 64-bit sums below.
    if (lineStride < minimal || lineStride > 8 * MaxDimension) {
        return 0;
    }
    std::uint64_t const stride = std::uint64_t(lineStride);
    std::uint64_t const rows = std::uint64_t(height);
    std::uint64_t const chromaRows = (rows + 1) / 2;
    // Planes follow one another at strides derived from `lineStride`. A 5x3 I420 picture with
    // stride 6 takes 6 * 3 + 2 * 3 * 2 = 30 bytes, its 3 rows needing 2 chroma rows. UYVA adds an
    // alpha plane at half the stride: 4x2 with stride 8 takes 16 + 8 = 24.
    switch (code) {
    case FourCC_UYVA:
        return stride * rows + (stride / 2) * rows;
    case FourCC_NV12:
        return stride * rows + stride * chromaRows;
    case FourCC_I420:
        return stride * rows + 2 * (stride / 2) * chromaRows;
    default:
        return stride * rows;
    }
}

bool encodeVideo(VideoFrame const& frame, std::vector<std::uint8_t>& out)
{
    // A stride of zero or less means tightly packed rows. The value worked out here, not the
    // frame's own, goes into the head, since the receiver computes the picture size from it.
    int const stride = frame.lineStride > 0 ? frame.lineStride : minimalLineStride(frame.fourCC, frame.width);
    std::uint64_t const pixels = pictureBytes(frame.fourCC, frame.width, frame.height, stride);
    if (pixels == 0 || frame.data == nullptr) {
        return false;
    }
    std::size_t const metadata = frame.metadata != nullptr ? std::strlen(frame.metadata) : 0;
    // Metadata that is too long refuses the whole frame, whereas `encodeMetadata` cuts its text.
    if (metadata > MaxMetadataBytes) {
        return false;
    }
    std::uint64_t const length = VideoHeadSize + padded(metadata) + pixels;
    if (length > MaxVideoPayload) {
        return false;
    }
    // Nothing touches `out` before this point, so a refused frame leaves the previous contents.
    // The zero fill also sets the bytes no field covers: the end of the head and the padding after
    // the metadata.
    out.assign(HeaderSize + length, 0);
    writeHeader(out, Type::Video, length);
    std::size_t const h = HeaderSize;
    put<std::int32_t>(out, h + 0, frame.width);
    put<std::int32_t>(out, h + 4, frame.height);
    put<std::uint32_t>(out, h + 8, frame.fourCC);
    put<std::int32_t>(out, h + 12, frame.frameRateN);
    put<std::int32_t>(out, h + 16, frame.frameRateD);
    put<float>(out, h + 20, frame.pictureAspectRatio);
    put<std::int32_t>(out, h + 24, int(frame.frameFormat));
    put<std::int32_t>(out, h + 28, stride);
    put<std::int64_t>(out, h + 32, frame.timecode);
    put<std::uint32_t>(out, h + 40, std::uint32_t(metadata));
    if (metadata > 0) {
        std::memcpy(out.data() + h + VideoHeadSize, frame.metadata, metadata);
    }
    std::memcpy(out.data() + h + VideoHeadSize + padded(metadata), frame.data, pixels);
    return true;
}

namespace {

// Shared start of both audio encoders: validates the shape, sizes the message, writes header and
// head, and leaves the zeroed samples for the caller to fill from `sampleStart`.
bool startAudio(int rate, int channels, int samples, std::int64_t timecode, std::vector<std::uint8_t>& out,
                std::size_t& sampleStart)
{
    if (!audioShapeValid(rate, channels, samples)) {
        return false;
    }
    std::uint64_t const length = audioPayloadBytes(channels, samples, 0);
    // With the present limits the largest shape takes 32 + 32 * 192000 * 4 = 24576032 bytes, below
    // the maximum. The test starts to matter if one of the shape limits is raised.
    if (length > MaxAudioPayload) {
        return false;
    }
    out.assign(HeaderSize + length, 0);
    writeHeader(out, Type::Audio, length);
    std::size_t const h = HeaderSize;
    put<std::int32_t>(out, h + 0, rate);
    put<std::int32_t>(out, h + 4, channels);
    put<std::int32_t>(out, h + 8, samples);
    put<std::int64_t>(out, h + 16, timecode);
    put<std::uint32_t>(out, h + 24, 0);
    sampleStart = h + AudioHeadSize;
    return true;
}

} // namespace

bool encodeAudioInterleaved(AudioFrameInterleaved32f const& frame, std::vector<std::uint8_t>& out)
{
    std::size_t start = 0;
    // The null test comes first so that a frame without data leaves `out` untouched. `startAudio`
    // also guarantees positive counts for the loops below.
    if (frame.data == nullptr ||
        !startAudio(frame.sampleRate, frame.channels, frame.samples, frame.timecode, out, start)) {
        return false;
    }
    // The samples start at byte 12 + 32 = 44, a multiple of four, which keeps the `float` accesses
    // aligned.
    auto* planar = reinterpret_cast<float*>(out.data() + start);
    for (int c = 0; c < frame.channels; ++c) {
        float* row = planar + std::size_t(c) * std::size_t(frame.samples);
        for (int s = 0; s < frame.samples; ++s) {
            // With 2 channels and 3 samples, channel 1 of sample 0 is read from index 1 and
            // written to index 3: the order goes from L0 R0 L1 R1 L2 R2 to L0 L1 L2 R0 R1 R2.
            row[s] = frame.data[std::size_t(s) * std::size_t(frame.channels) + std::size_t(c)];
        }
    }
    return true;
}

bool encodeAudioPlanar(AudioFrame const& frame, std::vector<std::uint8_t>& out)
{
    std::size_t start = 0;
    if (frame.data == nullptr || frame.channelStride < frame.samples * int(sizeof(float)) ||
        !startAudio(frame.sampleRate, frame.channels, frame.samples, frame.timecode, out, start)) {
        return false;
    }
    auto const* source = reinterpret_cast<std::uint8_t const*>(frame.data);
    for (int c = 0; c < frame.channels; ++c) {
        // `channelStride` counts bytes and may exceed a row; the message drops the gaps. For 480
        // samples with a stride of 2048, channel 1 is read from byte 2048 and written 1920 bytes
        // after the start.
        std::memcpy(out.data() + start + std::size_t(c) * std::size_t(frame.samples) * sizeof(float),
                    source + std::size_t(c) * std::size_t(frame.channelStride),
                    std::size_t(frame.samples) * sizeof(float));
    }
    return true;
}

void encodeMetadata(std::string const& text, std::int64_t timecode, std::vector<std::uint8_t>& out)
{
    std::size_t const bytes = std::min<std::size_t>(text.size(), MaxMetadataBytes);
    out.assign(HeaderSize + MetadataHeadSize + bytes, 0);
    writeHeader(out, Type::Metadata, MetadataHeadSize + bytes);
    put<std::int64_t>(out, HeaderSize, timecode);
    std::memcpy(out.data() + HeaderSize + MetadataHeadSize, text.data(), bytes);
}

void encodeHello(std::string const& name, std::vector<std::uint8_t>& out)
{
    std::size_t const bytes = std::min<std::size_t>(name.size(), MaxHelloPayload);
    out.assign(HeaderSize + bytes, 0);
    writeHeader(out, Type::Hello, bytes);
    std::memcpy(out.data() + HeaderSize, name.data(), bytes);
}

void encodePing(std::vector<std::uint8_t>& out)
{
    out.assign(HeaderSize, 0);
    writeHeader(out, Type::Ping, 0);
}

void encodeHeader(Type type, std::uint32_t length, std::vector<std::uint8_t>& out)
{
    out.assign(HeaderSize, 0);
    writeHeader(out, type, length);
}

bool decodeVideo(std::vector<std::uint8_t> const& payload, VideoView& view)
{
    // The payload's real size is passed as the claimed length, so the head must account for it
    // exactly. That keeps the metadata and pixel ranges used below inside the buffer.
    if (payload.size() < VideoHeadSize ||
        !MessageReader::checkHead(Type::Video, payload.data(), VideoHeadSize, std::uint32_t(payload.size())).empty()) {
        return false;
    }
    std::uint8_t const* p = payload.data();
    VideoFrame& f = view.frame;
    // Clears what a reused view held. The pixel and metadata pointers are not set from the payload
    // here: the caller gets the text in `view.metadata` and finds the pixels through
    // `pixelOffset`.
    f = VideoFrame{};
    f.width = get<std::int32_t>(p, 0);
    f.height = get<std::int32_t>(p, 4);
    f.fourCC = get<std::uint32_t>(p, 8);
    f.frameRateN = get<std::int32_t>(p, 12);
    f.frameRateD = get<std::int32_t>(p, 16);
    f.pictureAspectRatio = get<float>(p, 20);
    int const format = get<std::int32_t>(p, 24);
    f.frameFormat =
        format >= FrameFormatInterleaved && format <= FrameFormatField1 ? FrameFormat(format) : FrameFormatProgressive;
    f.lineStride = get<std::int32_t>(p, 28);
    f.timecode = get<std::int64_t>(p, 32);
    std::uint32_t const metadata = get<std::uint32_t>(p, 40);
    view.metadata.assign(reinterpret_cast<char const*>(p + VideoHeadSize), metadata);
    // Metadata is text: a NUL inside would cut it short for the reader, so it ends there.
    view.metadata.resize(std::strlen(view.metadata.c_str()));
    // Uses the claimed byte count, not the length of the text after it was cut: 10 bytes holding
    // only "ab" before a NUL still put the pixels at 48 + 16 = 64.
    view.pixelOffset = VideoHeadSize + padded(metadata);
    return true;
}

bool decodeAudio(std::vector<std::uint8_t> const& payload, AudioView& view)
{
    if (payload.size() < AudioHeadSize ||
        !MessageReader::checkHead(Type::Audio, payload.data(), AudioHeadSize, std::uint32_t(payload.size())).empty()) {
        return false;
    }
    std::uint8_t const* p = payload.data();
    view.sampleRate = get<std::int32_t>(p, 0);
    view.channels = get<std::int32_t>(p, 4);
    view.samples = get<std::int32_t>(p, 8);
    view.timecode = get<std::int64_t>(p, 16);
    std::uint32_t const metadata = get<std::uint32_t>(p, 24);
    view.metadata.assign(reinterpret_cast<char const*>(p + AudioHeadSize), metadata);
    view.metadata.resize(std::strlen(view.metadata.c_str()));
    view.sampleOffset = AudioHeadSize + padded(metadata);
    return true;
}

bool decodeMetadata(std::vector<std::uint8_t> const& payload, std::string& text, std::int64_t& timecode)
{
    // The size test on the left guards the subtraction, which would wrap for a payload shorter
    // than the timecode.
    if (payload.size() < MetadataHeadSize || payload.size() - MetadataHeadSize > MaxMetadataBytes) {
        return false;
    }
    timecode = get<std::int64_t>(payload.data(), 0);
    text.assign(reinterpret_cast<char const*>(payload.data() + MetadataHeadSize), payload.size() - MetadataHeadSize);
    text.resize(std::strlen(text.c_str()));
    return true;
}

std::string MessageReader::checkHeader(std::uint32_t magic, std::uint32_t type, std::uint32_t length)
{
    if (magic != Magic) {
        return "not a message of this runtime";
    }
    // There is no `default`, so an unlisted value falls through to the final return. The enum's
    // fixed 32-bit type makes the cast valid for whatever number arrives.
    switch (Type(type)) {
    case Type::Hello:
        return length <= MaxHelloPayload ? std::string() : "hello too long";
    case Type::Metadata:
        return length >= MetadataHeadSize && length - MetadataHeadSize <= MaxMetadataBytes
                   ? std::string()
                   : "metadata length out of range";
    case Type::Video:
        return length >= VideoHeadSize && length <= MaxVideoPayload ? std::string() : "picture length out of range";
    case Type::Audio:
        return length >= AudioHeadSize && length <= MaxAudioPayload ? std::string() : "sound length out of range";
    case Type::Ping:
        return length == 0 ? std::string() : "ping with a payload";
    }
    return "unknown message type " + std::to_string(type);
}

// Reads only the fixed head, so it can run before the pixels or samples arrive. `length` is the
// whole payload's claimed size. Types without a fixed head pass without `head` being read.
std::string MessageReader::checkHead(Type type, std::uint8_t const* head, std::size_t headBytes, std::uint32_t length)
{
    if (type == Type::Video) {
        if (headBytes < VideoHeadSize) {
            return "picture head cut";
        }
        int const width = get<std::int32_t>(head, 0);
        int const height = get<std::int32_t>(head, 4);
        std::uint32_t const code = get<std::uint32_t>(head, 8);
        int const stride = get<std::int32_t>(head, 28);
        std::uint32_t const metadata = get<std::uint32_t>(head, 40);
        if (!knownFourCC(code)) {
            return "unknown FourCC " + std::to_string(code);
        }
        if (width <= 0 || height <= 0 || width > MaxDimension || height > MaxDimension) {
            return "picture size out of range";
        }
        if (stride < minimalLineStride(code, width)) {
            return "line stride below a row";
        }
        std::uint64_t const pixels = pictureBytes(code, width, height, stride);
        // FourCC, size and shortest stride have passed by now, so 0 can only mean a stride above
        // the upper bound.
        if (pixels == 0) {
            return "line stride out of range";
        }
        if (metadata > MaxMetadataBytes) {
            return "picture metadata too long";
        }
        if (VideoHeadSize + padded(metadata) + pixels != length) {
            return "picture length does not match its layout";
        }
        return {};
    }
    if (type == Type::Audio) {
        if (headBytes < AudioHeadSize) {
            return "sound head cut";
        }
        int const rate = get<std::int32_t>(head, 0);
        int const channels = get<std::int32_t>(head, 4);
        int const samples = get<std::int32_t>(head, 8);
        std::uint32_t const metadata = get<std::uint32_t>(head, 24);
        if (!audioShapeValid(rate, channels, samples)) {
            return "sound shape out of range";
        }
        if (metadata > MaxMetadataBytes) {
            return "sound metadata too long";
        }
        if (audioPayloadBytes(channels, samples, metadata) != length) {
            return "sound length does not match its layout";
        }
        return {};
    }
    return {};
}

// Progress lives in the members, so a call that ends with `NeedMore` in the middle of a header or
// payload is resumed by the next one. It returns after one message even if more bytes wait in the
// socket, so the caller has to call again to get them.
MessageReader::Result MessageReader::read(int fd, Message& message, std::string& why)
{
    for (;;) {
        if (!m_inPayload) {
            // Asks only for what the header still lacks, so payload bytes stay in the socket and
            // are later received straight into `m_payload`.
            ssize_t const got = ::recv(fd, m_header + m_headerFilled, HeaderSize - m_headerFilled, 0);
            if (got == 0) {
                return Result::Closed;
            }
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno == EAGAIN || errno == EWOULDBLOCK ? Result::NeedMore : Result::Closed;
            }
            m_headerFilled += std::size_t(got);
            if (m_headerFilled < HeaderSize) {
                continue;
            }
            std::uint32_t const magic = get<std::uint32_t>(m_header, 0);
            std::uint32_t const type = get<std::uint32_t>(m_header, 4);
            std::uint32_t const length = get<std::uint32_t>(m_header, 8);
            why = checkHeader(magic, type, length);
            if (!why.empty()) {
                return Result::Refused;
            }
            m_type = Type(type);
            m_length = length;
            m_inPayload = true;
            m_headChecked = false;
            m_payload.clear();
            m_payloadFilled = 0;
        }
        // Hello, metadata and ping have a head size of 0, so they pass the check below at once,
        // before a payload byte is read.
        std::size_t const headSize = m_type == Type::Video ? VideoHeadSize : m_type == Type::Audio ? AudioHeadSize : 0;
        if (!m_headChecked && m_payloadFilled >= headSize) {
            why = checkHead(m_type, m_payload.data(), m_payloadFilled, m_length);
            if (!why.empty()) {
                return Result::Refused;
            }
            m_headChecked = true;
        }
        // Tested before receiving because a ping has no payload: a `recv` of zero bytes would
        // return 0 and be taken for a closed connection.
        if (m_payloadFilled == m_length) {
            message.type = m_type;
            // Hands the buffer over without copying it. The resets that follow make the next call
            // start with a header.
            message.payload.swap(m_payload);
            message.payload.resize(m_length);
            m_payload = {};
            m_inPayload = false;
            m_headerFilled = 0;
            m_payloadFilled = 0;
            return Result::Message;
        }
        // Until the head is checked, read no more than the head: its claims decide whether the rest is wanted.
        std::size_t const want = m_headChecked ? m_length : std::min<std::size_t>(m_length, headSize);
        if (m_payloadFilled == m_payload.size()) {
            // Grow only when full, by at least a step and at most doubling: the buffer stays within twice what
            // arrived (and never above the claim), and a large picture is copied a handful of times, not per step.
            std::size_t const size = m_payload.size();
            std::size_t const target = std::min(want, std::max(size + GrowStep, size * 2));
            // A 5 MiB picture goes through sizes of 48 bytes, 1 MiB + 48, 2 MiB + 96, 4 MiB + 192
            // and 5 MiB. `want` is above the filled count here, so the `recv` below is never asked
            // for zero bytes.
            m_payload.reserve(target);
            m_payload.resize(target);
        }
        ssize_t const got = ::recv(fd, m_payload.data() + m_payloadFilled, m_payload.size() - m_payloadFilled, 0);
        if (got == 0) {
            return Result::Closed;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno == EAGAIN || errno == EWOULDBLOCK ? Result::NeedMore : Result::Closed;
        }
        m_payloadFilled += std::size_t(got);
    }
}

std::string encodeAnnouncement(std::string const& name, std::uint16_t port)
{
    return "VZNDI1 " + std::to_string(port) + " " + name.substr(0, MaxNameBytes);
}

bool decodeAnnouncement(char const* data, std::size_t size, std::string& name, std::uint16_t& port)
{
    static constexpr char prefix[] = "VZNDI1 ";
    std::size_t const prefixSize = sizeof(prefix) - 1;
    // The longest form is the prefix, five digits, a space and the name: 7 + 6 + 1000 = 1013
    // bytes. The lower bound comes first so that `memcmp` stays inside the datagram.
    if (size <= prefixSize || size > prefixSize + 6 + MaxNameBytes || std::memcmp(data, prefix, prefixSize) != 0) {
        return false;
    }
    std::size_t at = prefixSize;
    unsigned value = 0;
    std::size_t digits = 0;
    // Five digits at most keep `value` below 100000, so it cannot overflow. "123456" stops at
    // 12345 and is refused because a 6 follows instead of a space.
    while (at < size && data[at] >= '0' && data[at] <= '9' && digits < 5) {
        value = value * 10 + unsigned(data[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0 || value == 0 || value > 65535 || at >= size || data[at] != ' ') {
        return false;
    }
    ++at;
    if (at >= size) {
        return false;
    }
    std::string text(data + at, size - at);
    // The bound on the whole datagram is not enough: with a one-digit port it would let a name of
    // 1004 bytes through.
    if (text.size() > MaxNameBytes) {
        return false;
    }
    for (char c : text) {
        if (c == '\0' || c == '\n' || c == '\r') {
            return false;
        }
    }
    // The outputs are written only after the last test, so a refused datagram leaves the caller's
    // values alone.
    name = std::move(text);
    port = std::uint16_t(value);
    return true;
}

} // namespace platform::ndi::wire
