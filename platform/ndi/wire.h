#pragma once

// The messages senders and receivers of our NDI runtime exchange over TCP, and the announcements senders send
// by UDP multicast.
//
// A message is a 12-byte header (magic "VZNM", type, payload length; little-endian 32-bit values) and its
// payload. Pictures and sound carry a fixed head, their metadata padded to 16 bytes, then the pixels or the planar
// float samples, so that these start 16-byte aligned in a payload buffer. Every length a peer claims is checked
// against the limits below and against the layout its head describes before anything of that size is allocated;
// a payload buffer grows only as the bytes arrive, so a peer that claims much and sends little costs little.

#include "platform/ndi/runtime_api.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::ndi::wire {

constexpr std::uint32_t Magic = fourCC('V', 'Z', 'N', 'M');
constexpr std::size_t HeaderSize = 12;

enum class Type : std::uint32_t
{
    // Receiver to sender, first on every connection: the receiver's name.
    Hello = 1,
    // Either way: a timecode and XML text.
    Metadata = 2,
    Video = 3,
    Audio = 4,
    // Either way, once a second while nothing else goes: the peer is alive.
    Ping = 5,
};

constexpr int MaxDimension = 16384;
constexpr std::uint32_t MaxVideoPayload = 160u << 20;
constexpr std::uint32_t MaxAudioPayload = 32u << 20;
constexpr std::uint32_t MaxMetadataBytes = 1u << 20;
constexpr std::uint32_t MaxHelloPayload = 4096;
constexpr int MaxChannels = 32;
constexpr int MaxSampleRate = 768000;
constexpr int MaxAudioSamples = 192000;

constexpr std::size_t VideoHeadSize = 48;
constexpr std::size_t AudioHeadSize = 32;
constexpr std::size_t MetadataHeadSize = 8;

// Bytes of a picture in that FourCC with that line stride (planes as runtime_api.h describes them), or 0 when the
// FourCC is unknown, a size is out of range or the stride is shorter than a row.
std::uint64_t pictureBytes(std::uint32_t fourCC, int width, int height, int lineStride);
// The shortest line stride a row of that FourCC and width takes; 0 for an unknown FourCC.
int minimalLineStride(std::uint32_t fourCC, int width);

inline std::size_t padded(std::size_t bytes)
{
    return (bytes + 15) & ~std::size_t(15);
}

// Whole messages, header included. False (and nothing written) when the frame cannot be sent: a size or FourCC
// out of range, a stride below a row.
bool encodeVideo(VideoFrame const& frame, std::vector<std::uint8_t>& out);
// Interleaved input; the message carries planar samples.
bool encodeAudioInterleaved(AudioFrameInterleaved32f const& frame, std::vector<std::uint8_t>& out);
bool encodeAudioPlanar(AudioFrame const& frame, std::vector<std::uint8_t>& out);
void encodeMetadata(std::string const& text, std::int64_t timecode, std::vector<std::uint8_t>& out);
void encodeHello(std::string const& name, std::vector<std::uint8_t>& out);
void encodePing(std::vector<std::uint8_t>& out);
// A bare header, for tests that build messages of their own.
void encodeHeader(Type type, std::uint32_t length, std::vector<std::uint8_t>& out);

struct VideoView
{
    VideoFrame frame{};
    std::string metadata;
    // Offset of the pixels in the payload.
    std::size_t pixelOffset = 0;
};

struct AudioView
{
    int sampleRate = 0;
    int channels = 0;
    int samples = 0;
    std::int64_t timecode = 0;
    std::string metadata;
    std::size_t sampleOffset = 0;
};

// Payload decoders for complete, already checked payloads; false for a payload that does not hold together.
bool decodeVideo(std::vector<std::uint8_t> const& payload, VideoView& view);
bool decodeAudio(std::vector<std::uint8_t> const& payload, AudioView& view);
bool decodeMetadata(std::vector<std::uint8_t> const& payload, std::string& text, std::int64_t& timecode);

struct Message
{
    Type type = Type::Ping;
    std::vector<std::uint8_t> payload;
};

// Reads messages from a non-blocking socket. One reader per connection, used by one thread.
class MessageReader
{
public:
    enum class Result
    {
        // `message` holds a whole, checked message.
        Message,
        // The socket has nothing more for now.
        NeedMore,
        // The peer closed the connection (or it broke).
        Closed,
        // The peer sent something this runtime does not take; `why` says what. Close the connection.
        Refused,
    };

    Result read(int fd, Message& message, std::string& why);

    // Bytes of payload buffer held now (for tests of memory bounds).
    std::size_t buffered() const { return m_payload.capacity(); }

    // The checks of a head (a header, or the fixed start of a payload) once its bytes are in; empty when it is
    // good. Public for the tests of the framing.
    static std::string checkHeader(std::uint32_t magic, std::uint32_t type, std::uint32_t length);
    static std::string checkHead(Type type, std::uint8_t const* head, std::size_t headBytes, std::uint32_t length);

private:
    std::uint8_t m_header[HeaderSize] = {};
    std::size_t m_headerFilled = 0;
    bool m_inPayload = false;
    Type m_type = Type::Ping;
    std::uint32_t m_length = 0;
    bool m_headChecked = false;
    std::vector<std::uint8_t> m_payload;
    std::size_t m_payloadFilled = 0;
};

// Announcements: "VZNDI1 <port> <name>" in one datagram.
constexpr char const* AnnounceGroup = "239.255.42.99";
constexpr std::uint16_t AnnouncePort = 5960;
constexpr std::size_t MaxNameBytes = 1000;

std::string encodeAnnouncement(std::string const& name, std::uint16_t port);
bool decodeAnnouncement(char const* data, std::size_t size, std::string& name, std::uint16_t& port);

} // namespace platform::ndi::wire
