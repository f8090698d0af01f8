// A layer drawn into software frames: straight into the target when nothing is done to the picture, through the
// scratch frame for opacity, palette, keying and rounded corners, and the scratch frame's reuse.

#include "libcore/media/image_sample.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/pipette.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/layer/scratch_frame.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/palette.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/libcore/video/layer/layer_draw_support.h"
#include "tests/libcore/video/layer/layer_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace layer_draw_test {

using core::media::ImageSample;
using core::video::layer::Layer;
using layer_draw_support::halvesPicture;
using layer_draw_support::pixelNear;
using layer_draw_support::showPicture;
using layer_draw_support::solidPicture;

QRgb const black = qRgb(0, 0, 0);
QRgb const red = qRgb(255, 0, 0);
QRgb const blue = qRgb(0, 0, 255);

class SoftwareLayerDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& video = *core::settings::globalSettings()->video();
        video.enableSourceNativeSize(false);
        m_core.m_frameSize = QSize(160, 90);
        m_layer = std::make_unique<Layer>(&m_core, false);
    }

    // An opaque black frame of the core's size.
    std::shared_ptr<ImageSample> blackFrame() const
    {
        QImage image(m_core.m_frameSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        return std::make_shared<ImageSample>(image);
    }

    QImage drawn(QRectF const& rect)
    {
        auto const frame = blackFrame();
        m_layer->draw(nullptr, frame, rect, &m_context);
        return frame->image();
    }

    layer_test::TestCore m_core;
    core::video::render::CpuContext m_context;
    test_support::TempFolder m_folder;
    std::unique_ptr<Layer> m_layer;
};

TEST_F(SoftwareLayerDraw, PlainLayerDrawsStraightIntoTheRectangleAndTracksItsSize)
{
    showPicture(*m_layer, halvesPicture(QSize(40, 30)), m_folder);
    QImage const frame = drawn(QRectF(20, 10, 80, 60));
    EXPECT_TRUE(pixelNear(frame, 30, 40, red, 0));
    EXPECT_TRUE(pixelNear(frame, 90, 40, blue, 0));
    // Nothing outside the rectangle.
    for (QPoint const p : {QPoint(10, 40), QPoint(110, 40), QPoint(60, 5), QPoint(60, 80)})
        EXPECT_TRUE(pixelNear(frame, p.x(), p.y(), black, 0)) << p.x() << ", " << p.y();
    // Twice the picture's size is not its native size; its own pixel size is.
    EXPECT_FALSE(m_layer->isNativeSize());
    drawn(QRectF(20, 10, 40, 30));
    EXPECT_TRUE(m_layer->isNativeSize());
}

TEST_F(SoftwareLayerDraw, OpacityLandsThroughTheScratchFrame)
{
    showPicture(*m_layer, solidPicture(QSize(40, 30), red), m_folder);
    struct Case
    {
        int opacity;
        int expectedRed;
    };
    for (Case const c : {Case{100, 255}, Case{50, 128}, Case{0, 0}}) {
        m_layer->setOpacity(c.opacity);
        QImage const frame = drawn(QRectF(20, 10, 80, 60));
        EXPECT_TRUE(pixelNear(frame, 60, 40, qRgb(c.expectedRed, 0, 0), 2)) << "opacity " << c.opacity;
        EXPECT_TRUE(pixelNear(frame, 10, 40, black, 0)) << "opacity " << c.opacity;
    }
}

TEST_F(SoftwareLayerDraw, ReusedScratchFrameStartsTransparent)
{
    // A first draw fills the whole scratch frame; after a quarter turn the picture covers only its middle, and
    // the bars at the sides must show the target, not what the frame held before.
    showPicture(*m_layer, solidPicture(QSize(40, 30), red), m_folder);
    m_layer->setOpacity(50);
    QRectF const rect(20, 10, 80, 60);
    QImage const first = drawn(rect);
    EXPECT_TRUE(pixelNear(first, 22, 40, qRgb(128, 0, 0), 2));

    core::video::LayerTransform turned;
    turned.rotation = core::video::Rotation::Rotate90;
    m_layer->setLayerTransform(turned);
    QImage const second = drawn(rect);
    EXPECT_TRUE(pixelNear(second, 22, 40, black, 0));
    EXPECT_TRUE(pixelNear(second, 60, 40, qRgb(128, 0, 0), 2));
}

TEST_F(SoftwareLayerDraw, PaletteIsAppliedToThePicture)
{
    QImage const picture = solidPicture(QSize(40, 30), qRgb(90, 110, 130));
    showPicture(*m_layer, picture, m_folder);
    core::video::Palette palette;
    palette.brightness = 40;
    palette.saturation = 30;
    ASSERT_TRUE(core::video::canModifyImage(palette));
    m_layer->setPalette(palette);
    QImage expected = picture.convertToFormat(QImage::Format_ARGB32);
    core::video::applyPalette(&expected, expected.rect(), m_layer->palette());
    ASSERT_NE(expected.pixel(5, 5), picture.pixel(5, 5));

    QImage const frame = drawn(QRectF(0, 0, 40, 30));
    EXPECT_TRUE(pixelNear(frame, 20, 15, expected.pixel(20, 15), 1));
}

