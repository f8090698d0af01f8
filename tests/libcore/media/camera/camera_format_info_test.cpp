/*
 * Pins down how a requested camera format is judged against what a camera offers. A request holds
 * one size, pixel format, fractional frame rate and lock flag; an offer holds a size, a pixel
 * format and a set of whole frame rates. Matching therefore narrows the requested rate to a whole
 * number before looking it up in the set, while equality of two requests compares the rates
 * exactly. The frame rate helpers add a third way, comparison within a small tolerance. The last
 * test sends a request through Qt's meta-type system and expects it back unchanged.
 */
#include "libcore/media/camera/camera_format_info.h"

#include <gtest/gtest.h>

#include <QMetaType>
#include <QVariant>

#include <cmath>
#include <limits>

using core::media::PixelFormat;
using core::media::camera::CameraCompatibilityInfo;
using core::media::camera::CameraFormatHelpers;
using core::media::camera::CameraFormatInfo;

namespace {

// The lock is on unless a case turns it off, so rows that leave it out differ just in what they
// name.
CameraFormatInfo request(QSize size, double fps, PixelFormat format, bool lock = true)
{
    CameraFormatInfo info;
    info.resolution = size;
    info.fps = fps;
    info.colorSpace = format;
    info.forceFormatLock = lock;
    return info;
}

// The rates form a set, so their order and repeats make no difference to the offer.
CameraCompatibilityInfo offer(QSize size, PixelFormat format, QSet<int> fps)
{
    CameraCompatibilityInfo info;
    info.resolution = size;
    info.colorSpace = format;
    info.fpsSet = fps;
    return info;
}

} // namespace

// Whether a request is usable, and whether it matches one offer of 1280x720 NV12 at 15 and 30 fps (a request that
// is not usable matches nothing, even with the offer's own size and format).
TEST(CameraFormatInfoTest, ValidityAndCompatibilityWithAnOffer)
{
    QSize const hd(1280, 720);
    CameraCompatibilityInfo const nv12 = offer(hd, PixelFormat::NV12, {15, 30});
    struct Case
    {
        char const* what;
        CameraFormatInfo request;
        // Usable means no negative side, a known pixel format and a rate above 1. NaN fails since
        // every ordered comparison with it is false.
        bool valid;
        // The offer lists 15 and 30, so 30.4 becomes 30 and matches, while 29.97 becomes 29 and
        // does not. The huge and infinite rates are valid requests that must simply find no match;
        // in C++ a plain cast of such a double to int is undefined.
        bool compatible;
    } const cases[] = {
        {"default", CameraFormatInfo(), false, false},
        {"size 0x0 is a size", request(QSize(0, 0), 30.0, PixelFormat::NV12), true, false},
        {"negative width", request(QSize(-1, 720), 30.0, PixelFormat::NV12), false, false},
        {"no pixel format", request(hd, 30.0, PixelFormat::Unknown), false, false},
        {"1 fps is not enough", request(hd, 1.0, PixelFormat::NV12), false, false},
        {"1.5 fps", request(hd, 1.5, PixelFormat::NV12), true, false},
        {"the offer itself", request(hd, 30.0, PixelFormat::NV12), true, true},
        {"29.97 looks up 29", request(hd, 29.97, PixelFormat::NV12), true, false},
        {"30.4 looks up 30", request(hd, 30.4, PixelFormat::NV12), true, true},
        {"15 fps", request(hd, 15.0, PixelFormat::NV12), true, true},
        {"other format", request(hd, 30.0, PixelFormat::YUY2), true, false},
        {"other size", request(QSize(640, 480), 30.0, PixelFormat::NV12), true, false},
        {"the lock flag plays no part", request(hd, 30.0, PixelFormat::NV12, false), true, true},
        {"NaN fps", request(hd, std::nan(""), PixelFormat::NV12), false, false},
        {"huge fps", request(hd, 1e300, PixelFormat::NV12), true, false},
        {"infinite fps", request(hd, std::numeric_limits<double>::infinity(), PixelFormat::NV12), true, false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.request.isValid(), c.valid) << c.what;
        EXPECT_EQ(nv12.compatibleFormat(c.request), c.compatible) << c.what;
    }

    // A request of 1 fps is compatible with nothing, not even an offer that lists 1.
    EXPECT_FALSE(offer(hd, PixelFormat::NV12, {1}).compatibleFormat(request(hd, 1.0, PixelFormat::NV12)));
    // 1.5 passes the check for a rate above 1 and is then looked up as 1, which this offer lists;
    // against 15 and 30 the same rate found nothing.
    EXPECT_TRUE(offer(hd, PixelFormat::NV12, {1}).compatibleFormat(request(hd, 1.5, PixelFormat::NV12)));
}

