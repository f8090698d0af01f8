#include "libcore/media/pixel_format.h"

#include <QVector>

#include <gtest/gtest.h>

using core::media::Codec;
using core::media::Error;
namespace media = core::media;

namespace {

Codec codec(int value)
{
    return static_cast<Codec>(value);
}

TEST(Codec, NamesAndLookupAreExact)
{
    struct Case
    {
        int value;
        char const* name;
    } const cases[] = {
        {0, "Unknown"}, {1, "H264"}, {2, "Unknown"}, {3, "JPEG"},     {4, "AAC"},
        {5, "Unknown"}, {6, "PCMU"}, {7, "Unknown"}, {-1, "Unknown"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(media::codecName(codec(c.value)), QString::fromLatin1(c.name)) << c.value;
    }

    struct Lookup
    {
        char const* text;
        Codec expected;
    } const lookups[] = {
        {"H264", Codec::H264},    {"JPEG", Codec::JPEG},   {"AAC", Codec::AAC},         {"PCMU", Codec::PCMU},
        {"h264", Codec::Unknown}, {"aac", Codec::Unknown}, {"Unknown", Codec::Unknown}, {"", Codec::Unknown},
    };
    for (Lookup const& l : lookups) {
        EXPECT_EQ(media::codecByName(QString::fromLatin1(l.text)), l.expected) << l.text;
    }
}

TEST(Codec, ListsAreInPriorityOrderAndFreshOnEachCall)
{
    EXPECT_EQ(media::videoCodecList(), (QVector<Codec>{Codec::H264, Codec::JPEG}));
    EXPECT_EQ(media::audioCodecList(), (QVector<Codec>{Codec::PCMU, Codec::AAC}));
    EXPECT_EQ(media::codecList(), (QVector<Codec>{Codec::H264, Codec::JPEG, Codec::PCMU, Codec::AAC}));

    QVector<Codec> changed = media::codecList();
    changed.clear();
    EXPECT_EQ(media::codecList().size(), 4);
}

TEST(Codec, VideoAndAudioMembership)
{
    struct Case
    {
        int value;
        bool video;
        bool audio;
    } const cases[] = {
        {0, false, false}, {1, true, false},  {2, false, false}, {3, true, false},
        {4, false, true},  {5, false, false}, {6, false, true},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(media::isVideoCodec(codec(c.value)), c.video) << c.value;
        EXPECT_EQ(media::isAudioCodec(codec(c.value)), c.audio) << c.value;
    }
}

TEST(Codec, ComparePriorityPrefersEarlierListedCodecs)
{
    struct Case
    {
        int lhs;
        int rhs;
        int expected;
    } const cases[] = {
        {1, 4, 1}, {4, 3, -1}, {2, 5, 0},  {1, 1, 0}, {0, 0, 0},  {3, 6, 1},
        {6, 4, 1}, {4, 6, -1}, {2, 1, -1}, {1, 2, 1}, {0, 4, -1}, {4, 0, 1},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(media::comparePriority(codec(c.lhs), codec(c.rhs)), c.expected) << c.lhs << " vs " << c.rhs;
    }
}

TEST(MediaError, PlatformErrorCodesMapToMediaErrors)
{
    struct Case
    {
        int code;
        int expected;
    } const cases[] = {
        {-11801, 1},
        {-11807, 2},
        {-11814, 3},
        {-11808, 4},
        {-11804, 5},
        {-11815, 5},
        {-11817, 5},
        {-11821, 11},
        {-11822, 12},
        {-11828, 13},
        {-11829, 14},
        {-11833, 15},
        {-11834, 16},
        {-11810, 17},
        {-11811, 18},
        {-11823, 19},
        {-11840, 20},
        {-11839, 21},
        {-11843, 22},
        {-11852, 24},
        // Everything else, including the platform's own "unknown" code and neighbours of listed codes.
        {-11800, 25},
        {-11802, 25},
        {-11816, 25},
        {-11853, 25},
        {0, 25},
        {11801, 25},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(static_cast<int>(media::AVErrorCodeToMediaError(c.code)), c.expected) << c.code;
    }
    EXPECT_EQ(media::AVErrorCodeToMediaError(-11815), Error::DeviceInUse);
    EXPECT_EQ(media::AVErrorCodeToMediaError(-11800), Error::Unknown);
}

} // namespace
