/*
 * Pins down what the base class of the video sources does by itself: its metrics action, active
 * flag, defaults, silence and the message drawn for the user. A probe source that adds little more
 * than a settable state is paired with a descriptor of any kind, so that what is seen comes from
 * the base. The drawing tests paint on transparent images and inspect the pixels left behind.
 * Blank and None sources are checked beside the probe, and the last test covers the helper that
 * keeps a crop in a descriptor.
 */
#include "libcore/metrics/action.h"
#include "libcore/video/source/blank_source.h"
#include "libcore/video/source/croppable_source_impl.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/none_info.h"
#include "libcore/video/source/none_source.h"

#include "tests/libcore/video/source/source_test_support.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::video::source::Source;
namespace info = core::video::source::info;

using ProbeSource = source_test::StateSource;

// A descriptor of any kind, for what the base does by the kind alone.
class ProbeInfo : public info::DurationInfo
{
public:
    explicit ProbeInfo(info::Type type) : DurationInfo(type, QStringLiteral("probe")) {}
};

QSharedPointer<info::Info> descriptorOf(info::Type type)
{
    return QSharedPointer<info::Info>(new ProbeInfo(type));
}

TEST(SourceBaseTest, EveryKindButNoneHasOneDurationActionInTheVideoSourceCategory)
{
    for (info::Type type :
         {info::Type::Blank, info::Type::Camera, info::Type::FullScreen, info::Type::Game, info::Type::Pdf}) {
        // Declared outside the block to look at the action after both the source and the local
        // strong pointer are gone.
        QWeakPointer<core::metrics::Action> weak;
        {
            ProbeSource const source(descriptorOf(type));
            QSharedPointer<core::metrics::Action> const action = source.metricsAction();
            ASSERT_TRUE(action) << info::typeName(type).toStdString();
            // The same object comes back on a second call, so the action is not made anew for each
            // caller.
            EXPECT_EQ(action, source.metricsAction());
            EXPECT_EQ(action->name(), info::typeName(type));
            EXPECT_EQ(action->trackingType(), core::metrics::ActionTrackingType::Duration);
            EXPECT_EQ(action->category(), QStringLiteral("video_source"));
            EXPECT_TRUE(action->startTime().isValid());
            weak = action;
        }
        // Released with the source, which is when it records the source's life.
        EXPECT_TRUE(weak.isNull());
    }

    EXPECT_FALSE(ProbeSource(descriptorOf(info::Type::None)).metricsAction());
    // A source may have no descriptor at all; it then has no action, just like the None kind.
    EXPECT_FALSE(ProbeSource(nullptr).metricsAction());
    EXPECT_FALSE(core::video::source::None(nullptr, -1).metricsAction());
    auto const blank = QSharedPointer<info::BlankInfo>::create(Qt::green);
    EXPECT_EQ(core::video::source::Blank(nullptr, blank, 0).metricsAction()->name(), QStringLiteral("Blank"));
}

TEST(SourceBaseTest, ActiveChangedOnlyWhenTheValueChanges)
{
    ProbeSource source(descriptorOf(info::Type::Camera));
    QSignalSpy spy(&source, &Source::activeChanged);
    EXPECT_TRUE(source.isActive());
    // A source starts active, so this sets the value it already has and must stay silent.
    source.setActive(true);
    EXPECT_EQ(spy.count(), 0);
    source.setActive(false);
    source.setActive(false);
    // Two calls with false, one signal: the second changed nothing.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toBool(), false);
    EXPECT_FALSE(source.isActive());
    source.setActive(true);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toBool(), true);
}

TEST(SourceBaseTest, DefaultsOfAKindWithoutItsOwn)
{
    auto const descriptor = descriptorOf(info::Type::Camera);
    // An id other than the probe's default of 7, so that the check below proves it was passed
    // through.
    ProbeSource source(descriptor, 12);
    EXPECT_EQ(source.id(), 12);
    EXPECT_EQ(source.type(), info::Type::Camera);
    EXPECT_EQ(source.info(), descriptor);
    EXPECT_FALSE(source.hasFocus());
    EXPECT_FALSE(source.hasAudio());
    EXPECT_FALSE(source.currentFrame());
    EXPECT_EQ(source.frameSize(), QSize(-1, -1));
    EXPECT_EQ(Source::defaultCroppedRect(), QRectF(0, 0, 1, 1));

    // The base takes the call but keeps no crop: the rectangle stays the whole picture in units of
    // 0 to 1. A kind that can be cropped has to override this.
    source.setCroppedRect(QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(source.croppedRect(), QRectF(0, 0, 1, 1));
    source.setCroppedAtHubLevel(true);
    EXPECT_FALSE(source.isCroppedAtHubLevel());

    // Exactly frames x 2 samples of silence; the guard values after them stay.
    for (unsigned int frames : {0u, 1u, 480u}) {
        // For 1 frame the buffer holds 6 floats: the first 2 must become 0 and the last 4 stay
        // 0.75. With 0 frames nothing may be written.
        std::vector<float> buffer(frames * 2 + 4, 0.75f);
        source.readAudio(buffer.data(), frames);
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], i < frames * 2 ? 0.0f : 0.75f) << frames << " frames, sample " << i;
        }
    }
    // A null buffer must be tolerated even with a frame count above zero; returning at all is the
    // check.
    source.readAudio(nullptr, 16);
}

