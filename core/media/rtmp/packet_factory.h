#pragma once

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QVector>

#include <cstdint>

namespace core::network::rtmp {
class Packet;
}

namespace core::media {
class Sample;
}

namespace core::media::rtmp {

class PacketPool;

// One NAL unit of an Annex B access unit; `bytes` begins with the NAL header byte.
struct H264Unit
{
    std::uint8_t referenceImportance = 0; // nal_ref_idc, bits 5 and 6 of the header byte
    std::int32_t type = 0;                // nal_unit_type, the low five bits
    QByteArray bytes;
};

// Turns encoded samples into the RTMP audio and video messages that carry them, in the FLV tag layout RTMP
// servers expect: AAC (sequence header once, then raw frames) and AVC (a sequence header from each SPS and PPS,
// the slices of a frame in one message with four-byte lengths).
//
// Threads: one thread at a time (the broadcaster thread); the packets come from the shared pool.
class PacketFactory
{
public:
    explicit PacketFactory(QSharedPointer<PacketPool> pool);
    ~PacketFactory();
    PacketFactory(PacketFactory const&) = delete;
    PacketFactory& operator=(PacketFactory const&) = delete;

    // The messages of one sample: one for AAC, the sequence headers and frame of H.264, none for other types. A
    // null sample gives none.
    QList<QSharedPointer<core::network::rtmp::Packet>> parse(core::media::Sample* sample);
    // The AAC sequence header, made with the first AAC sample and kept by the factory; null before.
    QSharedPointer<core::network::rtmp::Packet> audioKeyFrame() const { return m_audioHeader; }

    // The NAL units of an Annex B byte stream: split at every start code (three or four bytes), with the zero
    // bytes that end a unit before the next start code left out; bytes before the first start code are dropped.
    static QVector<QSharedPointer<H264Unit>> splitUnits(std::uint8_t const* data, std::uint64_t length);

private:
    QList<QSharedPointer<core::network::rtmp::Packet>> parseAudio(core::media::Sample const& sample);
    QList<QSharedPointer<core::network::rtmp::Packet>> parseVideo(core::media::Sample const& sample);

    QSharedPointer<PacketPool> m_pool;
    QSharedPointer<core::network::rtmp::Packet> m_audioHeader;
    bool m_firstVideoHeader = true;
};

} // namespace core::media::rtmp
