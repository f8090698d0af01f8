#include "libcore/video/chromakey/yuv_ellipsoid/ellipsoid_desc.h"

#include <QByteArray>
#include <QDataStream>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdint>

namespace ellipsoid_desc_test {

using core::video::chromakey::yuv_ellipsoid::EllipsoidDesc;
using core::video::chromakey::yuv_ellipsoid::YUVPoint;
namespace yuv = core::video::chromakey::yuv_ellipsoid;
namespace hsl = core::video::chromakey::hsl;

TEST(YuvEllipsoidModel, FixedPointConversionOfThePrimariesAndGreys)
{
    struct Case
    {
        std::uint32_t rgb;
        YUVPoint expected;
    };
    Case const cases[] = {
        {0x000000, {0, 128, 128}},
        {0xffffff, {255, 128, 128}},
        {0x00ff00, {149, 44, 22}},
        {0x0000ff, {29, 255, 108}},
        {0xff0000, {76, 85, 255}},
        {0x808080, {128, 128, 128}},
        // The alpha byte is ignored.
        {0xff00ff00, {149, 44, 22}},
        {0x1200ff00, {149, 44, 22}},
        // U truncates toward zero: 5000 - 1687 - 3313 = 0 for (1, 1, 1); (0, 1, 0) gives -3313 / 10000 = 0.
        {0x010101, {1, 128, 128}},
        {0x000100, {0, 128, 128}},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(yuv::rgbToYUV(c.rgb), c.expected) << std::hex << c.rgb;
    }
    // Every colour of the cube lands inside 0..255 on all three axes.
    for (std::uint32_t r = 0; r < 256; r += 5)
        for (std::uint32_t g = 0; g < 256; g += 5)
            for (std::uint32_t b = 0; b < 256; b += 5) {
                YUVPoint const p = yuv::rgbToYUV((r << 16) | (g << 8) | b);
                ASSERT_TRUE(p.y >= 0 && p.y <= 255 && p.u >= 0 && p.u <= 255 && p.v >= 0 && p.v <= 255);
            }
}

TEST(YuvEllipsoidModel, InsideTestIncludesTheBorderAndAZeroRadiusContainsNothing)
{
    // Green's YUV point is (149, 44, 22).
    EllipsoidDesc const aroundGreen{149, 44, 22, 10, 10, 10};
    EXPECT_TRUE(yuv::isColorInside(aroundGreen, 0x00ff00));
    EXPECT_FALSE(yuv::isColorInside(aroundGreen, 0xff0000));

    // Black is (0, 128, 128): on the Y border of an ellipsoid centred 10 above it with radius 10 (d² = 1.0), just
    // outside with radius 9.
    EXPECT_TRUE(yuv::isColorInside(EllipsoidDesc{10, 128, 128, 10, 1, 1}, 0x000000));
    EXPECT_FALSE(yuv::isColorInside(EllipsoidDesc{10, 128, 128, 9, 1, 1}, 0x000000));
    // Off the axes: d² = 1/4 + 1/4 + 1/4 is inside, 1/4 + 1/4 + 1 is not.
    EXPECT_TRUE(yuv::isColorInside(EllipsoidDesc{1, 129, 129, 2, 2, 2}, 0x000000));
    EXPECT_FALSE(yuv::isColorInside(EllipsoidDesc{1, 129, 129, 2, 2, 1}, 0x000000));

    // Any zero radius: not even the centre is inside. Negative radii (a damaged store) count as no key too.
    EllipsoidDesc const broken[] = {
        {149, 44, 22, 0, 10, 10},  {149, 44, 22, 10, 0, 10}, {149, 44, 22, 10, 10, 0},
        {149, 44, 22, -5, 10, 10}, EllipsoidDesc(),
    };
    for (EllipsoidDesc const& desc : broken) {
        EXPECT_FALSE(yuv::isColorInside(desc, 0x00ff00)) << desc.yRadius << " " << desc.uRadius << " " << desc.vRadius;
        EXPECT_FALSE(yuv::isValid(desc));
    }
    EXPECT_TRUE(yuv::isValid(aroundGreen));
}

TEST(YuvEllipsoidModel, ClosestRegionOfCentres)
{
    QVector<hsl::HueRegionType> const engines{hsl::Green, hsl::Blue, hsl::Red};
    EXPECT_EQ(yuv::getClosestRegion(YUVPoint{128, 128, 128}, {}), hsl::Green);
    EXPECT_EQ(yuv::getClosestRegion(YUVPoint{128, 128, 128}, engines), hsl::Red);
    EXPECT_EQ(yuv::getClosestRegion(yuv::rgbToYUV(0x00ff00), engines), hsl::Green);
    EXPECT_EQ(yuv::getClosestRegion(yuv::rgbToYUV(0x0000ff), engines), hsl::Blue);
    EXPECT_EQ(yuv::getClosestRegion(yuv::rgbToYUV(0xff0000), engines), hsl::Red);
    // Points whose colour has hue 60 (26, 26, 0), 180 (0, 1, 1) and 300 (1, 0, 1): a tie goes to the candidate
    // listed first.
    YUVPoint const hue60{0, 12, 147}, hue180{0, 129, 126}, hue300{0, 129, 129};
    EXPECT_EQ(yuv::getClosestRegion(hue60, engines), hsl::Green);
    EXPECT_EQ(yuv::getClosestRegion(hue60, {hsl::Red, hsl::Green}), hsl::Red);
    EXPECT_EQ(yuv::getClosestRegion(hue180, engines), hsl::Green);
    EXPECT_EQ(yuv::getClosestRegion(hue300, engines), hsl::Blue);
}

TEST(YuvEllipsoidModel, SpillScaleIsTheSquareOfTheLargestAxisRatio)
{
    EXPECT_FLOAT_EQ(yuv::calculateSpillReductionMaxRadius(EllipsoidDesc{128, 128, 128, 1, 1, 1}), 16384.f);
    // max(149, 106)/20 = 7.45, max(44, 211)/10 = 21.1, max(22, 233)/10 = 23.3.
    EXPECT_NEAR(yuv::calculateSpillReductionMaxRadius(EllipsoidDesc{149, 44, 22, 20, 10, 10}), 542.89f, 0.01f);
}

TEST(YuvEllipsoidModel, StreamFormIsSixBigEndianInt32s)
{
    EllipsoidDesc const desc{149, 44, 22, 9, -6, 2147483647};
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << desc;
    }
    ASSERT_EQ(bytes.size(), 24);
    EXPECT_EQ(bytes.toHex(), QByteArray("000000950000002c0000001600000009fffffffa7fffffff"));
    EllipsoidDesc read;
    QDataStream in(bytes);
    in >> read;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(read, desc);