TEST(CameraFormatInfoTest, OfferValidity)
{
    EXPECT_FALSE(CameraCompatibilityInfo().isValid());
    EXPECT_TRUE(offer(QSize(0, 0), PixelFormat::YUY2, {30}).isValid());
    EXPECT_FALSE(offer(QSize(640, -1), PixelFormat::YUY2, {30}).isValid());
    EXPECT_FALSE(offer(QSize(640, 480), PixelFormat::Unknown, {30}).isValid());
    // With an empty set no rate could ever be looked up successfully, so such an offer does not
    // count as valid.
    EXPECT_FALSE(offer(QSize(640, 480), PixelFormat::YUY2, {}).isValid()) << "an offer without frame rates";
}

// Equality is what the hub persists on: any field that differs, the lock flag included, makes a new value.
TEST(CameraFormatInfoTest, Equality)
{
    CameraFormatInfo const base = request(QSize(1920, 1080), 30.0, PixelFormat::YUY2, true);
    struct Case
    {
        char const* what;
        CameraFormatInfo other;
        // Rates are compared without tolerance: 30 and 30.0000001 are different requests here,
        // although sameFps() would take them as the same.
        bool equal;
    } const cases[] = {
        {"same", base, true},
        {"lock flag", request(QSize(1920, 1080), 30.0, PixelFormat::YUY2, false), false},
        {"fps", request(QSize(1920, 1080), 30.0000001, PixelFormat::YUY2, true), false},
        {"width", request(QSize(1280, 1080), 30.0, PixelFormat::YUY2, true), false},
        {"height", request(QSize(1920, 720), 30.0, PixelFormat::YUY2, true), false},
        {"format", request(QSize(1920, 1080), 30.0, PixelFormat::NV12, true), false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(base == c.other, c.equal) << c.what;
        // Both operators are checked on each row, so they cannot drift apart when a field is added
        // to just one of them.
        EXPECT_EQ(base != c.other, !c.equal) << c.what;
    }
    // NaN differs even from itself, so a caller that compares for a change sees one every time
    // with such a request.
    CameraFormatInfo const nan = request(QSize(1, 1), std::nan(""), PixelFormat::YUY2);
    EXPECT_FALSE(nan == nan) << "a NaN frame rate is never equal";
    EXPECT_TRUE(nan != nan);

    CameraCompatibilityInfo const a = offer(QSize(640, 480), PixelFormat::MJPG, {15, 30});
    // The same rates listed the other way round still make an equal offer.
    EXPECT_EQ(a, offer(QSize(640, 480), PixelFormat::MJPG, {30, 15}));
    EXPECT_NE(a, offer(QSize(640, 480), PixelFormat::MJPG, {15}));
    EXPECT_NE(a, offer(QSize(640, 481), PixelFormat::MJPG, {15, 30}));
    EXPECT_NE(a, offer(QSize(640, 480), PixelFormat::YUY2, {15, 30}));
}

TEST(CameraFormatInfoTest, FrameRateHelpers)
{
    EXPECT_DOUBLE_EQ(CameraFormatHelpers::comparisonEpsilon(), 0.001);
    struct Case
    {
        double a;
        double b;
        bool same;
        // True when a is larger or within the tolerance below b: 29.9995 against 30 is 0.0005
        // short and passes, 29.99 is 0.01 short and fails.
        bool sameOrGreater;
    } const comparisons[] = {
        {29.9995, 30.0, true, true}, {29.99, 30.0, false, false},  {30.0, 29.99, false, true},
        {30.0, 30.0, true, true},    {29.999, 30.0, false, false}, // exactly the tolerance is not inside it
        {60.0, 30.0, false, true},
    };
    for (auto const& c : comparisons) {
        EXPECT_EQ(CameraFormatHelpers::sameFps(c.a, c.b), c.same) << c.a << " vs " << c.b;
        EXPECT_EQ(CameraFormatHelpers::sameOrGreaterFps(c.a, c.b), c.sameOrGreater) << c.a << " vs " << c.b;
    }

    // The fraction is dropped unless the rate lies just under the next whole number: 29.995 gives
    // 30 and 14.999 gives 15, but 29.97 gives 29 and 7.5 gives 7. This margin is wider than
    // comparisonEpsilon(), since 29.995 is 0.005 away from 30.
    struct Rounding
    {
        double fps;
        int whole;
    } const roundings[] = {
        {29.995, 30}, {29.97, 29}, {30.0, 30}, {59.94, 59}, {14.999, 15}, {0.0, 0}, {7.5, 7},
    };
    for (auto const& r : roundings)
        EXPECT_EQ(CameraFormatHelpers::doubleFpsToIntFps(r.fps), r.whole) << r.fps;
}

// Queued calls carry the request from the explorer's thread to a hub's.
TEST(CameraFormatInfoTest, TravelsAsAMetaType)
{
    // Qt finds the argument types of queued calls by name, so the registered name must be the
    // fully qualified one.
    EXPECT_STREQ(QMetaType::typeName(qMetaTypeId<CameraFormatInfo>()), "core::media::camera::CameraFormatInfo");
    CameraFormatInfo const info = request(QSize(640, 480), 25.0, PixelFormat::I420, false);
    // Equality covers the size, rate, format and lock flag, so losing any of them on the way
    // through QVariant fails here.
    EXPECT_EQ(QVariant::fromValue(info).value<CameraFormatInfo>(), info);
}
