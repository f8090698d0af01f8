// The frames of the key-frame painters are drawn from a flat picture of the title, placed, and for the flips turned
// row by row (column by column) rather than by rendering the design under the perspective transform: the two ways
// must give the same frame but for resampling, the pictures must follow content updates and the direction, and
// their memory is bounded.

#include "libcore/video/titles/key_frame_painters.h"

#include "tests/libcore/video/titles/painters/key_frame_fixture.h"
#include "tests/support/pictures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace turned_frames_test {

using namespace core::video::lower_third;

template <typename Painter> class Probe : public Painter
{
public:
    using Painter::Painter;
    std::vector<AnimationInfo> const& frames() const { return this->m_frames; }
    std::vector<AnimationInfo> const& backFrames() const { return this->m_backFrames; }
    void drawEntranceFrame(QImage* image, double progress) { this->drawFrame(this->m_frames, image, progress); }
    void drawExitFrame(QImage* image, double progress) { this->drawFrame(this->m_backFrames, image, progress); }
    bool rtl() const { return this->m_rtlEnabled; }
    using Painter::drawFrameDirectly;
};

QImage blankFrame()
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

struct Difference
{
    double mean = 0.0;     // mean of the largest channel difference over the pixels either way covers
    double farShare = 0.0; // share of those pixels that differ by more than 64 in a channel
    int covered = 0;
};

Difference differenceOf(QImage const& a, QImage const& b)
{
    Difference d;
    long long sum = 0;
    int far = 0;
    // Over whole frames in a test program built without optimisation: the values are tested in place, with no
    // call per pixel.
    int const width = a.width();
    for (int y = 0; y < a.height(); ++y) {
        QRgb const* lineA = reinterpret_cast<QRgb const*>(a.constScanLine(y));
        QRgb const* lineB = reinterpret_cast<QRgb const*>(b.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb const pixelA = lineA[x];
            QRgb const pixelB = lineB[x];
            // Alpha is the top byte.
            if (pixelA < 0x01000000u && pixelB < 0x01000000u)
                continue;
            ++d.covered;
            if (pixelA == pixelB)
                continue;
            int largest = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                int const channel = int((pixelA >> shift) & 0xff) - int((pixelB >> shift) & 0xff);
                int const size = channel < 0 ? -channel : channel;
                largest = size > largest ? size : largest;
            }
            sum += largest;
            far += largest > 64 ? 1 : 0;
        }
    }
    if (d.covered > 0) {
        d.mean = double(sum) / d.covered;
        d.farShare = double(far) / d.covered;
    }
    return d;
}

template <typename Painter> void compareFrames(char const* name, AnimationType type, bool rtl)
{
    MetaInfo const title = key_frame_fixture::designTitle(QStringLiteral("classic"), type);
    Probe<Painter> painter(title, AnimationFiles{});
    painter.setIsRtlEnabled(rtl);
    int const last = int(painter.frames().size()) - 1;
    for (double const at : {0.1, 0.3, 0.5, 0.75, 1.0}) {
        int const index = int(std::lround(at * last));
        SCOPED_TRACE(std::string(name) + " frame " + std::to_string(index) + (rtl ? " rtl" : ""));
        double const progress = double(index) / last;
        QImage direct = blankFrame();
        painter.drawFrameDirectly(&direct, painter.frames()[std::size_t(index)], rtl);
        QImage picture = blankFrame();
        painter.drawEntranceFrame(&picture, progress);
        // Drawn once more (from the kept picture): the same pixels.
        QImage again = blankFrame();
        painter.drawEntranceFrame(&again, progress);
        EXPECT_EQ(again, picture);
        QString const stem = QStringLiteral("turned_%1_%2%3").arg(name).arg(index).arg(rtl ? "_rtl" : "");
        if (at == 0.3 || at == 0.75) {
            test_support::keepPicture(direct, stem + QStringLiteral("_direct"));
            test_support::keepPicture(picture, stem + QStringLiteral("_picture"));
        }
        // Every frame of a fade has a look of its own: it is drawn in place, not from a picture.
        if (type == AnimationType::FadeInLeft)
            EXPECT_EQ(picture, direct);
        Difference const d = differenceOf(direct, picture);
        if (d.covered == 0) // out of the frame both ways (a bounce still below it)
            continue;
        // Resampling only: small on average, and large only along a few edges.
        EXPECT_LT(d.mean, 6.0);
        EXPECT_LT(d.farShare, 0.02);
    }
}

TEST(TurnedFrames, APictureTurnedRowByRowDrawsTheFrameAsTheDesignRenderedUnderTheTurnDoes)
{
    compareFrames<AnimationFlipInXPainter>("flip_x", AnimationType::FlipInX, false);
    compareFrames<AnimationFlipInYPainter>("flip_y", AnimationType::FlipInY, false);
    compareFrames<AnimationFlipInXPainter>("flip_x", AnimationType::FlipInX, true);
    // Frames that do not turn: a bounce's share one picture; a fade's are drawn in place.
    compareFrames<AnimationBounceUpPainter>("bounce_up", AnimationType::BounceUp, false);
    compareFrames<AnimationFadeInLeftPainter>("fade_in_left", AnimationType::FadeInLeft, false);
}

TEST(TurnedFrames, AllTheFramesOfABounceShareOnePicture)
{
    MetaInfo const title = key_frame_fixture::designTitle(QStringLiteral("classic"), AnimationType::BounceUp);
    Probe<AnimationBounceUpPainter> painter(title, AnimationFiles{});
    QImage frame = blankFrame();
    painter.drawEntranceFrame(&frame, 0.5);
    std::size_t const one = painter.framePictureBytes();
    EXPECT_GT(one, 0u);
    for (double at = 0.0; at <= 1.0; at += 0.05) {
        painter.drawEntranceFrame(&frame, at);
        painter.drawExitFrame(&frame, at);
    }
    EXPECT_EQ(painter.framePictureBytes(), one);
}