    // A short record reads as no key.
    EllipsoidDesc truncated{1, 2, 3, 4, 5, 6};
    QDataStream shortIn(bytes.left(20));
    shortIn >> truncated;
    EXPECT_NE(shortIn.status(), QDataStream::Ok);
    EXPECT_EQ(truncated, EllipsoidDesc());
}

TEST(YuvEllipsoidModel, MetaTypeRoundTripsThroughAVariantStream)
{
    yuv::registerEllipsoidDescMetaType();
    int const id = QMetaType::type("core::video::chromakey::yuv_ellipsoid::EllipsoidDesc");
    ASSERT_NE(id, 0);
    EXPECT_EQ(id, qMetaTypeId<EllipsoidDesc>());
    // A default meta-type value is the invalid description.
    EXPECT_EQ(QVariant(id, nullptr).value<EllipsoidDesc>(), EllipsoidDesc());

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(EllipsoidDesc{105, 53, 61, 9, 6, 2});
    }
    QVariant back;
    QDataStream in(bytes);
    in >> back;
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(back.value<EllipsoidDesc>(), (EllipsoidDesc{105, 53, 61, 9, 6, 2}));
    // The variant's own header, then the record as the last 24 bytes.
    EXPECT_EQ(bytes.right(24).toHex(), QByteArray("00000069000000350000003d000000090000000600000002"));
}

} // namespace ellipsoid_desc_test
