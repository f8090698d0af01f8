#include "libcore/video/transition/drawing.h"
#include "tests/support/frame_compare.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <cstring>

namespace {

using core::video::transition::Type;

struct CrossfadeCase
{
    char const* name;
    QRectF rect;
    QSize picture;
    bool opaque;
    QTransform transform;
    float progress;
    bool smooth = false;
};

// Large frames have their crossfade painted in bands by several threads; the picture must be the one a single
// painter draws with the same calls.
TEST(CrossfadeBandsTest, LargeFramesGetTheSinglePainterPicture)
{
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

        QImage expected = background.copy();
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, c.smooth);
            painter.setTransform(c.transform);
            painter.drawImage(c.rect, outgoing, QRectF(outgoing.rect()));
            painter.setOpacity(double(c.progress));
            painter.drawImage(c.rect, incoming, QRectF(incoming.rect()));
        }
        QImage banded = background.copy();
        {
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
        ASSERT_EQ(banded.size(), expected.size());
        int differences = 0;
        for (int y = 0; y < expected.height(); ++y) {
            differences += std::memcmp(banded.constScanLine(y), expected.constScanLine(y),
                                       std::size_t(expected.bytesPerLine())) != 0;
        }
        EXPECT_EQ(differences, 0) << "rows differ";
    }
}

} // namespace
