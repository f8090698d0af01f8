#include "core/media/rtmp/packet.h"
#include "core/media/rtmp/packet_factory.h"
#include "core/media/rtmp/packet_pool.h"
#include "libcore/media/sample.h"

#include <librtmp/rtmp.h>

#include <QByteArray>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using core::media::Sample;
using core::media::SampleType;
using core::media::rtmp::PacketFactory;
using core::media::rtmp::PacketPool;
using core::network::rtmp::Packet;

namespace {

QByteArray bytesOf(Packet const& packet)
{
    return QByteArray(packet.data(), static_cast<int>(packet.size()));
}

QByteArray hex(char const* text)
{
    return QByteArray::fromHex(text);
}

std::unique_ptr<Sample> sampleOf(SampleType type, QByteArray const& bytes, long long timestampMs)
{
    auto sample = std::make_unique<Sample>(static_cast<std::uint64_t>(bytes.size()));
    if (!bytes.isEmpty())
        std::memcpy(sample->data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    sample->type = type;
    sample->timestamp = std::chrono::milliseconds(timestampMs);
    return sample;
}

QByteArray be32(int n)
{
    QByteArray out(4, '\0');
    out[0] = char((n >> 24) & 0xff);
    out[1] = char((n >> 16) & 0xff);
    out[2] = char((n >> 8) & 0xff);
    out[3] = char(n & 0xff);
    return out;
}

QByteArray be16(int n)
{
    return be32(n).mid(2);
}

} // namespace

TEST(RtmpPacket, AppendsGrowTheBufferAndAResetKeepsIt)
{
    Packet packet;
    EXPECT_EQ(packet.capacity(), 100u);
    EXPECT_EQ(packet.streamId(), 4);
    QByteArray const big(150, 'x');
    packet << static_cast<unsigned char>(0xab) << static_cast<signed char>(-1) << big;
    packet.write("yz", 2);
    ASSERT_EQ(packet.size(), 154u);
    EXPECT_EQ(packet.capacity(), 154u); // exactly what was needed, not doubled
    EXPECT_EQ(packet[0], 0xab);
    EXPECT_EQ(packet[1], 0xff);
    EXPECT_EQ(packet[153], 'z');
    packet.set(2, 0x01);
    EXPECT_EQ(packet[2], 0x01);

    for (unsigned long index : {154ul, 1000ul}) {
        try {
            packet.set(index, 0);
            ADD_FAILURE() << "set " << index;
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), "Index out of range");
        }
        EXPECT_THROW(packet[index], std::runtime_error);
    }

    packet.setStreamId(3);
    packet.setPacketType(18);
    packet.setTimestamp(77);
    packet.reset();
    EXPECT_EQ(packet.size(), 0u);
    EXPECT_EQ(packet.capacity(), 154u);
    EXPECT_EQ(packet.streamId(), 4);
    EXPECT_EQ(packet.packetType(), 0);
    EXPECT_EQ(packet.timestamp(), 0u);
    EXPECT_THROW(packet.set(0, 0), std::runtime_error);
}

