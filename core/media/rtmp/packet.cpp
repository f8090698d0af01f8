#include "core/media/rtmp/packet.h"

#include "core/media/rtmp/librtmp_text.h"

#include <librtmp/amf.h>
#include <librtmp/rtmp.h>

#include <cstring>
#include <limits>
#include <stdexcept>

namespace core::network::rtmp {

namespace {

using detail::aval;
using detail::utf8UpToNul;

constexpr std::uint32_t kInitialCapacity = 100;

std::uint64_t encodedStringSize(QByteArray const& utf8)
{
    return static_cast<std::uint64_t>(utf8.size()) + (utf8.size() < 65536 ? 3 : 5);
}

} // namespace

Packet::Packet() : m_body(new char[kInitialCapacity]), m_capacity(kInitialCapacity) {}

Packet::~Packet() = default;

void Packet::reserve(std::uint64_t room)
{
    std::uint64_t const needed = static_cast<std::uint64_t>(m_size) + room;
    if (needed <= m_capacity)
        return;
    if (needed > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("RTMP packet too large");
    std::unique_ptr<char[]> grown(new char[needed]);
    if (m_size > 0)
        std::memcpy(grown.get(), m_body.get(), m_size);
    m_body = std::move(grown);
    m_capacity = static_cast<std::uint32_t>(needed);
}

void Packet::write(char const* data, long length)
{
    if (length <= 0)
        return;
    reserve(static_cast<std::uint64_t>(length));
    std::memcpy(m_body.get() + m_size, data, static_cast<std::size_t>(length));
    m_size += static_cast<std::uint32_t>(length);
}

Packet& Packet::operator<<(unsigned char byte)
{
    write(reinterpret_cast<char const*>(&byte), 1);
    return *this;
}

Packet& Packet::operator<<(signed char byte)
{
    write(reinterpret_cast<char const*>(&byte), 1);
    return *this;
}

Packet& Packet::operator<<(QByteArray const& bytes)
{
    write(bytes.constData(), bytes.size());
    return *this;
}

void Packet::set(unsigned long index, unsigned char value)
{
    if (index >= m_size)
        throw std::runtime_error("Index out of range");
    m_body[index] = static_cast<char>(value);
}

unsigned char Packet::operator[](unsigned long index) const
{
    if (index >= m_size)
        throw std::runtime_error("Index out of range");
    return static_cast<unsigned char>(m_body[index]);
}

void Packet::reset()
{
    m_size = 0;
    m_packetType = 0;
    m_timestamp = 0;
    m_headerType = 0;
    m_absoluteTimestamp = 0;
    m_channel = 4;
}

QSharedPointer<RTMPPacket> Packet::createRtmpPacket(int messageStreamId) const
{
    auto* packet = new RTMPPacket{};
    if (!RTMPPacket_Alloc(packet, m_size)) {
        delete packet;
        throw std::runtime_error("can't allocate RTMPPacket");
    }
    RTMPPacket_Reset(packet);
    packet->m_headerType = m_headerType;
    packet->m_packetType = m_packetType;
    packet->m_hasAbsTimestamp = m_absoluteTimestamp;
    packet->m_nChannel = m_channel;
    packet->m_nTimeStamp = static_cast<std::uint32_t>(m_timestamp);
    packet->m_nBodySize = m_size;
    packet->m_nInfoField2 = messageStreamId;
    if (m_size > 0)
        std::memcpy(packet->m_body, m_body.get(), m_size);
    return QSharedPointer<RTMPPacket>(packet, [](RTMPPacket* p) {
        RTMPPacket_Reset(p);
        RTMPPacket_Free(p);
        delete p;
    });
}

// librtmp's encoders write into [output, end) and give null when the item does not fit; its string encoders ask
// for room of the long form even for a short string, so two bytes more than the item's size are made free.
template <typename Encode> void Packet::encode(std::uint64_t encodedSize, Encode&& encodeInto)
{
    char* written = encodeInto(m_body.get() + m_size, m_body.get() + m_capacity);
    if (!written) {
        reserve(encodedSize + 2);
        written = encodeInto(m_body.get() + m_size, m_body.get() + m_capacity);
        if (!written)
            throw std::runtime_error("AMF encoding failed");
    }
    m_size = static_cast<std::uint32_t>(written - m_body.get());
}

void Packet::encodeInt16(unsigned short value)
{
    encode(2, [&](char* out, char* end) { return AMF_EncodeInt16(out, end, static_cast<short>(value)); });
}

void Packet::encodeInt24(unsigned int value)
{
    encode(3, [&](char* out, char* end) { return AMF_EncodeInt24(out, end, static_cast<int>(value)); });
}

void Packet::encodeInt32(unsigned int value)
{
    encode(4, [&](char* out, char* end) { return AMF_EncodeInt32(out, end, static_cast<int>(value)); });
}

void Packet::encodeInt32LE(int value)
{
    auto const bits = static_cast<std::uint32_t>(value);
    char const bytes[4] = {static_cast<char>(bits & 0xff), static_cast<char>((bits >> 8) & 0xff),
                           static_cast<char>((bits >> 16) & 0xff), static_cast<char>((bits >> 24) & 0xff)};
    write(bytes, 4);
}

void Packet::encodeNumber(double value)
{
    encode(9, [&](char* out, char* end) { return AMF_EncodeNumber(out, end, value); });
}

void Packet::encodeQString(QString const& value)
{
    QByteArray const utf8 = utf8UpToNul(value);
    AVal const text = aval(utf8);
    encode(encodedStringSize(utf8), [&](char* out, char* end) { return AMF_EncodeString(out, end, &text); });
}

void Packet::encodeNamedString(QString const& name, QString const& value)
{
    QByteArray const nameUtf8 = utf8UpToNul(name);
    QByteArray const valueUtf8 = utf8UpToNul(value);
    AVal const n = aval(nameUtf8);
    AVal const v = aval(valueUtf8);
    encode(2 + static_cast<std::uint64_t>(nameUtf8.size()) + encodedStringSize(valueUtf8),
           [&](char* out, char* end) { return AMF_EncodeNamedString(out, end, &n, &v); });
}

void Packet::encodeNamedNumber(QString const& name, double value)
{
    QByteArray const nameUtf8 = utf8UpToNul(name);
    AVal const n = aval(nameUtf8);
    encode(11 + static_cast<std::uint64_t>(nameUtf8.size()),
           [&](char* out, char* end) { return AMF_EncodeNamedNumber(out, end, &n, value); });
}

void Packet::encodeNamedBool(QString const& name, bool value)
{
    QByteArray const nameUtf8 = utf8UpToNul(name);
    AVal const n = aval(nameUtf8);
    encode(4 + static_cast<std::uint64_t>(nameUtf8.size()),
           [&](char* out, char* end) { return AMF_EncodeNamedBoolean(out, end, &n, value ? 1 : 0); });
}

} // namespace core::network::rtmp
