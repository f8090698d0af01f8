#include "libcore/video/effects/vzv1/border_effect.h"
#include "tests/libcore/video/effects/vzv1_effects/vzv1_effect_packages.h"
#include "tests/support/pictures.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

using core::video::effects::EffectHash;
using core::video::effects::EffectType;
using core::video::effects::EngineType;
using core::video::effects::vzv1::BorderEffect;
using vzv1_test::Member;

namespace border_effect_test {

EffectHash const borderHash(QByteArray(16, '\x3c'));

QColor const ringColour(0, 0, 255);
QColor const quadrantColours[4] = {QColor(255, 0, 0), QColor(0, 200, 0), QColor(255, 255, 0), QColor(0, 200, 200)};

QByteArray borderPng(QImage const& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A transparent picture with an opaque ring of the given thickness along its edges.
QImage ringPicture(QSize size, int thickness)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ringColour);
    painter.drawRect(0, 0, size.width(), thickness);
    painter.drawRect(0, size.height() - thickness, size.width(), thickness);
    painter.drawRect(0, 0, thickness, size.height());
    painter.drawRect(size.width() - thickness, 0, thickness, size.height());
    return image;
}

// Four quadrantPicture of different colours: top-left, top-right, bottom-left, bottom-right.
QImage quadrantPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, quadrantColours[0]);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, quadrantColours[1]);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, quadrantColours[2]);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, quadrantColours[3]);
    return image;
}

struct BorderCorners
{
    std::string p0x, p0y, p1x, p1y, p2x, p2y, p3x, p3y;
};

// A projection element with the attributes in the order the packages write them.
std::string projectionElement(BorderCorners const& c)
{
    return "<Projection p3x=\"" + c.p3x + "\" p2x=\"" + c.p2x + "\" p3y=\"" + c.p3y + "\" p1x=\"" + c.p1x +
           "\" p2y=\"" + c.p2y + "\" p0x=\"" + c.p0x + "\" p1y=\"" + c.p1y + "\" p0y=\"" + c.p0y + "\"/>";
}

BorderCorners const wholeFrame{"0", "0", "1", "0", "1", "1", "0", "1"};
BorderCorners const leftHalf{"0", "0", "0.5", "0", "0.5", "1", "0", "1"};
BorderCorners const rightHalf{"0.5", "0", "1", "0", "1", "1", "0.5", "1"};

// "Settings.xml" of a border: a one-frame script naming the picture, and the projection elements after it.
QByteArray borderScript(std::vector<std::string> const& elements, std::string const& picture = "border.png")
{
    std::string text = "<?xml version=\"1.0\"?>\r\n<Settings>\r\n<MainLoop >\r\n" +
                       vzv1_effect_packages::frameLine(picture, "1") + "</MainLoop>\r\n";
    for (auto const& element : elements)
        text += element + "\r\n";
    return QByteArray::fromStdString(text + "</Settings>\r\n");
}

std::string borderFailure(std::function<void()> const& make)
{
    try {
        make();
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return {};
}

class Vzv1Border : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vzv1_test::buildVerifiesTestSignatures())
            GTEST_SKIP() << "the build verifies with another key than the tests sign with";
    }

    QString borderPackage(std::vector<std::string> const& elements, QSize pictureSize = {200, 100})
    {
        return packages.write(
            {{"Settings.xml", borderScript(elements)}, {"border.png", borderPng(ringPicture(pictureSize, 10))}});
    }

    vzv1_effect_packages::PackageFolder packages;
};

} // namespace border_effect_test

using namespace border_effect_test;

// The corners of the frame go to the corners of the quadrilateral: the whole frame is a stretch by one pixel, and
// the border picture lies over it with its transparent middle.
TEST_F(Vzv1Border, AWholeFrameProjectionShowsThePictureUnderTheBorder)
{
    BorderEffect effect(borderHash, borderPackage({projectionElement(wholeFrame)}));
    EXPECT_EQ(effect.type(), EffectType::Vzv1Border);
    EXPECT_EQ(effect.engineType(), EngineType::Border);
    EXPECT_EQ(effect.hash(), borderHash);
    EXPECT_TRUE(effect.saveSettings().isEmpty());
    EXPECT_TRUE(effect.rect().isEmpty());
    ASSERT_EQ(effect.projections().size(), 1);
    EXPECT_EQ(effect.projections()[0], (QVector<QPointF>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));

    QImage const original = quadrantPicture(400, 200);
    QImage frame = original;
    effect.draw(&frame, nullptr);
    test_support::keepPicture(frame, QStringLiteral("vzv1_border_whole_frame"));

    // The 200x100 ring of 10 pixels is stretched to 20 pixels on the 400x200 frame.
    for (QPoint const p : {QPoint(0, 0), QPoint(399, 199), QPoint(19, 100), QPoint(200, 19), QPoint(380, 150)})
        EXPECT_EQ(frame.pixelColor(p), ringColour) << p.x() << "," << p.y();
    int moved = 0;
    for (int y = 20; y < 180; ++y) {
        for (int x = 20; x < 380; ++x) {
            if (frame.pixel(x, y) != original.pixel(x, y))
                ++moved;
        }
    }
    // Only along the quadrantPicture' seams, which move by at most one pixel.
    EXPECT_LE(moved, 2 * (360 + 160));
    EXPECT_EQ(frame.pixelColor(50, 50), quadrantColours[0]);
    EXPECT_EQ(frame.pixelColor(350, 50), quadrantColours[1]);
    EXPECT_EQ(frame.pixelColor(50, 150), quadrantColours[2]);
    EXPECT_EQ(frame.pixelColor(350, 150), quadrantColours[3]);
}