TEST(RtmpPacket, AmfEncodingsAreTheWireBytes)
{
    struct Case
    {
        char const* what;
        void (*encode)(Packet&);
        QByteArray expected;
    };
    Case const cases[] = {
        {"int16", [](Packet& p) { p.encodeInt16(0xbeef); }, hex("beef")},
        {"int24", [](Packet& p) { p.encodeInt24(0x123456); }, hex("123456")},
        {"int32", [](Packet& p) { p.encodeInt32(0xdeadbeef); }, hex("deadbeef")},
        {"int32 little endian", [](Packet& p) { p.encodeInt32LE(0x01020304); }, hex("04030201")},
        {"number", [](Packet& p) { p.encodeNumber(1.5); }, hex("003ff8000000000000")},
        {"string", [](Packet& p) { p.encodeQString(QStringLiteral("onMetaData")); }, hex("02000a") + "onMetaData"},
        {"string in UTF-8", [](Packet& p) { p.encodeQString(QStringLiteral("\u00e9")); }, hex("020002c3a9")},
        {"string cut at a NUL", [](Packet& p) { p.encodeQString(QString::fromUtf8("ab\0cd", 5)); }, hex("0200026162")},
        {"named number", [](Packet& p) { p.encodeNamedNumber(QStringLiteral("width"), 640); },
         hex("0005") + "width" + hex("004084000000000000")},
        {"named bool", [](Packet& p) { p.encodeNamedBool(QStringLiteral("stereo"), true); },
         hex("0006") + "stereo" + hex("0101")},
        {"named string", [](Packet& p) { p.encodeNamedString(QStringLiteral("encoder"), QStringLiteral("Vezmora")); },
         hex("0007") + "encoder" + hex("020007") + "Vezmora"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Packet packet;
        c.encode(packet);
        EXPECT_EQ(bytesOf(packet).toHex(), c.expected.toHex());
    }
}

TEST(RtmpPacket, AmfItemsThatDoNotFitEnlargeThePacket)
{
    // A long string (65536 bytes and more) changes the marker and the length field.
    Packet packet;
    QString const text(70000, QLatin1Char('a'));
    packet.encodeQString(text);
    ASSERT_EQ(packet.size(), 70005u);
    EXPECT_EQ(bytesOf(packet).left(5).toHex(), hex("0c00011170").toHex());
    EXPECT_EQ(packet[70004], 'a');

    // Items one after the other near the end of the buffer: each lands whole after the one before.
    Packet full;
    full.write(QByteArray(95, 'p').constData(), 95);
    full.encodeNumber(2.0);
    full.encodeNamedString(QStringLiteral("k"), QString(300, QLatin1Char('v')));
    full.encodeNamedBool(QStringLiteral("b"), false);
    QByteArray const bytes = bytesOf(full);
    ASSERT_EQ(bytes.size(), 95 + 9 + (2 + 1 + 3 + 300) + (2 + 1 + 2));
    EXPECT_EQ(bytes.mid(95, 9).toHex(), hex("004000000000000000").toHex());
    EXPECT_EQ(bytes.mid(104, 6).toHex(), (hex("0001") + "k" + hex("02012c")).toHex());
    EXPECT_EQ(bytes.right(5).toHex(), (hex("0001") + "b" + hex("0100")).toHex());
}

TEST(RtmpPacket, TheLibrtmpPacketCarriesTheHeaderAndTheBody)
{
    Packet packet;
    packet.setStreamId(5);
    packet.setPacketType(8);
    packet.setTimestamp((1ull << 32) + 1234); // only the low 32 bits travel
    packet << QByteArray("\xaf\x01payload", 9);
    QSharedPointer<RTMPPacket> const rtmp = packet.createRtmpPacket(7);
    ASSERT_TRUE(rtmp);
    EXPECT_EQ(rtmp->m_headerType, 0);
    EXPECT_EQ(rtmp->m_packetType, 8);
    EXPECT_EQ(rtmp->m_nChannel, 5);
    EXPECT_EQ(rtmp->m_nTimeStamp, 1234u);
    EXPECT_EQ(rtmp->m_nInfoField2, 7);
    EXPECT_EQ(rtmp->m_hasAbsTimestamp, 0);
    ASSERT_EQ(rtmp->m_nBodySize, 9u);
    EXPECT_EQ(QByteArray(rtmp->m_body, 9), QByteArray("\xaf\x01payload", 9));

    Packet empty;
    EXPECT_EQ(empty.createRtmpPacket(1)->m_nBodySize, 0u);
}

TEST(RtmpPacketPool, PacketsComeBackResetInTheOrderTheyWereGiven)
{
    PacketPool pool;
    auto first = pool.getPacket();
    auto second = pool.getPacket();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    *first << QByteArray(200, 'a');
    first->setPacketType(9);
    Packet* const firstAddress = first.data();
    Packet* const secondAddress = second.data();
    pool.release(first);
    pool.release(second);
    pool.release({});
    EXPECT_EQ(pool.freeCount(), 2u);
    auto again = pool.getPacket();
    EXPECT_EQ(again.data(), firstAddress);
    EXPECT_EQ(again->size(), 0u);
    EXPECT_EQ(again->packetType(), 0);
    EXPECT_EQ(again->capacity(), 200u); // the buffer is reused
    EXPECT_EQ(pool.getPacket().data(), secondAddress);
    EXPECT_NE(pool.getPacket().data(), nullptr); // empty again: a new one
}

TEST(RtmpPacketPoolConcurrency, ThreadsShareThePoolWithoutLosingOrDoublingPackets)
{
    PacketPool pool;
    std::atomic<int> doubled{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, &doubled, t] {
            for (int i = 0; i < 5000; ++i) {
                auto a = pool.getPacket();
                auto b = pool.getPacket();
                *a << static_cast<unsigned char>(t);
                // A packet handed out twice would show the other thread's byte, or be both a and b.
                if (a == b || a->size() != 1 || (*a)[0] != t || b->size() != 0)
                    ++doubled;
                pool.release(a);
                pool.release(b);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(doubled.load(), 0);
    // Never more packets than were out at once.
    EXPECT_LE(pool.freeCount(), 8u);
    EXPECT_GE(pool.freeCount(), 2u);
}

TEST(RtmpPacketFactory, AacSamplesBecomeTaggedFramesAfterOneSequenceHeader)
{
    auto pool = QSharedPointer<PacketPool>::create();
    PacketFactory factory(pool);
    EXPECT_FALSE(factory.audioKeyFrame());
    auto const first = factory.parse(sampleOf(SampleType::EncodedAudio, hex("2110"), 23).get());
    ASSERT_EQ(first.size(), 1);
    auto const header = factory.audioKeyFrame();
    ASSERT_TRUE(header);
    EXPECT_EQ(bytesOf(*header).toHex(), "af001210");
    EXPECT_EQ(header->timestamp(), 0u);
    EXPECT_EQ(header->streamId(), 5);
    EXPECT_EQ(header->packetType(), 8);
    EXPECT_EQ(bytesOf(*first[0]).toHex(), "af012110");
    EXPECT_EQ(first[0]->timestamp(), 23u);
    EXPECT_EQ(first[0]->streamId(), 5);
    EXPECT_EQ(first[0]->packetType(), 8);

    auto const second = factory.parse(sampleOf(SampleType::EncodedAudio, hex("dd"), 46).get());
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(factory.audioKeyFrame(), header);
    EXPECT_EQ(bytesOf(*second[0]).toHex(), "af01dd");

    for (auto type : {SampleType::RawBytes, SampleType::Audio, SampleType::Video})
        EXPECT_TRUE(factory.parse(sampleOf(type, hex("00000001"), 1).get()).isEmpty());
    EXPECT_TRUE(factory.parse(nullptr).isEmpty());
}

TEST(RtmpPacketFactory, H264AccessUnitsBecomeSequenceHeadersAndFrames)
{
    QByteArray const sps = hex("6764001facd9");
    QByteArray const pps = hex("68ebe3cb");
    QByteArray const idr = hex("6588840021");
    QByteArray const slice = hex("419a2418");
    QByteArray const seiUserData = hex("0605112233");
    QByteArray const seiTiming = hex("0601aabb");
    QByteArray const filler = hex("0cffff");
    QByteArray const sc4 = hex("00000001");
    QByteArray const sc3 = hex("000001");
    auto frame = [](char tag, QList<QByteArray> const& units) {
        QByteArray out = QByteArray(1, tag) + hex("01000000");
        for (auto const& u : units)
            out += be32(u.size()) + u;
        return out;
    };
    auto sequenceHeader = [&](QByteArray const& s) {
        return hex("170000000001") + s.mid(1, 3) + hex("ffe1") + be16(s.size()) + s + hex("01") + be16(pps.size()) +
               pps;
    };
    struct Case
    {
        char const* what;
        QByteArray input;
        QList<QByteArray> expected;
    };
    Case const cases[] = {
        {"key frame", sc4 + sps + sc4 + pps + sc4 + idr, {sequenceHeader(sps), frame(0x17, {idr})}},
        {"inter frame", sc4 + slice, {frame(0x27, {slice})}},
        {"SEI user data kept, other SEI dropped",
         sc4 + seiUserData + sc4 + seiTiming + sc4 + slice,
         {frame(0x27, {seiUserData, slice})}},
        {"the frame byte follows the last slice", sc4 + idr + sc4 + slice, {frame(0x27, {idr, slice})}},
        {"filler only inside a frame", sc4 + filler + sc4 + slice + sc4 + filler, {frame(0x27, {slice, filler})}},
        {"bytes before the first start code dropped", hex("ffee00") + sc4 + slice, {frame(0x27, {slice})}},
        // x264 writes four-byte start codes before parameter sets and three-byte ones before the slices.
        {"three-byte start codes split too",
         sc4 + sps + sc4 + pps + sc3 + seiUserData + sc3 + idr,
         {sequenceHeader(sps), frame(0x17, {seiUserData, idr})}},
        {"trailing zero bytes belong to no unit",
         sc4 + slice + hex("0000") + sc4 + slice,
         {frame(0x27, {slice, slice})}},
        {"a short SPS gives zero profile bytes",
         sc4 + hex("6764") + sc4 + pps,
         {hex("170000000001") + hex("640000") + hex("ffe1") + be16(2) + hex("6764") + hex("01") + be16(pps.size()) +
          pps}},
        {"a PPS without its SPS joins nothing", sc4 + pps + sc4 + slice, {frame(0x27, {slice})}},
        {"a start code at the very end names nothing", sc4 + slice + sc4, {frame(0x27, {slice})}},
        {"no start code at all", slice, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        PacketFactory factory(QSharedPointer<PacketPool>::create());
        auto const packets = factory.parse(sampleOf(SampleType::EncodedVideo, c.input, 40).get());
        QList<QByteArray> bodies;
        for (auto const& p : packets) {
            bodies << bytesOf(*p);
            EXPECT_EQ(p->streamId(), 4);
            EXPECT_EQ(p->packetType(), 9);
        }
        ASSERT_EQ(bodies.size(), c.expected.size());
        for (int i = 0; i < bodies.size(); ++i)
            EXPECT_EQ(bodies[i].toHex(), c.expected[i].toHex()) << "packet " << i;
    }
}

TEST(RtmpPacketFactory, OnlyTheFirstSequenceHeaderIsStampedZero)
{
    PacketFactory factory(QSharedPointer<PacketPool>::create());
    QByteArray const keyFrame = hex("000000016764001f0000000168ee00000001658888");
    auto const first = factory.parse(sampleOf(SampleType::EncodedVideo, keyFrame, 500).get());
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0]->timestamp(), 0u);
    EXPECT_EQ(first[1]->timestamp(), 500u);
    auto const later = factory.parse(sampleOf(SampleType::EncodedVideo, keyFrame, 2500).get());
    ASSERT_EQ(later.size(), 2);
    EXPECT_EQ(later[0]->timestamp(), 2500u);
    EXPECT_EQ(later[1]->timestamp(), 2500u);
}
