#include "platform/cmio/protocol.h"

#include "platform/cmio/little_endian.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace platform::cmio {

std::string propertyName(PropertyAddress const& address)
{
    if (address.scope == scopeGlobal && address.element == 0) {
        if (address.selector == selector::transportType)
            return propertyTransportType;
        if (address.selector == selector::model)
            return propertyModel;
    }
    char element[8];
    std::snprintf(element, sizeof element, "%04u", unsigned(address.element % 10000));
    return "4cc_" + protocol::fourCCText(address.selector) + "_" + protocol::fourCCText(address.scope) + "_" + element;
}

std::int64_t hostTimeNanoseconds()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace platform::cmio

namespace platform::cmio::protocol {

namespace {

// Room for more descriptors than any message takes, so that a few too many are seen and refused; beyond that the
// kernel truncates the control data and says so.
constexpr std::size_t maxReceivedFds = 4;

using little_endian::load16;
using little_endian::load32;

} // namespace

Writer& Writer::u16(std::uint16_t value)
{
    m_data.push_back(std::uint8_t(value));
    m_data.push_back(std::uint8_t(value >> 8));
    return *this;
}

Writer& Writer::u32(std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        m_data.push_back(std::uint8_t(value >> shift));
    return *this;
}

Writer& Writer::u64(std::uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8)
        m_data.push_back(std::uint8_t(value >> shift));
    return *this;
}

Writer& Writer::bytes(void const* data, std::size_t size)
{
    auto const* p = static_cast<std::uint8_t const*>(data);
    if (size)
        m_data.insert(m_data.end(), p, p + size);
    return *this;
}

Writer& Writer::sizedBytes(void const* data, std::uint32_t size)
{
    u32(size);
    return bytes(data, size);
}

bool Reader::take(std::size_t size)
{
    if (m_failed || m_data.size() - m_offset < size) {
        m_failed = true;
        return false;
    }
    return true;
}

std::uint32_t Reader::u32()
{
    if (!take(4))
        return 0;
    std::uint32_t const value = load32(m_data.data() + m_offset);
    m_offset += 4;
    return value;
}

std::uint64_t Reader::u64()
{
    std::uint64_t const low = u32();
    std::uint64_t const high = u32();
    return m_failed ? 0 : low | high << 32;
}

std::vector<std::uint8_t> Reader::sizedBytes(std::uint32_t limit)
{
    std::uint32_t const size = u32();
    if (m_failed || size > limit || !take(size)) {
        m_failed = true;
        return {};
    }
    std::vector<std::uint8_t> result(m_data.begin() + std::ptrdiff_t(m_offset),
                                     m_data.begin() + std::ptrdiff_t(m_offset + size));
    m_offset += size;
    return result;
}

std::vector<std::uint8_t> encode(std::uint16_t type, std::uint32_t requestId, std::vector<std::uint8_t> const& payload)
{
    Writer writer;
    writer.u32(magic).u16(version).u16(type).u32(requestId).u32(std::uint32_t(payload.size()));
    writer.bytes(payload.data(), payload.size());
    return std::move(writer.data());
}

void writeFrame(Writer& writer, FrameMessage const& frame)
{
    writer.u32(frame.stream).u32(frame.flags).u64(frame.bufferId).u64(frame.sequence).i64(frame.presentationTime);
    writer.u32(frame.pixelFormat).u32(frame.width).u32(frame.height).u32(frame.bytesPerRow);
}

bool readFrame(Reader& reader, FrameMessage& frame)
{
    frame.stream = reader.u32();
    frame.flags = reader.u32();
    frame.bufferId = reader.u64();
    frame.sequence = reader.u64();
    frame.presentationTime = reader.i64();
    frame.pixelFormat = reader.u32();
    frame.width = reader.u32();
    frame.height = reader.u32();
    frame.bytesPerRow = reader.u32();
    return reader.complete();
}

Receiver::~Receiver()
{
    fail();
}

void Receiver::fail()
{
    m_malformed = true;
    for (int fd : m_fds)
        ::close(fd);
    m_fds.clear();
    for (Received& received : m_ready)
        for (int fd : received.fds)
            ::close(fd);
    m_ready.clear();
    m_buffer.clear();
}

Receiver::Result Receiver::receive(int socket)
{
    if (m_malformed)
        return Result::malformed;
    // Never past the end of the message being read: the kernel hands a descriptor over with the first byte sent
    // along with it, so whatever comes with this read was sent with this message's bytes.
    std::size_t const used = m_buffer.size();
    std::size_t wanted = headerSize - used;
    if (used >= headerSize)
        wanted = headerSize + load32(m_buffer.data() + 12) - used;
    m_buffer.resize(used + wanted);
    iovec io = {m_buffer.data() + used, wanted};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * maxReceivedFds)];
    msghdr message = {};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t received;
    do
        received = ::recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    while (received < 0 && errno == EINTR);
    m_buffer.resize(used + std::size_t(received > 0 ? received : 0));
    if (received < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? Result::wouldBlock : Result::closed;

    // Every descriptor is taken into our keeping first, so that a refusal closes all of them.
    bool bad = (message.msg_flags & MSG_CTRUNC) != 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) {
            bad = true;
            continue;
        }
        std::size_t const count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
            m_fds.push_back(fd);
        }
    }
    // No message takes more than one descriptor.
    if (bad || m_fds.size() > 1) {
        fail();
        return Result::malformed;
    }
    if (received == 0)
        return Result::closed;

    if (m_buffer.size() < headerSize)
        return Result::ok;
    std::uint8_t const* p = m_buffer.data();
    std::uint32_t const length = load32(p + 12);
    if (load32(p) != magic || load16(p + 4) != version || length > maxPayload) {
        fail();
        return Result::malformed;
    }
    if (m_buffer.size() < headerSize + length)
        return Result::ok;
    Received whole;
    whole.message.type = load16(p + 6);
    whole.message.requestId = load32(p + 8);
    whole.message.payload.assign(p + headerSize, p + headerSize + length);
    whole.fds.swap(m_fds);
    m_ready.push_back(std::move(whole));
    m_buffer.clear();
    return Result::ok;
}

bool Receiver::next(Message& message, bool (*descriptorWanted)(Message const&))
{
    if (m_malformed || m_ready.empty())
        return false;
    Received received = std::move(m_ready.front());
    m_ready.pop_front();
    bool const wanted = descriptorWanted && descriptorWanted(received.message);
    if (received.fds.size() != (wanted ? 1u : 0u)) {
        for (int fd : received.fds)
            ::close(fd);
        fail();
        return false;
    }
    message = std::move(received.message);
    message.fd = wanted ? received.fds.front() : -1;
    return true;
}

ssize_t sendWithDescriptor(int socket, void const* data, std::size_t size, int fd, int flags)
{
    iovec io = {const_cast<void*>(data), size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message = {};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    }
    return ::sendmsg(socket, &message, flags);
}

bool sendAll(int socket, std::vector<std::uint8_t> const& bytes, int fd)
{
    std::size_t sent = 0;
    bool fdPending = fd >= 0;
    while (sent < bytes.size()) {
        ssize_t const result =
            sendWithDescriptor(socket, bytes.data() + sent, bytes.size() - sent, fdPending ? fd : -1, MSG_NOSIGNAL);
        if (result < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        fdPending = false;
        sent += std::size_t(result);
    }
    return true;
}

std::string fourCCText(FourCC code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        char const c = char(code >> (24 - 8 * i));
        text[std::size_t(i)] = c >= 0x20 && c < 0x7f ? c : '?';
    }
    return text;
}

} // namespace platform::cmio::protocol
