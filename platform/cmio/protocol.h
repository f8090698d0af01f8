#pragma once

#include "platform/cmio/types.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <sys/types.h>

// The messages between the two halves, inside the layer only. Every message is a 16-byte header followed by its
// payload, all little-endian:
//   u32 magic "VZCM" (bytes 'V' 'Z' 'C' 'M'), u16 version, u16 type, u32 request id, u32 payload length.
// A reply carries its request's type with replyFlag set and the request's id; its payload starts with an i32
// status. Notifications (request id 0) go from the server to the client unasked.
namespace platform::cmio::protocol {

constexpr std::uint32_t magic = 0x4D435A56;
// 2: the frame's answer is no longer waited for (it arrives with the next messages), and the extension tells of
// changed device properties unasked. sinkStopped came later under the same version: it only goes to a connection
// whose sink the extension ends unasked, and a client that does not know it closes the link, which ends its frames
// all the same.
constexpr std::uint16_t version = 2;
constexpr std::size_t headerSize = 16;
// Property values are small; nothing of the pixels travels in a message.
constexpr std::uint32_t maxPayload = 64 * 1024 + 64;
constexpr std::uint32_t maxPropertySize = 64 * 1024;
constexpr std::uint32_t maxStringSize = 4096;
// Frames are bounded so that a peer cannot make the other side map absurd sizes.
constexpr std::uint32_t maxFrameDimension = 16384;
constexpr std::uint16_t replyFlag = 0x8000;

enum Type : std::uint16_t
{
    hello = 1,                  // u32 protocol version
    listDevices = 2,            // -
    getPropertyDataSize = 3,    // address
    getPropertyData = 4,        // address, u32 capacity
    setPropertyData = 5,        // address, u32 size, bytes
    hasProperty = 6,            // address
    isPropertySettable = 7,     // address
    copyBufferQueue = 8,        // u32 stream
    startStream = 9,            // u32 device, u32 stream
    stopStream = 10,            // u32 device, u32 stream
    enqueueFrame = 11,          // see FrameMessage; the buffer's descriptor rides along when flagged
    forgetBuffers = 12,         // u32 count, u64 buffer ids (no reply)
    bufferConsumed = 0x4001,    // notification: u64 sequence, u64 buffer id
    propertiesChanged = 0x4002, // notification: u32 object, u32 count, count x u32 selector (at most 64)
    sinkStopped = 0x4003,       // notification: u32 stream; the extension ended this connection's sink unasked
};

// An address on the wire: u32 object, u32 selector, u32 scope, u32 element.
constexpr std::size_t addressSize = 16;
// Selectors one propertiesChanged notification may carry.
constexpr std::uint32_t maxChangedSelectors = 64;

constexpr std::uint32_t frameFlagDescriptor = 1;
struct FrameMessage
{
    std::uint32_t stream = 0;
    std::uint32_t flags = 0; // frameFlagDescriptor: the buffer's memfd is attached (its first use)
    std::uint64_t bufferId = 0;
    std::uint64_t sequence = 0;
    std::int64_t presentationTime = 0;
    std::uint32_t pixelFormat = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bytesPerRow = 0;
};
constexpr std::size_t frameMessageSize = 48;

struct Message
{
    std::uint16_t type = 0;
    std::uint32_t requestId = 0;
    std::vector<std::uint8_t> payload;
    // A descriptor that came with the message (closed by whoever takes it), or -1.
    int fd = -1;
};

class Writer
{
public:
    Writer& u16(std::uint16_t value);
    Writer& u32(std::uint32_t value);
    Writer& i32(std::int32_t value) { return u32(std::uint32_t(value)); }
    Writer& u64(std::uint64_t value);
    Writer& i64(std::int64_t value) { return u64(std::uint64_t(value)); }
    Writer& bytes(void const* data, std::size_t size);
    Writer& sizedBytes(void const* data, std::uint32_t size); // u32 size, then the bytes
    std::vector<std::uint8_t>& data() { return m_data; }

private:
    std::vector<std::uint8_t> m_data;
};

// Reads a payload; every read past the end sets failed() and yields 0 / nothing.
class Reader
{
public:
    explicit Reader(std::vector<std::uint8_t> const& data) : m_data(data) {}
    std::uint32_t u32();
    std::int32_t i32() { return std::int32_t(u32()); }
    std::uint64_t u64();
    std::int64_t i64() { return std::int64_t(u64()); }
    // u32 size (at most limit), then that many bytes.
    std::vector<std::uint8_t> sizedBytes(std::uint32_t limit);
    bool failed() const { return m_failed; }
    // Everything read, nothing left over, nothing missing.
    bool complete() const { return !m_failed && m_offset == m_data.size(); }

private:
    bool take(std::size_t size);
    std::vector<std::uint8_t> const& m_data;
    std::size_t m_offset = 0;
    bool m_failed = false;
};

std::vector<std::uint8_t> encode(std::uint16_t type, std::uint32_t requestId, std::vector<std::uint8_t> const& payload);
void writeFrame(Writer& writer, FrameMessage const& frame);
bool readFrame(Reader& reader, FrameMessage& frame);

// What a stream socket delivered so far, as whole messages, each with the descriptors that came with its own bytes.
// Every read stops at the end of the message being read, so that descriptors the kernel hands over with a read are
// known to belong to that message and to no other.
class Receiver
{
public:
    ~Receiver();
    enum class Result
    {
        ok, // data taken in (possibly no whole message yet)
        wouldBlock,
        closed,    // the peer closed its end
        malformed, // the peer broke the rules; close the connection
    };
    // One recvmsg on a non-blocking socket. A malformed header, a control message other than descriptors, a
    // truncated one, or more than one descriptor with one message is malformed.
    Result receive(int socket);
    // The next whole message, if one is there. descriptorWanted(message) says whether the message takes a
    // descriptor: it must then have come with exactly one, else with none. A message that breaks this sets
    // malformed() and yields nothing; its descriptors are closed.
    bool next(Message& message, bool (*descriptorWanted)(Message const&));
    bool malformed() const { return m_malformed; }

private:
    struct Received
    {
        Message message;
        std::vector<int> fds;
    };
    void fail();

    // The bytes of the message being read, and the descriptors that came with them.
    std::vector<std::uint8_t> m_buffer;
    std::vector<int> m_fds;
    std::deque<Received> m_ready;
    bool m_malformed = false;
};

// Sends all bytes on a blocking socket, the descriptor (when fd >= 0) with the first of them. False, with errno
// set, when the peer is gone or the socket's send time-out ran out.
bool sendAll(int socket, std::vector<std::uint8_t> const& bytes, int fd);

// One sendmsg of the bytes with the flags, the descriptor attached when fd >= 0. The result and errno are
// sendmsg's.
ssize_t sendWithDescriptor(int socket, void const* data, std::size_t size, int fd, int flags);

// The 4-character name of a FourCC, for property names.
std::string fourCCText(FourCC code);

} // namespace platform::cmio::protocol
