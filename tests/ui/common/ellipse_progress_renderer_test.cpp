/*
 * Draws the progress mark of EllipseProgressRenderer onto a flat grey picture and reads single
 * pixels back, with no window or event loop. Each pixel is sorted by brightness into shaded
 * background or lit mark, and probes at fixed places tell how far the pie has opened.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "ui/common/ellipse_progress_renderer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

VZ_USE_TEST_MAIN(interface_application);

namespace {

// A grey picture of 60 x 60 with the mark in the square of 40 at (10, 10); at 72 DPI the ring is 4 pixels wide.
QRect const area(0, 0, 60, 60);
// The centre is (30, 30) and the outer radius 20, which puts the ring between 16 and 20 from the
// centre.
QRect const ellipse(10, 10, 40, 40);
int const grey = 128;
// Black at alpha 102 over the grey, and white at alpha 153 over it.
int const shaded = grey * (255 - 102) / 255;
// With grey 128 these come to 76 and 204. The lit value is white over the plain grey, so a lit
// pixel carries no shading underneath.
int const lit = grey + (255 - grey) * 153 / 255;

QImage rendered(double progress)
{
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(QColor(grey, grey, grey));
    QPainter painter(&image);
    ui::common::EllipseProgressRenderer().renderProgress(painter, area, ellipse, progress);
    return image;
}

enum Look
{
    Shaded,
    Lit,
};

std::string lookOf(QRgb pixel)
{
    // One channel is enough, since grey, black and white mix to equal channels. The tolerance
    // accepts 73 to 79 as shaded and 201 to 207 as lit; anything else is returned with its value,
    // so that a failure prints it.
    int const value = qGreen(pixel);
    if (std::abs(value - shaded) <= 3)
        return "shaded";
    if (std::abs(value - lit) <= 3)
        return "lit";
    return "other " + std::to_string(value);
}

TEST(EllipseProgressRenderer, TheRingIsAlwaysLitAndThePieGrowsClockwiseFromTwelve)
{
    struct Probe
    {
        QPoint at;
        char const* name;
    };
    // The quarter probes lie 8 pixels off the centre both ways, about 11 away: inside the ring and
    // midway between the pie's straight edges. The ring probe is 18 above the centre.
    Probe const corner{{2, 2}, "outside the ring"};
    Probe const ring{{30, 12}, "on the ring"};
    Probe const topRight{{38, 22}, "top right"};
    Probe const bottomRight{{38, 38}, "bottom right"};
    Probe const bottomLeft{{22, 38}, "bottom left"};
    Probe const topLeft{{22, 22}, "top left"};
    struct Case
    {
        double progress;
        char const* picture;
        Look looks[6]; // corner, ring, top right, bottom right, bottom left, top left
    } const cases[] = {
        {0.0, "ellipse_progress_0", {Shaded, Lit, Shaded, Shaded, Shaded, Shaded}},
        {0.25, "ellipse_progress_quarter", {Shaded, Lit, Lit, Shaded, Shaded, Shaded}},
        {0.5, "ellipse_progress_half", {Shaded, Lit, Lit, Lit, Shaded, Shaded}},
        {0.75, "ellipse_progress_three_quarters", {Shaded, Lit, Lit, Lit, Lit, Shaded}},
        {1.0, "ellipse_progress_full", {Shaded, Lit, Lit, Lit, Lit, Lit}},
    };
    // Must keep the order of the looks in each case, as both are read with the same index.
    Probe const probes[] = {corner, ring, topRight, bottomRight, bottomLeft, topLeft};
    for (Case const& c : cases) {
        QImage const image = rendered(c.progress);
        test_support::keepPicture(image, QString::fromLatin1(c.picture));
        for (int i = 0; i < 6; ++i) {
            std::string const expected = c.looks[i] == Lit ? "lit" : "shaded";
            EXPECT_EQ(lookOf(image.pixel(probes[i].at)), expected) << c.progress << ", " << probes[i].name;
        }
    }
}

TEST(EllipseProgressRenderer, BelowAQuarterThePieOpensFromThreeOClock)
{
    // A tenth: 36 degrees counter-clockwise from three o'clock, just above the horizontal on the right.
    QImage const image = rendered(0.1);
    test_support::keepPicture(image, "ellipse_progress_tenth");
    // 10 right of the centre and 3 above it is about 17 degrees, inside the 36. The next probe, 2
    // right and 14 above, is at about 82 degrees and outside; the last lies below the horizontal.
    EXPECT_EQ(lookOf(image.pixel(40, 27)), "lit");
    EXPECT_EQ(lookOf(image.pixel(32, 16)), "shaded");
    EXPECT_EQ(lookOf(image.pixel(40, 34)), "shaded");
}

} // namespace