// Counts the pixels that differ from fully transparent, so the image has to be cleared to
// transparent before drawing.
int paintedPixels(QImage const& image)
{
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            painted += image.pixel(x, y) != qRgba(0, 0, 0, 0) ? 1 : 0;
    }
    return painted;
}

TEST(SourceBaseTest, InvalidSourceIsDrawnForTheUserOnlyWhenFailed)
{
    // Leaves 20 pixels free at the sides and 10 above and below in the 200 x 80 image, so text
    // that spills out is noticed.
    QRectF const rect(20, 10, 160, 60);
    for (int state : {int(Source::Loading), int(Source::Ready), int(Source::Failed)}) {
        ProbeSource source(descriptorOf(info::Type::Camera));
        source.m_state = state;
        QImage image(200, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The painter has to end before the pixels are examined, hence the block.
            QPainter painter(&image);
            source.drawForUser(&painter, rect);
        }
        if (state != Source::Failed) {
            EXPECT_EQ(paintedPixels(image), 0) << state;
            continue;
        }
        // White text, centred in the rectangle and inside it.
        int whiteish = 0;
        // Starts as a null rectangle; uniting it with the first painted pixel gives just that
        // pixel, and it grows from there.
        QRect bounds;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // For a premultiplied image pixel() returns the stored value, so white at alpha
                // 200 reads 200 in each colour channel. White is therefore recognised by red being
                // equal to alpha, not to 255.
                QRgb const pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 0)
                    continue;
                // Tests the centre of the pixel, so one on the edge counts as inside when its
                // middle is.
                ASSERT_TRUE(rect.contains(QPointF(x + 0.5, y + 0.5))) << x << ", " << y;
                ASSERT_EQ(qRed(pixel), qGreen(pixel));
                ASSERT_EQ(qRed(pixel), qBlue(pixel));
                bounds |= QRect(x, y, 1, 1);
                // The glyphs' cores, whatever font stands in for Arial: fully opaque white is rare in small antialiased text.
                whiteish += qAlpha(pixel) > 127 && qRed(pixel) == qAlpha(pixel) ? 1 : 0;
            }
        }
        EXPECT_GT(whiteish, 20);
        // The bounds enclose the ink and not the font's line box, so they may lie a few pixels off
        // the centre at (100, 40).
        EXPECT_NEAR(bounds.center().x(), rect.center().x(), 3);
        EXPECT_NEAR(bounds.center().y(), rect.center().y(), 3);
        // Keeps the text to a low band within the 60 pixels of height.
        EXPECT_LT(bounds.height(), 20);
    }

    // Blank and None are never failed, so they draw nothing either.
    QImage image(200, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        core::video::source::None(nullptr, -1).drawForUser(&painter, rect);
        core::video::source::Blank(nullptr, QSharedPointer<info::BlankInfo>::create(), 0).drawForUser(&painter, rect);
    }
    EXPECT_EQ(paintedPixels(image), 0);
}

TEST(SourceBaseTest, DrawMessageSetsArialTenPointsWhiteAndIgnoresANullPainter)
{
    ProbeSource const source(descriptorOf(info::Type::Camera));
    source.drawMessage(nullptr, QRectF(0, 0, 10, 10), QStringLiteral("text"));

    QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Red at first, so that the white pen found afterwards must come from drawMessage. The font
    // and pen stay changed on the caller's painter.
    painter.setPen(Qt::red);
    source.drawMessage(&painter, QRectF(0, 0, 100, 40), QStringLiteral("text"));
    // family() returns the name asked for, not the font found, so this holds on a machine without
    // Arial.
    EXPECT_EQ(painter.font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(painter.font().pointSize(), 10);
    EXPECT_FALSE(painter.font().italic());
    EXPECT_EQ(painter.font().weight(), QFont::Normal);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::white));
}

TEST(CroppableSourceImplTest, CropLivesInTheDescriptorsCropInfo)
{
    // The helper is given only a pointer to this object, which therefore has to outlive it.
    info::CropInfo crop;
    core::video::source::CroppableSourceImpl impl(&crop);
    EXPECT_EQ(impl.croppedRect(), QRectF(0, 0, 1, 1));
    impl.setCroppedRect(QRectF(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(crop.croppedRect(), QRectF(0.1, 0.2, 0.3, 0.4));
    // A change made directly in the descriptor shows through the helper, so the helper must not
    // keep a copy of the rectangle.
    crop.setCroppedRect(QRectF(0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(impl.croppedRect(), QRectF(0.5, 0.5, 0.5, 0.5));

    // Without a crop info the new rectangle is dropped and the whole picture is reported.
    core::video::source::CroppableSourceImpl without(nullptr);
    without.setCroppedRect(QRectF(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(without.croppedRect(), QRectF(0, 0, 1, 1));
}

} // namespace
