#include "core/media/rtmp/packet_factory.h"

#include "core/media/rtmp/packet.h"
#include "core/media/rtmp/packet_pool.h"
#include "libcore/media/sample.h"

#include <utility>

namespace core::media::rtmp {

namespace {

using core::network::rtmp::Packet;

constexpr unsigned char kAudioMessage = 8;
constexpr unsigned char kVideoMessage = 9;
constexpr int kVideoChannel = 4;
constexpr int kAudioChannel = 5;

// FLV audio tag: AAC, 44 kHz, 16-bit, stereo. The AudioSpecificConfig 12 10 is AAC LC at 44 100 Hz, two
// channels: what the AAC encoder always makes.
constexpr unsigned char kAacTag = 0xaf;
constexpr unsigned char kAacConfig[] = {0x12, 0x10};

constexpr std::int32_t kNonIdrSlice = 1;
constexpr std::int32_t kIdrSlice = 5;
constexpr std::int32_t kSei = 6;
constexpr std::int32_t kSps = 7;
constexpr std::int32_t kPps = 8;
constexpr std::int32_t kFiller = 12;
constexpr unsigned char kSeiUserDataUnregistered = 5;

void writeUnit(Packet& packet, H264Unit const& unit)
{
    packet.encodeInt32(static_cast<unsigned int>(unit.bytes.size()));
    packet << unit.bytes;
}

unsigned char byteOr0(QByteArray const& bytes, int index)
{
    return index < bytes.size() ? static_cast<unsigned char>(bytes[index]) : 0;
}

} // namespace

PacketFactory::PacketFactory(QSharedPointer<PacketPool> pool) : m_pool(std::move(pool)) {}

PacketFactory::~PacketFactory() = default;

QList<QSharedPointer<Packet>> PacketFactory::parse(core::media::Sample* sample)
{
    if (!sample)
        return {};
    switch (sample->type) {
    case core::media::SampleType::EncodedAudio:
        return parseAudio(*sample);
    case core::media::SampleType::EncodedVideo:
        return parseVideo(*sample);
    default:
        return {};
    }
}

QList<QSharedPointer<Packet>> PacketFactory::parseAudio(core::media::Sample const& sample)
{
    if (!m_audioHeader) {
        m_audioHeader = m_pool->getPacket();
        m_audioHeader->setStreamId(kAudioChannel);
        m_audioHeader->setPacketType(kAudioMessage);
        m_audioHeader->setTimestamp(0);
        *m_audioHeader << kAacTag << static_cast<unsigned char>(0x00);
        m_audioHeader->write(reinterpret_cast<char const*>(kAacConfig), sizeof kAacConfig);
    }
    QSharedPointer<Packet> packet = m_pool->getPacket();
    packet->setStreamId(kAudioChannel);
    packet->setPacketType(kAudioMessage);
    packet->setTimestamp(static_cast<unsigned long long>(sample.timestamp.count()));
    *packet << kAacTag << static_cast<unsigned char>(0x01);
    packet->write(reinterpret_cast<char const*>(sample.data()), static_cast<long>(sample.length()));
    return {packet};
}

QVector<QSharedPointer<H264Unit>> PacketFactory::splitUnits(std::uint8_t const* data, std::uint64_t length)
{
    // Encoders write four-byte start codes before parameter sets and three-byte ones before further NAL units of a
    // frame (x264 does both in one access unit), so both split. Emulation prevention keeps 00 00 01 out of a unit's
    // payload, which makes the split exact.
    QVector<QSharedPointer<H264Unit>> units;
    if (!data)
        return units;
    std::uint64_t unitStart = 0;
    bool open = false;
    auto close = [&](std::uint64_t end) {
        // The zero bytes before a start code belong to it (the first byte of a four-byte one, trailing zeros).
        while (end > unitStart && data[end - 1] == 0)
            --end;
        if (end <= unitStart)
            return; // a start code with no header byte after it names no unit
        auto unit = QSharedPointer<H264Unit>::create();
        unit->referenceImportance = static_cast<std::uint8_t>((data[unitStart] >> 5) & 0x03);
        unit->type = data[unitStart] & 0x1f;
        unit->bytes = QByteArray(reinterpret_cast<char const*>(data + unitStart), static_cast<int>(end - unitStart));
        units.push_back(std::move(unit));
    };
    std::uint64_t i = 0;
    while (i + 2 < length) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if (open)
                close(i);
            open = true;
            i += 3;
            unitStart = i;
        } else {
            ++i;
        }
    }
    if (open)
        close(length);
    return units;
}