// Each projection shows the frame as it came, not as the projections before it left it, in the order of the text.
TEST_F(Vzv1Border, SeveralProjectionsEachShowTheOriginalFrameInTheirOrder)
{
    BorderEffect halves(borderHash, borderPackage({projectionElement(leftHalf), projectionElement(rightHalf)}));
    QImage frame = quadrantPicture(400, 200);
    halves.draw(&frame, nullptr);
    test_support::keepPicture(frame, QStringLiteral("vzv1_border_two_halves"));
    // The picture squeezed into each half: its left quadrantPicture in the first quarter of each half.
    for (int half : {0, 200}) {
        EXPECT_EQ(frame.pixelColor(half + 50, 50), quadrantColours[0]) << half;
        EXPECT_EQ(frame.pixelColor(half + 150, 50), quadrantColours[1]) << half;
        EXPECT_EQ(frame.pixelColor(half + 50, 150), quadrantColours[2]) << half;
        EXPECT_EQ(frame.pixelColor(half + 150, 150), quadrantColours[3]) << half;
    }

    // A mirrored whole frame, then the picture small in the top-left quarter: the later one lies on top.
    BorderCorners const mirrored{"1", "0", "0", "0", "0", "1", "1", "1"};
    BorderCorners const topLeftQuarter{"0", "0", "0.5", "0", "0.5", "0.5", "0", "0.5"};
    BorderEffect ordered(borderHash, borderPackage({projectionElement(mirrored), projectionElement(topLeftQuarter)}));
    frame = quadrantPicture(400, 200);
    ordered.draw(&frame, nullptr);
    test_support::keepPicture(frame, QStringLiteral("vzv1_border_mirrored_then_quarter"));
    EXPECT_EQ(frame.pixelColor(50, 25), quadrantColours[0]);
    EXPECT_EQ(frame.pixelColor(150, 25), quadrantColours[1]);
    EXPECT_EQ(frame.pixelColor(50, 75), quadrantColours[2]);
    // Outside the quarter, the mirrored picture.
    EXPECT_EQ(frame.pixelColor(350, 50), quadrantColours[0]);
    EXPECT_EQ(frame.pixelColor(250, 150), quadrantColours[2]);
    EXPECT_EQ(frame.pixelColor(50, 150), quadrantColours[3]);
}

// The transforms follow the frame: the same left-half projection on a frame of another size.
TEST_F(Vzv1Border, ANewFrameSizeGetsNewTransforms)
{
    BorderEffect effect(borderHash, borderPackage({projectionElement(leftHalf)}));
    for (QSize const size : {QSize(400, 200), QSize(200, 400), QSize(400, 200)}) {
        QImage frame = quadrantPicture(size.width(), size.height());
        effect.draw(&frame, nullptr);
        int const w = size.width(), h = size.height();
        // The squeezed picture fills the left half; the right half keeps the frame's own right quadrantPicture.
        EXPECT_EQ(frame.pixelColor(w / 8, h / 4), quadrantColours[0]) << w << "x" << h;
        EXPECT_EQ(frame.pixelColor(3 * w / 8, h / 4), quadrantColours[1]) << w << "x" << h;
        EXPECT_EQ(frame.pixelColor(3 * w / 8, 3 * h / 4), quadrantColours[3]) << w << "x" << h;
        EXPECT_EQ(frame.pixelColor(5 * w / 8, h / 4), quadrantColours[1]) << w << "x" << h;
        if (size == QSize(200, 400))
            test_support::keepPicture(frame, QStringLiteral("vzv1_border_left_half_tall_frame"));
    }
}