// A wide picture letterboxed in a 4:3 rectangle: the picture covers rows 15 to 44 of the 80 x 60 rectangle.
// Unkeyed, the corners round the picture (radius 15); keyed, they round the whole rectangle (radius 30), so a
// pixel just inside the picture's top-left corner is cut only in the first case.
TEST_F(SoftwareLayerDraw, RoundedClipFollowsTheLetterboxedPicture)
{
    showPicture(*m_layer, solidPicture(QSize(80, 30), red), m_folder);
    m_layer->setCornerRadius(1.0f);
    QRectF const rect(20, 10, 80, 60);
    struct Case
    {
        bool keyed;
        QRgb nearCorner; // at (6, 16) inside the rectangle
    };
    for (Case const c : {Case{false, black}, Case{true, red}}) {
        m_layer->chromakey()->setEnabled(c.keyed);
        QImage const frame = drawn(rect);
        EXPECT_TRUE(pixelNear(frame, 20 + 6, 10 + 16, c.nearCorner, 0)) << "keyed " << c.keyed;
        // Well inside the picture, and in the letterbox bar above it.
        EXPECT_TRUE(pixelNear(frame, 20 + 20, 10 + 17, red, 0)) << "keyed " << c.keyed;
        EXPECT_TRUE(pixelNear(frame, 20 + 40, 10 + 30, red, 0)) << "keyed " << c.keyed;
        EXPECT_TRUE(pixelNear(frame, 20 + 40, 10 + 5, black, 0)) << "keyed " << c.keyed;
    }
}

TEST_F(SoftwareLayerDraw, PipetteSamplesTheScratchPicture)
{
    showPicture(*m_layer, halvesPicture(QSize(40, 30)), m_folder);
    core::video::chromakey::Chromakey& key = *m_layer->chromakey();
    key.setEnabled(true);
    key.setSetupMode(core::video::chromakey::SetupMode::picker);
    key.setPipetteActivated(true);
    core::video::chromakey::Pipette& pipette = *key.pipette();
    ASSERT_TRUE(pipette.isEnabled());
    struct Case
    {
        qreal x;
        QRgb expected;
    };
    for (Case const c : {Case{0.25, red}, Case{0.75, blue}}) {
        pipette.mouseMoveEvent(QPointF(c.x, 0.5));
        drawn(QRectF(20, 10, 80, 60));
        QSignalSpy picked(&pipette, &core::video::chromakey::Pipette::colorPicked);
        ASSERT_TRUE(pipette.mouseLeftButtonPressEvent(QPointF(c.x, 0.5)));
        ASSERT_EQ(picked.count(), 1);
        EXPECT_EQ(picked.at(0).at(0).value<QColor>().rgb(), c.expected) << c.x;
    }
}

TEST_F(SoftwareLayerDraw, EmptyRectangleDrawsNothing)
{
    showPicture(*m_layer, solidPicture(QSize(40, 30), red), m_folder);
    for (int opacity : {100, 50}) {
        m_layer->setOpacity(opacity);
        for (QRectF const rect : {QRectF(20, 10, 0, 60), QRectF(20, 10, 80, 0)}) {
            QImage const frame = drawn(rect);
            EXPECT_EQ(frame, blackFrame()->image()) << "opacity " << opacity;
        }
    }
}

// The cached scratch frame is handed out again only while the cache is its one holder; a frame someone still
// holds keeps its pixels.
TEST(LayerScratchFrame, CachedFrameIsReusedOnlyWhileNobodyElseHoldsIt)
{
    std::shared_ptr<ImageSample> cache;
    std::shared_ptr<ImageSample> first = core::video::layer::softwareScratchFrame(cache, QSize(8, 6));
    ASSERT_TRUE(cache);
    EXPECT_EQ(first, cache);
    EXPECT_EQ(first->image().format(), QImage::Format_ARGB32);
    EXPECT_EQ(first->image().size(), QSize(8, 6));
    EXPECT_EQ(first->image().pixel(3, 3), qRgba(0, 0, 0, 0));

    first->image().fill(Qt::red);
    first.reset();
    std::shared_ptr<ImageSample> const again = core::video::layer::softwareScratchFrame(cache, QSize(10, 4));
    EXPECT_EQ(again, cache) << "the sole holder's frame is reused";
    EXPECT_EQ(again->image().size(), QSize(10, 4));
    EXPECT_EQ(again->image().pixel(2, 2), qRgba(0, 0, 0, 0));

    // "again" still holds the cached frame: the next one is new, and neither the held frame nor the cache changes.
    again->image().fill(Qt::blue);
    std::shared_ptr<ImageSample> const fresh = core::video::layer::softwareScratchFrame(cache, QSize(6, 6));
    EXPECT_NE(fresh, cache);
    EXPECT_EQ(cache, again);
    EXPECT_EQ(fresh->image().size(), QSize(6, 6));
    EXPECT_EQ(fresh->image().format(), QImage::Format_ARGB32);
    EXPECT_EQ(fresh->image().pixel(1, 1), qRgba(0, 0, 0, 0));
    EXPECT_EQ(again->image().pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(again->image().size(), QSize(10, 4));
}

// The chroma-key set-up read-back waits one frame period at most, never the seconds that would stall the video
// thread under the box collection's read lock.
TEST(LayerAutosetupWait, OneFramePeriod)
{
    using std::chrono::nanoseconds;
    struct Case
    {
        unsigned int fps;
        nanoseconds expected;
    };
    for (Case const c : {Case{30, nanoseconds(33333333)}, Case{60, nanoseconds(16666666)},
                         Case{5, nanoseconds(200000000)}, Case{0, nanoseconds(33333333)}}) {
        EXPECT_EQ(core::video::layer::autosetupReadBackWait(c.fps), c.expected) << c.fps;
    }
    EXPECT_EQ(core::video::layer::defaultAutosetupFrameRate, 30u);
}

} // namespace layer_draw_test
