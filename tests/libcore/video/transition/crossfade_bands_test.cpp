/*
 * Compares pictures painted by the transition drawing code byte for byte with reference pictures
 * built on a copy of the same starting image. One test sets the background and foreground steps
 * against plain painter calls for a crossfade. The other takes those same two steps as its
 * reference and holds the combined drawing over a colour to them, with band pools of different
 * sizes. Both count differing rows, so a single wrong byte at a band's edge fails the case, and
 * both check that the caller's painter gets its state back.
 */
#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/transition/drawing.h"
#include "tests/support/frame_compare.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using core::video::transition::Type;

struct CrossfadeCase
{
    char const* name;
    QRectF rect;
    // Where this size differs from the target rectangle the picture is scaled, for instance
    // 1280x720 onto 1700x1000.5.
    QSize picture;
    bool opaque;
    QTransform transform;
    // Serves as the opacity of the incoming picture, from 0 (only the outgoing one shows) to 1.
    float progress;
    bool smooth = false;
};

// Large frames have their crossfade painted in bands by several threads; the picture must be the one a single
// painter draws with the same calls.
TEST(CrossfadeBandsTest, LargeFramesGetTheSinglePainterPicture)
{
    // The fractional positions and sizes put edges between pixels, where a band that rounds
    // differently from the whole picture would show. The last case runs from -200 to 2200 across
    // and from 500 to 1400 down, so it is clipped at the left, the right and the bottom.
    CrossfadeCase const cases[] = {
        {"whole frame", QRectF(0, 0, 1920, 1080), QSize(1920, 1080), true, QTransform(), 0.3f},
        {"start", QRectF(0, 0, 1920, 1080), QSize(1920, 1080), true, QTransform(), 0.0f},
        {"end", QRectF(0, 0, 1920, 1080), QSize(1920, 1080), true, QTransform(), 1.0f},
        {"scaled translucent", QRectF(10.5, 3.25, 1700, 1000.5), QSize(1280, 720), false, QTransform(), 0.55f},
        {"moved painter", QRectF(0, 0, 1280, 720), QSize(1280, 720), false, QTransform::fromTranslate(300, 200.5),
         0.7f},
        {"smooth scaled", QRectF(10.5, 3.25, 1700, 1000.5), QSize(1280, 720), false, QTransform(), 0.55f, true},
        {"over the edge", QRectF(-200, 500, 2400, 900), QSize(960, 540), true, QTransform(), 0.45f},
    };
    QImage const background = test_support::randomPremultipliedImage(1920, 1080, 6, true);
    for (CrossfadeCase const& c : cases) {
        SCOPED_TRACE(c.name);
        QImage const outgoing =
            test_support::randomPremultipliedImage(c.picture.width(), c.picture.height(), 8, c.opaque);
        QImage const incoming =
            test_support::randomPremultipliedImage(c.picture.width(), c.picture.height(), 9, c.opaque);

        // Both results start from equal pixels, so what translucent pictures or uncovered areas
        // let through is the same in each.
        QImage expected = background.copy();
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, c.smooth);
            painter.setTransform(c.transform);
            // The outgoing picture goes on at full opacity and the incoming one over it at the
            // progress. With opaque pictures and 0.3, a pixel is about 0.7 of the outgoing and 0.3
            // of the incoming one. Swapping the two would give another picture.
            painter.drawImage(c.rect, outgoing, QRectF(outgoing.rect()));
            painter.setOpacity(double(c.progress));
            painter.drawImage(c.rect, incoming, QRectF(incoming.rect()));
        }
        QImage banded = background.copy();
        {
            // The inner scope ends the painter before the rows are read.
            QPainter painter(&banded);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, c.smooth);
            painter.setTransform(c.transform);
            core::video::transition::drawBackgroundWithTransition(&painter, c.rect, outgoing, c.progress,
                                                                  Type::Crossfade);
            core::video::transition::drawForegroundWithTransition(&painter, c.rect, incoming, c.progress,
                                                                  Type::Crossfade);
            // The painter's state is left as it was found.
            EXPECT_EQ(painter.opacity(), 1.0);
            EXPECT_EQ(painter.transform(), c.transform);
        }
        // Fatal, because the loop below reads rows of one image by the height and row length of
        // the other.
        ASSERT_EQ(banded.size(), expected.size());
        int differences = 0;
        for (int y = 0; y < expected.height(); ++y) {
            // Adds one for a row with any differing byte, so the count is of rows, not pixels.
            // There is no tolerance, even for rounding.
            differences += std::memcmp(banded.constScanLine(y), expected.constScanLine(y),
                                       std::size_t(expected.bytesPerLine())) != 0;
        }
        EXPECT_EQ(differences, 0) << "rows differ";
    }
}