QList<QSharedPointer<Packet>> PacketFactory::parseVideo(core::media::Sample const& sample)
{
    QList<QSharedPointer<Packet>> result;
    QSharedPointer<Packet> current;
    bool currentIsHeader = false;
    auto const timestamp = static_cast<unsigned long long>(sample.timestamp.count());

    auto finishCurrent = [&] {
        if (current)
            result.push_back(std::move(current));
        current.reset();
        currentIsHeader = false;
    };
    // The message the frame's units go into; a sequence header still open is finished first, so that no unit of
    // a frame lands inside the configuration record.
    auto framePacket = [&]() -> Packet& {
        if (current && !currentIsHeader)
            return *current;
        finishCurrent();
        current = m_pool->getPacket();
        current->setStreamId(kVideoChannel);
        current->setPacketType(kVideoMessage);
        current->setTimestamp(timestamp);
        // Frame and codec byte (set by the slices), AVC NALU, composition time 0.
        *current << static_cast<unsigned char>(0x00) << static_cast<unsigned char>(0x01)
                 << static_cast<unsigned char>(0x00) << static_cast<unsigned char>(0x00)
                 << static_cast<unsigned char>(0x00);
        return *current;
    };

    for (auto const& unitPointer : splitUnits(sample.data(), sample.length())) {
        H264Unit const& unit = *unitPointer;
        switch (unit.type) {
        case kSps: {
            finishCurrent();
            current = m_pool->getPacket();
            currentIsHeader = true;
            current->setStreamId(kVideoChannel);
            current->setPacketType(kVideoMessage);
            current->setTimestamp(m_firstVideoHeader ? 0 : timestamp);
            m_firstVideoHeader = false;
            Packet& p = *current;
            // Key frame AVC sequence header, composition time 0; then the AVCDecoderConfigurationRecord: version
            // 1, profile, compatibility, level, four-byte lengths (FF), one SPS (E1).
            p << static_cast<unsigned char>(0x17) << static_cast<unsigned char>(0x00)
              << static_cast<unsigned char>(0x00) << static_cast<unsigned char>(0x00)
              << static_cast<unsigned char>(0x00) << static_cast<unsigned char>(0x01);
            p << byteOr0(unit.bytes, 1) << byteOr0(unit.bytes, 2) << byteOr0(unit.bytes, 3);
            p << static_cast<unsigned char>(0xff) << static_cast<unsigned char>(0xe1);
            p.encodeInt16(static_cast<unsigned short>(unit.bytes.size()));
            p << unit.bytes;
            break;
        }
        case kPps:
            // A PPS joins only the sequence header its SPS opened.
            if (current && currentIsHeader) {
                *current << static_cast<unsigned char>(0x01);
                current->encodeInt16(static_cast<unsigned short>(unit.bytes.size()));
                *current << unit.bytes;
                finishCurrent();
            }
            break;
        case kSei:
            if (byteOr0(unit.bytes, 1) == kSeiUserDataUnregistered)
                writeUnit(framePacket(), unit);
            break;
        case kIdrSlice:
        case kNonIdrSlice: {
            Packet& p = framePacket();
            p.set(0, unit.type == kIdrSlice ? 0x17 : 0x27);
            writeUnit(p, unit);
            break;
        }
        case kFiller:
            if (current && !currentIsHeader)
                writeUnit(*current, unit);
            break;
        default:
            break;
        }
    }
    finishCurrent();
    return result;
}

} // namespace core::media::rtmp