TEST(TurnedFrames, KeptPicturesFollowContentUpdatesAndTheDirection)
{
    MetaInfo title = key_frame_fixture::designTitle(QStringLiteral("classic"), AnimationType::FlipInX);
    Probe<AnimationFlipInXPainter> painter(title, AnimationFiles{});
    double const progress = 40 / 79.0;
    auto const pictureNow = [&] {
        QImage frame = blankFrame();
        painter.drawEntranceFrame(&frame, progress);
        return frame;
    };
    auto const directNow = [&] {
        QImage frame = blankFrame();
        painter.drawFrameDirectly(&frame, painter.frames()[40], painter.rtl());
        return frame;
    };
    QImage const before = pictureNow();
    EXPECT_GT(painter.framePictureBytes(), 0u);

    // New texts: the next frame is drawn from a new picture.
    title.title.text = QStringLiteral("Evening news");
    painter.updateLowerThird(title, AnimationFiles{});
    QImage const updated = pictureNow();
    EXPECT_NE(updated, before);
    EXPECT_LT(differenceOf(directNow(), updated).mean, 6.0);

    // The other direction mirrors the design: a picture of its own.
    painter.setIsRtlEnabled(true);
    QImage const mirrored = pictureNow();
    EXPECT_NE(mirrored, updated);
    EXPECT_LT(differenceOf(directNow(), mirrored).mean, 6.0);
    painter.setIsRtlEnabled(false);
    EXPECT_EQ(pictureNow(), updated);
}

// The texts of a turned frame are laid over its picture from layers made by the first frame that needs them and
// kept for the frames after it, each of which shows them at its own opacity: what a frame draws must not depend
// on which frames came before it.
template <typename Painter> void compareWithHistory(char const* name, AnimationType type, bool rtl)
{
    MetaInfo const title = key_frame_fixture::designTitle(QStringLiteral("classic"), type);
    for (int const shown : {8, 30, 79}) {
        SCOPED_TRACE(std::string(name) + " frame " + std::to_string(shown) + (rtl ? " rtl" : ""));
        double const progress = shown / 79.0;
        // Alone, on a painter that has drawn nothing.
        Probe<Painter> fresh(title, AnimationFiles{});
        fresh.setIsRtlEnabled(rtl);
        QImage alone = blankFrame();
        fresh.drawEntranceFrame(&alone, progress);
        // After frames of other opacities, the first one edge-on with its texts wholly transparent.
        Probe<Painter> played(title, AnimationFiles{});
        played.setIsRtlEnabled(rtl);
        QImage frame = blankFrame();
        for (int const before : {0, 4, 50}) {
            frame.fill(Qt::transparent);
            played.drawEntranceFrame(&frame, before / 79.0);
        }
        QImage afterOthers = blankFrame();
        played.drawEntranceFrame(&afterOthers, progress);
        EXPECT_GT(differenceOf(alone, blankFrame()).covered, 0);
        EXPECT_EQ(afterOthers, alone);
    }
}

TEST(TurnedFrames, AFrameDrawsTheSamePixelsWhicheverFramesCameBeforeIt)
{
    compareWithHistory<AnimationFlipInXPainter>("flip_x", AnimationType::FlipInX, false);
    compareWithHistory<AnimationFlipInYPainter>("flip_y", AnimationType::FlipInY, false);
    compareWithHistory<AnimationFlipInXPainter>("flip_x", AnimationType::FlipInX, true);
}

TEST(TurnedFrames, TheKeptPicturesStayWithinTheirBudgetAndFramesPastItAreStillDrawn)
{
    MetaInfo title = key_frame_fixture::designTitle(QStringLiteral("classic"), AnimationType::FlipInY);
    title.rectPosition.width = 0.9;
    Probe<AnimationFlipInYPainter> painter(title, AnimationFiles{});
    // 3840 pixels wide, the title's picture is some 3456 x 864: a few of them fill the budget.
    QImage frame(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    int drawnFrames = 0;
    for (std::size_t index = 0; index < painter.frames().size(); index += 6) {
        frame.fill(Qt::transparent);
        painter.drawEntranceFrame(&frame, double(index) / double(painter.frames().size() - 1));
        EXPECT_LE(painter.framePictureBytes(), AnimationCustomPainter::maxFramePictureBytes);
        // Every frame past the first ones (edge-on) shows the title, kept or not.
        if (index >= 24 && qAlpha(frame.pixel(3840 / 2, 2160 - 300)) > 0)
            ++drawnFrames;
    }
    EXPECT_GT(painter.framePictureBytes(), 0u);
    EXPECT_GE(drawnFrames, 9);
}

TEST(TurnedFrames, ATextThatRunsPastTheDesignIsDrawnDirectlyUncut)
{
    MetaInfo title = key_frame_fixture::designTitle(QStringLiteral("classic"), AnimationType::FlipInX);
    title.title.text = QStringLiteral("A title far too long for the design it is drawn on, running on past it");
    Probe<AnimationFlipInXPainter> painter(title, AnimationFiles{});
    QImage direct = blankFrame();
    painter.drawFrameDirectly(&direct, painter.frames()[60], false);
    QImage drawn = blankFrame();
    painter.drawEntranceFrame(&drawn, 60 / 79.0);
    test_support::keepPicture(drawn, QStringLiteral("turned_flip_x_long_text"));
    EXPECT_EQ(drawn, direct);
    EXPECT_EQ(painter.framePictureBytes(), 0u);
}

} // namespace turned_frames_test
