/*
 * Checks the source that has no content: built with a null core, it is ready at once and paints
 * grey noise into whatever target it is given. The drawing test paints onto white canvases and
 * hands each to a shared pixel check, which relies on that white to tell untouched pixels from
 * noise.
 */
#include "libcore/video/helpers/painter.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/none_info.h"
#include "libcore/video/source/none_source.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

namespace {

using core::video::source::None;
namespace info = core::video::source::info;

// Noise is opaque grey, at most 39 plus the faint band's lift; what lies outside the target stays white.
void expectNoiseOnlyInside(QImage const& image, QRectF const& target)
{
    bool varied = false;
    QRgb first = 0;
    bool haveFirst = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb const pixel = image.pixel(x, y);
            // A pixel counts as inside when its centre is: for the target at x 6.4, width 50,
            // columns 6 (6.5) to 55 (55.5) are in and 56 (56.5) is out.
            if (!target.contains(QPointF(x + 0.5, y + 0.5))) {
                ASSERT_EQ(pixel, qRgb(255, 255, 255)) << x << ", " << y;
                continue;
            }
            ASSERT_EQ(qAlpha(pixel), 255) << x << ", " << y;
            ASSERT_EQ(qRed(pixel), qGreen(pixel)) << x << ", " << y;
            ASSERT_EQ(qRed(pixel), qBlue(pixel)) << x << ", " << y;
            ASSERT_LE(qRed(pixel), 39 + 8) << x << ", " << y;
            if (!haveFirst) {
                first = pixel;
                haveFirst = true;
            }
            varied = varied || pixel != first;
        }
    }
    // Needs at least two differing pixels inside, so a flat grey fill or a target covering no
    // pixel centre fails.
    EXPECT_TRUE(varied);
}

TEST(NoneSourceTest, ReadyWithItsOwnNoneDescriptor)
{
    None none(nullptr, 9);
    EXPECT_EQ(none.state(), None::Ready);
    EXPECT_EQ(none.id(), 9);
    EXPECT_EQ(none.type(), info::Type::None);
    ASSERT_TRUE(none.info());
    EXPECT_EQ(none.info()->type(), info::Type::None);
    EXPECT_TRUE(none.info()->name().isEmpty());
    EXPECT_EQ(none.croppedRect(), QRectF(0, 0, 1, 1));
}

TEST(NoneSourceTest, DrawsNoiseIntoTheTargetInEveryFrame)
{
    None none(nullptr, -1);
    QRectF const target(6.4, 3, 50, 30.6);
    for (int frame = 0; frame < 3; ++frame) {
        QImage image(72, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QSizeF size(-2, -2);
        QRect painted;
        {
            // The painter's scope ends before the image is read, so painting is finished by then.
            core::video::helpers::Painter painter(&image);
            none.draw(&painter, target, &size, &painted);
        }
        expectNoiseOnlyInside(image, target);
        // The target rounded to whole pixels; the source size is not known, so left alone.
        EXPECT_EQ(painted, QRect(QPoint(6, 3), QPoint(55, 33)));
        EXPECT_EQ(size, QSizeF(-2, -2));
    }
    // A null painter with null outputs must simply return; getting past this call is the check.
    none.draw(nullptr, target, nullptr, nullptr);
}

} // namespace