// Values that are not numbers put the corner on the edge; corners that are all one point have no transform, so the
// picture stays as it is; absurd corners are drawn without harm.
TEST_F(Vzv1Border, OddCornerValuesAreDrawnWithoutHarm)
{
    BorderEffect words(borderHash, borderPackage({projectionElement({"zero", "none", "1", "-", "1", "1", "x", "1"})}));
    ASSERT_EQ(words.projections().size(), 1);
    EXPECT_EQ(words.projections()[0], (QVector<QPointF>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));

    struct Case
    {
        char const* name;
        BorderCorners corners;
    };
    for (Case const& c : {Case{"one point", {"0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5"}},
                          Case{"huge", {"1e300", "-1e300", "1e308", "0", "-1e308", "1e300", "0", "1e308"}},
                          Case{"crossed", {"0", "0", "1", "1", "1", "0", "0", "1"}},
                          Case{"outside", {"-3", "-3", "-2", "-3", "-2", "-2", "-3", "-2"}}}) {
        BorderEffect effect(borderHash, borderPackage({projectionElement(c.corners)}));
        QImage const original = quadrantPicture(200, 100);
        QImage frame = original;
        effect.draw(&frame, nullptr);
        effect.draw(&frame, nullptr);
        EXPECT_EQ(frame.pixelColor(0, 0), ringColour) << c.name;
        if (std::string(c.name) == "one point" || std::string(c.name) == "outside") {
            EXPECT_EQ(frame.pixelColor(50, 30), quadrantColours[0]) << c.name;
        }
    }
}

TEST_F(Vzv1Border, FramesThatCannotBePaintedOrAreEmptyAreLeftAlone)
{
    BorderEffect effect(borderHash, borderPackage({projectionElement(wholeFrame)}));
    QImage empty;
    effect.draw(&empty, nullptr);
    effect.draw(nullptr, nullptr);
    QImage tiny = quadrantPicture(1, 1);
    effect.draw(&tiny, nullptr);
    // One pixel has no quadrilateral to map from: the pixel stays, under the border's transparent middle.
    EXPECT_EQ(tiny.pixelColor(0, 0), quadrantColours[3]);
}

// An undecodable border picture is not an error: the projections are drawn, nothing lies over them.
TEST_F(Vzv1Border, AnUndecodablePictureLeavesOnlyTheProjections)
{
    QString const path = packages.write({{"Settings.xml", borderScript({projectionElement(leftHalf)})},
                                         {"border.png", QByteArray("not a picture at all")}});
    BorderEffect effect(borderHash, path);
    EXPECT_TRUE(effect.borderImage().isNull());
    QImage frame = quadrantPicture(400, 200);
    effect.draw(&frame, nullptr);
    EXPECT_EQ(frame.pixelColor(0, 0), quadrantColours[0]);
    EXPECT_EQ(frame.pixelColor(150, 50), quadrantColours[1]);
    EXPECT_EQ(frame.pixelColor(399, 199), quadrantColours[3]);
}

TEST_F(Vzv1Border, PackagesThatAreNoBorderAreRefused)
{
    QByteArray const ring = borderPng(ringPicture({20, 20}, 2));
    std::string const projection = projectionElement(wholeFrame);
    // The attributes in another order: not an element at all.
    std::string const reordered =
        "<Projection p0x=\"0\" p0y=\"0\" p1x=\"1\" p1y=\"0\" p2x=\"1\" p2y=\"1\" p3x=\"0\" p3y=\"1\"/>";
    struct Case
    {
        char const* name;
        std::vector<Member> members;
        std::string message;
    };
    std::vector<Case> const cases{
        {"no settings", {{"border.png", ring}}, "Zip does not contain the file Settings.xml"},
        {"no loop",
         {{"Settings.xml", QByteArray::fromStdString(projection)}, {"border.png", ring}},
         "Failed to parse animation script"},
        {"no projection",
         {{"Settings.xml", borderScript({})}, {"border.png", ring}},
         "Invalid border effect settings."},
        {"reordered",
         {{"Settings.xml", borderScript({reordered})}, {"border.png", ring}},
         "Invalid border effect settings."},
        {"unclosed",
         {{"Settings.xml", borderScript({projection.substr(0, projection.size() - 2)})}, {"border.png", ring}},
         "Invalid border effect settings."},
        {"picture missing",
         {{"Settings.xml", borderScript({projection}, "gone.png")}},
         "Zip does not contain the file gone.png"},
    };
    for (Case const& c : cases) {
        QString const path = packages.write(c.members);
        std::string const message = borderFailure([&] { BorderEffect(borderHash, path); });
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.name << ": " << message;
    }
    QString const garbage = packages.writeBytes(QByteArray(4096, 'x'));
    EXPECT_FALSE(borderFailure([&] { BorderEffect(borderHash, garbage); }).empty());
    EXPECT_FALSE(borderFailure([&] { BorderEffect(borderHash, garbage + ".missing"); }).empty());
}
