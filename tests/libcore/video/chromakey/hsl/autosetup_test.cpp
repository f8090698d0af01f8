#include "libcore/video/chromakey/hsl/autosetup.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace autosetup_test {

namespace hsl = core::video::chromakey::hsl;
using hsl::Filter;

void expectFilter(Filter const& actual, double center, double width, char const* what)
{
    SCOPED_TRACE(what);
    EXPECT_DOUBLE_EQ(actual.center, center);
    EXPECT_DOUBLE_EQ(actual.width, width);
    EXPECT_DOUBLE_EQ(actual.lowerFalloff, 0.05);
    EXPECT_DOUBLE_EQ(actual.upperFalloff, 0.05);
}

// The filters of a one-colour screen of hue h, saturation 255 and lightness 127: the hue range runs from the
// screen's hue to 12 degrees past it.
void expectScreen(std::array<Filter, 3> const& filters, int hue)
{
    expectFilter(filters[0], (hue + hue + 12) / 2.0 / 359.0, 13.0 / 359.0, "hue");
    expectFilter(filters[1], 1.0, 2.0 / 255.0, "saturation");
    expectFilter(filters[2], 127.0 / 255.0, 2.0 / 255.0, "lightness");
}

QImage filled(QSize size, QColor color, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(size, format);
    image.fill(color);
    return image;
}

// Two colours side by side, `left` columns of the first.
QImage split(int width, int left, QColor first, QColor second)
{
    QImage image = filled(QSize(width, 3), second);
    QPainter(&image).fillRect(0, 0, left, 3, first);
    return image;
}

TEST(HslAutosetup, PicturesWithoutScreenColoursGiveTheFiltersOfAnEmptyBox)
{
    struct Case
    {
        char const* name;
        QImage image;
    };
    QImage transparentGreen = filled(QSize(8, 8), QColor(0, 255, 0, 127));
    Case const cases[] = {
        {"transparent", filled(QSize(8, 8), Qt::transparent)},
        {"green below half alpha", transparentGreen},
        {"grey", filled(QSize(9, 7), QColor(128, 128, 128))},
        {"red", filled(QSize(5, 5), QColor(255, 0, 0))},
        {"dark green", filled(QSize(4, 4), QColor(0, 20, 0))},
        {"one pixel of white", filled(QSize(1, 1), Qt::white)},
        {"null", QImage()},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const filters = hsl::getAutosetupFilter(c.image);
        EXPECT_FALSE(hsl::findAutosetupFilter(c.image).screenFound);
        expectFilter(filters[0], 8.0 / 359.0, 9.0 / 359.0, "hue");
        expectFilter(filters[1], 0.0, 2.0 / 255.0, "saturation");
        expectFilter(filters[2], 0.0, 2.0 / 255.0, "lightness");
    }
}

TEST(HslAutosetup, UniformScreensKeyTheirOneColour)
{
    expectScreen(hsl::getAutosetupFilter(filled(QSize(16, 9), QColor(0, 255, 0))), 120);
    EXPECT_TRUE(hsl::findAutosetupFilter(filled(QSize(16, 9), QColor(0, 255, 0))).screenFound);
    expectScreen(hsl::getAutosetupFilter(filled(QSize(1, 1), QColor(0, 255, 0))), 120);
    expectScreen(hsl::getAutosetupFilter(filled(QSize(7, 3), QColor(0, 0, 255))), 240);
    // Premultiplied and opaque formats are read as their colours.
    expectScreen(hsl::getAutosetupFilter(filled(QSize(5, 3), QColor(0, 255, 0), QImage::Format_RGB32)), 120);
    expectScreen(hsl::getAutosetupFilter(filled(QSize(5, 3), QColor(0, 255, 0), QImage::Format_ARGB32_Premultiplied)),
                 120);
}

TEST(HslAutosetup, EqualVotesChooseTheGreenScreen)
{
    // Green and blue are each too far from the other's reference to be a key colour there, so the filters say
    // which screen won.
    expectScreen(hsl::getAutosetupFilter(split(10, 5, QColor(0, 255, 0), QColor(0, 0, 255))), 120);
    expectScreen(hsl::getAutosetupFilter(split(11, 5, QColor(0, 255, 0), QColor(0, 0, 255))), 240);
    expectScreen(hsl::getAutosetupFilter(split(11, 6, QColor(0, 255, 0), QColor(0, 0, 255))), 120);
}

TEST(HslAutosetup, AnOtherColourOnAFaceWithMoreKeyPixelsLeavesTheBox)
{
    // (0, 255, 1) has the hue, saturation and lightness of pure green but lies a step away in Cb; a hundred pure
    // green pixels make the cluster so tight that it is not a key colour, and it sits on every face of the box.
    QImage image = filled(QSize(101, 1), QColor(0, 255, 0));
    image.setPixel(100, 0, qRgb(0, 255, 1));
    expectScreen(hsl::getAutosetupFilter(image), 120);
}

TEST(HslAutosetup, TheBoxSpansTheClusterAndLeavesOtherColoursOut)
{
    // A green screen of two shades behind a red subject: the box holds both greens, the red stays keyed out of it.
    QImage image = filled(QSize(20, 10), QColor(0, 255, 0));
    QPainter painter(&image);
    painter.fillRect(0, 0, 10, 10, QColor(30, 255, 30));
    painter.fillRect(8, 3, 4, 4, QColor(220, 30, 40));
    painter.end();
    auto const filters = hsl::getAutosetupFilter(image);
    // (30, 255, 30): hue 120, saturation 255, lightness 142.
    expectFilter(filters[0], (120 + 132) / 2.0 / 359.0, 13.0 / 359.0, "hue");
    expectFilter(filters[1], 1.0, 2.0 / 255.0, "saturation");
    expectFilter(filters[2], (127 + 142) / 2.0 / 255.0, 16.0 / 255.0, "lightness");
}

} // namespace autosetup_test