// The whole transition frame over a background colour, in one pass per band where the type draws both pictures
// unscaled: the picture of the fill and the two drawing steps one after the other on one painter, for the types
// made in one pass and for two that are not (scaled, clipped), at the start, a quarter, the middle and the end,
// with opaque and translucent pictures and a missing side, on one thread and on four. The frame showed something
// before, which the fill replaces, also with a clear background colour.
TEST(CrossfadeBandsTest, TransitionOverABackgroundInOnePass)
{
    using core::video::helpers::BandPool;
    std::vector<Type> const types = {Type::Crossfade,    Type::Cut,         Type::ThroughBlack,
                                     Type::ThroughWhite, Type::PopupCenter, Type::WipeHorizontal};
    std::vector<float> const progresses = {0.0f, 0.25f, 0.5f, 1.0f};
    // The rectangle has the size of the frame and of the pictures, so a type that only blends them
    // needs no scaling.
    QRect const rect(0, 0, 1920, 1080);
    QImage const before = test_support::randomPremultipliedImage(1920, 1080, 11, false);
    struct Pictures
    {
        char const* name;
        QImage incoming;
        QImage outgoing;
    };
    std::vector<Pictures> const pictures = {
        {"opaque", test_support::randomPremultipliedImage(1920, 1080, 12, true),
         test_support::randomPremultipliedImage(1920, 1080, 13, true)},
        {"translucent", test_support::randomPremultipliedImage(1920, 1080, 14, false),
         test_support::randomPremultipliedImage(1920, 1080, 15, false)},
        {"no outgoing picture", test_support::randomPremultipliedImage(1920, 1080, 16, false), QImage()},
    };
    // The calling thread paints as well, so 0 workers means one thread and 3 mean four.
    for (int workers : {0, 3}) {
        BandPool pool(workers);
        for (Pictures const& side : pictures) {
            for (Type const type : types) {
                for (float const progress : progresses) {
                    // With this loop the test runs 2 x 3 x 6 x 4 x 2 = 288 combinations.
                    for (QColor const& colour : {QColor(Qt::black), QColor(Qt::transparent)}) {
                        // The colour is named with its alpha, #ff000000 or #00000000, since
                        // without it black and transparent would both read #000000.
                        SCOPED_TRACE(std::to_string(workers) + " workers, " + side.name + ", type " +
                                     std::to_string(int(type)) + ", progress " + std::to_string(progress) +
                                     ", colour " + colour.name(QColor::HexArgb).toStdString());
                        QImage expected = before.copy();
                        // Filling an image overwrites its pixels instead of blending, so a
                        // transparent colour clears the earlier picture too.
                        expected.fill(colour);
                        {
                            QPainter painter(&expected);
                            core::video::transition::drawBackgroundWithTransition(&painter, QRectF(rect), side.outgoing,
                                                                                  progress, type);
                            core::video::transition::drawForegroundWithTransition(&painter, QRectF(rect), side.incoming,
                                                                                  progress, type);
                        }
                        QImage actual = before.copy();
                        {
                            QPainter painter(&actual);
                            // The incoming picture comes before the outgoing one here, the reverse
                            // of the drawing order above. Both have the same type, so the compiler
                            // would not notice a swap. The colour is passed along because this
                            // image, unlike the reference, has not been filled.
                            core::video::transition::drawTransitionOver(&painter, rect, colour, side.incoming,
                                                                        side.outgoing, progress, type, &pool);
                            EXPECT_EQ(painter.opacity(), 1.0);
                            // Painting a transparent colour in this mode leaves the old pixels, so
                            // replacing them takes another way, and a mode changed for that must
                            // not stay behind for the caller's next drawing.
                            EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
                        }
                        int differences = 0;
                        for (int y = 0; y < expected.height(); ++y) {
                            differences += std::memcmp(actual.constScanLine(y), expected.constScanLine(y),
                                                       std::size_t(expected.bytesPerLine())) != 0;
                        }
                        EXPECT_EQ(differences, 0) << "rows differ";
                    }
                }
            }
        }
    }
}

} // namespace
