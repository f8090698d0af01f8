#pragma once

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

#include <cstdint>
#include <memory>

struct RTMPPacket;

namespace core::network::rtmp {

// One RTMP message body under construction, with the header fields librtmp sends it with. Packets are recycled
// through core::media::rtmp::PacketPool, so a reset keeps the buffer.
//
// Threads: used by one thread at a time; the pool hands it over.
class Packet
{
public:
    Packet();
    ~Packet();
    Packet(Packet const&) = delete;
    Packet& operator=(Packet const&) = delete;

    void write(char const* data, long length);
    Packet& operator<<(unsigned char byte);
    Packet& operator<<(signed char byte);
    Packet& operator<<(QByteArray const& bytes);

    // Overwrites / reads one written byte; an index at or beyond size() throws std::runtime_error.
    void set(unsigned long index, unsigned char value);
    unsigned char operator[](unsigned long index) const;

    std::uint32_t size() const { return m_size; }
    std::uint32_t capacity() const { return m_capacity; }
    char const* data() const { return m_body.get(); }

    void setTimestamp(unsigned long long timestamp) { m_timestamp = timestamp; }
    unsigned long long timestamp() const { return m_timestamp; }
    void setPacketType(unsigned char type) { m_packetType = type; }
    unsigned char packetType() const { return m_packetType; }
    // The RTMP chunk stream: 3 metadata, 4 video, 5 audio.
    void setStreamId(int channel) { m_channel = channel; }
    int streamId() const { return m_channel; }

    // Back to an empty packet on chunk stream 4; the buffer and its capacity stay.
    void reset();

    // A librtmp packet with this body and header for the RTMP message stream `messageStreamId`; the low 32 bits of
    // the timestamp go out. Throws std::runtime_error when librtmp cannot allocate it.
    QSharedPointer<RTMPPacket> createRtmpPacket(int messageStreamId) const;

    // AMF0, big-endian as librtmp encodes them.
    void encodeInt16(unsigned short value);
    void encodeInt24(unsigned int value);
    void encodeInt32(unsigned int value);
    void encodeInt32LE(int value);
    void encodeNumber(double value);
    // The UTF-8 form up to its first NUL: a string below 65536 bytes, a long string otherwise.
    void encodeQString(QString const& value);
    void encodeNamedString(QString const& name, QString const& value);
    void encodeNamedNumber(QString const& name, double value);
    void encodeNamedBool(QString const& name, bool value);

private:
    void reserve(std::uint64_t room);
    template <typename Encode> void encode(std::uint64_t encodedSize, Encode&& encodeInto);

    std::unique_ptr<char[]> m_body;
    std::uint32_t m_capacity = 0;
    std::uint8_t m_headerType = 0;
    std::uint8_t m_absoluteTimestamp = 0;
    int m_channel = 4;
    unsigned long long m_timestamp = 0;
    std::uint8_t m_packetType = 0;
    std::uint32_t m_size = 0;
};

} // namespace core::network::rtmp
