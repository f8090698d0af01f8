// The rule-made painters drawing real package titles into 1080p frames: every animation type at the start, the
// middle and the end of its entrance and in the middle of its exit, the exit of a run cut short retracing the
// entrance, content updates during a run, and pictures that do not load.

#include "libcore/video/titles/key_frame_lists.h"
#include "libcore/video/titles/key_frame_painters.h"
#include "libcore/video/titles/names.h"
#include "libcore/video/titles/painter_factory.h"

#include "tests/libcore/video/titles/painters/key_frame_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"

#include <QImage>
#include <QSignalSpy>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

VZ_USE_TEST_MAIN(gui_application);

using namespace core::video::lower_third;

namespace key_frame_painters_test {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;

class SteppedClock final : public IAnimationClock
{
public:
    qint64 nowMs() const override { return m_now.load(); }
    void step(qint64 ms) { m_now += ms; }

private:
    std::atomic<qint64> m_now{50000};
};

QImage emptyFrame()
{
    QImage image(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The bounding box of the pixels a test looks at (by default everything that is not nearly transparent).
template <typename Keep> QRect boxOf(QImage const& image, Keep keep)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        QRgb const* line = reinterpret_cast<QRgb const*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (keep(line[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The scans below run over whole 1080p frames many times in the test program, which is built without
// optimisation: they test the pixel values in place, with no call per pixel, and skip the lines (and the pixels)
// that are equal.

// Everything whose opacity is above 16, that is whose value, alpha in its top byte, is above 0x10ffffff.
QRect drawnBox(QImage const& image)
{
    int const width = image.width();
    int const height = image.height();
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        QRgb const* line = reinterpret_cast<QRgb const*>(image.constScanLine(y));
        int first = 0;
        while (first < width && line[first] <= 0x10ffffffu)
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        while (line[last] <= 0x10ffffffu)
            --last;
        left = first < left ? first : left;
        right = last > right ? last : right;
        top = y < top ? y : top;
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The largest difference of a channel between the two pixels.
inline int channelDifference(QRgb a, QRgb b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int const d = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
        int const size = d < 0 ? -d : d;
        largest = size > largest ? size : largest;
    }
    return largest;
}

int largestDifference(QImage const& a, QImage const& b)
{
    int largest = 0;
    int const width = a.width();
    for (int y = 0; y < a.height(); ++y) {
        QRgb const* lineA = reinterpret_cast<QRgb const*>(a.constScanLine(y));
        QRgb const* lineB = reinterpret_cast<QRgb const*>(b.constScanLine(y));
        if (std::memcmp(lineA, lineB, std::size_t(width) * sizeof(QRgb)) == 0)
            continue;
        for (int x = 0; x < width; ++x) {
            if (lineA[x] == lineB[x])
                continue;
            int const difference = channelDifference(lineA[x], lineB[x]);
            largest = difference > largest ? difference : largest;
        }
    }
    return largest;
}

// How many pixels differ by more than tolerance in any channel.
int differingPixels(QImage const& a, QImage const& b, int tolerance)
{
    int count = 0;
    int const width = a.width();
    for (int y = 0; y < a.height(); ++y) {
        QRgb const* lineA = reinterpret_cast<QRgb const*>(a.constScanLine(y));
        QRgb const* lineB = reinterpret_cast<QRgb const*>(b.constScanLine(y));
        if (std::memcmp(lineA, lineB, std::size_t(width) * sizeof(QRgb)) == 0)
            continue;
        for (int x = 0; x < width; ++x) {
            if (lineA[x] != lineB[x] && channelDifference(lineA[x], lineB[x]) > tolerance)
                ++count;
        }
    }
    return count;
}

// Where the drawing puts a title of the classic design (an 800 x 200 picture): scaled to the rectangle's width,
// its bottom on the rectangle's y, clipped to the frame.
QRectF placeOf(RectPosition const& rect, double aspect = 4.0)
{
    double const width = rect.width * frameWidth;
    double const height = width / aspect;
    return QRectF(rect.x * frameWidth, rect.y * frameHeight - height, width, height);
}

// Where a frame's title lands: turned about its centre when the frame turns it, with the perspective of Qt's
// turns about the x and y axes. A frame whose backgrounds and texts are transparent shows only the classic
// picture's opaque bar, along the left 12 of its 800 units.
QRectF placeOf(KeyFrame const& frame)
{
    QRectF flat = placeOf(frame.title.rectPosition);
    if (frame.title.subtitle.backgroundColor.alpha() < 16 && frame.title.title.backgroundColor.alpha() < 16)
        flat.setWidth(flat.width() * 12.0 / 800.0);
    if (frame.angle == 0.0)
        return flat;
    QRectF const whole = placeOf(frame.title.rectPosition);
    QTransform turn;
    turn.translate(whole.center().x(), whole.center().y());
    turn.rotate(frame.angle, frame.axis);
    return turn.mapRect(flat.translated(-whole.center()));
}

// The drawn box against where the title should be, within the antialiasing.
bool boxMatches(QRect const& box, QRectF const& place)
{
    QRectF const visible = place.intersected(QRectF(0, 0, frameWidth, frameHeight));
    if (visible.width() < 3 || visible.height() < 3)
        return box.isNull() || box.width() <= 4 || box.height() <= 4;
    return std::abs(box.left() - visible.left()) <= 2 && std::abs(box.right() + 1 - visible.right()) <= 2 &&
           std::abs(box.top() - visible.top()) <= 2 && std::abs(box.bottom() + 1 - visible.bottom()) <= 2;
}

std::string describe(QRect const& box, QRectF const& place)
{
    return QStringLiteral("drawn at %1,%2 %3x%4, expected at %5,%6 %7x%8")
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height())
        .arg(place.x())
        .arg(place.y())
        .arg(place.width())
        .arg(place.height())
        .toStdString();
}

// The opacity the picture shows at a point of the drawn title given in fractions of the picture, or -1 when that
// point is outside the frame.
int alphaAt(QImage const& image, QRectF const& place, double fx, double fy)
{
    QPoint const point(int(place.left() + fx * place.width()), int(place.top() + fy * place.height()));
    if (!image.rect().contains(point))
        return -1;
    return image.pixelColor(point).alpha();
}

// In the classic picture: inside the title's background above its text, and inside the subtitle's below its text.
constexpr double titleBackgroundX = 0.5, titleBackgroundY = 0.06;
constexpr double subtitleBackgroundX = 0.5, subtitleBackgroundY = 0.96;

std::shared_ptr<IPainter> painterOf(MetaInfo const& title, AnimationFiles const& frames,
                                    std::shared_ptr<IAnimationClock> clock = steadyAnimationClock())
{
    return PainterFactory(std::move(clock)).createPainter(title, frames, false);
}

QImage restPicture(IPainter& painter)
{
    QImage image = emptyFrame();
    if (auto* animated = dynamic_cast<AnimationPainterAbstract*>(&painter))
        animated->drawLowerThirdWithoutAnimation(&image);
    else
        painter.drawLowerThird(&image);
    return image;
}

QImage pictureAt(IPainter& painter, bool entrance, double progress)
{
    auto* animated = dynamic_cast<AnimationPainterAbstract*>(&painter);
    if (!animated)
        return restPicture(painter);
    QImage image = emptyFrame();
    if (entrance)
        animated->drawAnimation(&image, progress);
    else
        animated->drawBackAnimation(&image, progress);
    return image;
}

struct Milestone
{
    bool entrance;
    double progress;
    char const* name;
};

Milestone const milestones[] = {
    {true, 0.0, "in-0"},
    {true, 0.5, "in-50"},
    {true, 1.0, "in-100"},
    {false, 0.5, "out-50"},
};

// The frame a list shows at progress: the nearest of its frames spread evenly over the run.
KeyFrame const& frameShown(std::vector<KeyFrame> const& frames, double progress)
{
    return frames[std::size_t(AnimationCustomPainter::frameIndex(frames.size(), progress))];
}

class KeyFramePainterPictures : public testing::TestWithParam<int>
{
};

TEST_P(KeyFramePainterPictures, EveryTypeDrawsItsEntranceAndExitWhereItsFramesSay)
{
    auto const type = static_cast<AnimationType>(GetParam());
    QString const name = animationTypeName(type);
    bool const custom = type == AnimationType::Custom;
    AnimationFiles files;
    MetaInfo const title =
        key_frame_fixture::designTitle(custom ? QStringLiteral("ribbon") : QStringLiteral("classic"), type, 7, &files);
    std::shared_ptr<IPainter> const painter = painterOf(title, custom ? files : AnimationFiles());
    ASSERT_EQ(painter->getType(), int(type));

    QImage const rest = restPicture(*painter);
    test_support::keepPicture(rest, QStringLiteral("key-frame-%1-rest").arg(name));
    ASSERT_TRUE(boxMatches(drawnBox(rest), placeOf(title.rectPosition)))
        << describe(drawnBox(rest), placeOf(title.rectPosition));

    KeyFrameLists const lists = keyFrameLists(type, title);
    for (Milestone const& milestone : milestones) {
        SCOPED_TRACE(milestone.name);
        QImage const picture = pictureAt(*painter, milestone.entrance, milestone.progress);
        test_support::keepPicture(picture, QStringLiteral("key-frame-%1-%2").arg(name, milestone.name));

        if (type == AnimationType::None) {
            // Without animation the title is simply there, whatever the run.
            EXPECT_EQ(largestDifference(picture, rest), 0);
            continue;
        }
        if (custom) {
            // The ribbon's four frames widen its red band (120, 330, 560 and 800 of 800); the exit shows them
            // backwards, so its middle is the second frame.
            double const band = milestone.progress == 0.0   ? 120
                                : milestone.progress == 1.0 ? 800
                                : milestone.entrance        ? 560
                                                            : 330;
            QRect const red = boxOf(picture, [](QRgb pixel) {
                return qAlpha(pixel) > 200 && qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
            });
            EXPECT_NEAR(red.width(), band / 800.0 * title.rectPosition.width * frameWidth, 3.0);
            EXPECT_NEAR(red.left(), title.rectPosition.x * frameWidth, 2.0);
            continue;
        }

        if (milestone.entrance && milestone.progress == 1.0) {
            // The last frame of every entrance is the title at rest, up to the antialiased edges of its texts: a
            // flip draws them through its turn (by 0 degrees), and a text fitted to a size for the first time
            // may come out a shade apart from the same text fitted again.
            QRectF const place = placeOf(title.rectPosition);
            EXPECT_LT(differingPixels(picture, rest, 2), int(place.width() * place.height()) / 50);
        }
        KeyFrame const& frame = frameShown(milestone.entrance ? lists.frames : lists.backFrames, milestone.progress);
        QRectF const place = placeOf(frame);
        QRect const box = drawnBox(picture);
        EXPECT_TRUE(boxMatches(box, place)) << describe(box, place);
        if (frame.angle != 0.0)
            continue;
        // The backgrounds show the frame's opacities, which the fades lower.
        QRectF const whole = placeOf(frame.title.rectPosition);
        int const titleAlpha = alphaAt(picture, whole, titleBackgroundX, titleBackgroundY);
        if (titleAlpha >= 0) {
            EXPECT_NEAR(titleAlpha, 255.0 * frame.title.title.backgroundColor.alphaF(), 3.0);
        }
        int const subtitleAlpha = alphaAt(picture, whole, subtitleBackgroundX, subtitleBackgroundY);
        if (subtitleAlpha >= 0) {
            EXPECT_NEAR(subtitleAlpha, 255.0 * frame.title.subtitle.backgroundColor.alphaF(), 3.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryType, KeyFramePainterPictures, testing::Range(0, animationTypeCount),
                         [](testing::TestParamInfo<int> const& info) {
                             return animationTypeName(static_cast<AnimationType>(info.param))
                                 .replace(QLatin1Char('-'), QLatin1Char('_'))
                                 .toStdString();
                         });

TEST(KeyFramePainters, AFadeIsHalfTransparentHalfWayThroughItsEntrance)
{
    // The middle of an even number of frames lies between two of them: its neighbours straddle a half.
    for (AnimationType const type : {AnimationType::Crossfade, AnimationType::FadeInLeft, AnimationType::FadeInUp}) {
        SCOPED_TRACE(animationTypeName(type).toStdString());
        MetaInfo const title = key_frame_fixture::designTitle(QStringLiteral("classic"), type);
        std::shared_ptr<IPainter> const painter = painterOf(title, {});
        QImage const before = pictureAt(*painter, true, 0.49);
        QImage const after = pictureAt(*painter, true, 0.51);
        QRectF const rest = placeOf(title.rectPosition);
        // The subtitle's background is opaque at rest.
        double const shift = type == AnimationType::FadeInLeft ? -rest.width() / 2 : 0.0;
        double const drop = type == AnimationType::FadeInUp ? title.rectPosition.height * frameHeight / 2 : 0.0;
        QRectF const halfWay = rest.translated(shift, drop);
        int const alphaBefore = alphaAt(before, halfWay, subtitleBackgroundX, subtitleBackgroundY);
        int const alphaAfter = alphaAt(after, halfWay, subtitleBackgroundX, subtitleBackgroundY);
        EXPECT_LT(alphaBefore, 128);
        EXPECT_GT(alphaBefore, 100);
        EXPECT_GT(alphaAfter, 128);
        EXPECT_LT(alphaAfter, 155);
    }
}

TEST(KeyFramePainters, AFlipNarrowsTheTitleAcrossItsAxisOnly)
{
    // At a tenth of the run the title is still turned by more than 45 degrees.
    for (AnimationType const type : {AnimationType::FlipInX, AnimationType::FlipInY}) {
        SCOPED_TRACE(animationTypeName(type).toStdString());
        MetaInfo const title = key_frame_fixture::designTitle(QStringLiteral("classic"), type);
        std::shared_ptr<IPainter> const painter = painterOf(title, {});
        QImage const picture = pictureAt(*painter, true, 0.1);
        test_support::keepPicture(picture, QStringLiteral("key-frame-%1-in-10").arg(animationTypeName(type)));
        KeyFrame const frame = frameShown(keyFrameLists(type, title).frames, 0.1); // a copy: the lists are a temporary
        ASSERT_GT(frame.angle, 45.0);
        QRectF const rest = placeOf(title.rectPosition);
        QRect const box = drawnBox(picture);
        EXPECT_TRUE(boxMatches(box, placeOf(frame))) << describe(box, placeOf(frame));
        double const across =
            type == AnimationType::FlipInY ? box.width() / rest.width() : box.height() / rest.height();
        double const along = type == AnimationType::FlipInY ? box.height() / rest.height() : box.width() / rest.width();
        // Narrowed across the axis by about the cosine, the nearer edge a little wider for the perspective.
        EXPECT_LT(across, 0.8);
        EXPECT_GT(across, 0.5);
        EXPECT_GE(along, 0.99);
        // The perspective shifts the box across the axis; along it the title stays centred where it rests.
        if (type == AnimationType::FlipInY)
            EXPECT_NEAR(box.center().y(), rest.center().y(), 0.05 * rest.height());
        else
            EXPECT_NEAR(box.center().x(), rest.center().x(), 0.05 * rest.width());
    }
}

// The entrance types whose exit runs the entrance backwards.
AnimationType const retracingTypes[] = {
    AnimationType::Crossfade, AnimationType::FadeInLeft, AnimationType::FadeInRight,   AnimationType::FadeInDown,
    AnimationType::FadeInUp,  AnimationType::BackInDown, AnimationType::FadeInTopLeft, AnimationType::BounceIn,
    AnimationType::FlipInX,   AnimationType::FlipInY,
};

TEST(KeyFramePainters, AnExitBegunAtThirtyPerCentRetracesTheEntranceAndEndsWhenItIsBack)
{
    for (AnimationType const type : retracingTypes) {
        SCOPED_TRACE(animationTypeName(type).toStdString());
        MetaInfo const title = key_frame_fixture::designTitle(QStringLiteral("classic"), type, 11);
        auto const clock = std::make_shared<SteppedClock>();
        std::shared_ptr<IPainter> const painter = painterOf(title, {}, clock);
        auto* animated = dynamic_cast<AnimationPainterAbstract*>(painter.get());
        ASSERT_NE(animated, nullptr);
        int const total = animated->getAnimationTimeMs();
        QSignalSpy ended(painter.get(), &IPainter::finishedBackAnimation);

        painter->playAnimation();
        QImage image = emptyFrame();
        painter->drawLowerThird(&image);
        clock->step(total * 3 / 10);
        QImage reached = emptyFrame();
        painter->drawLowerThird(&reached);

        // The exit starts from the very frame the entrance had reached...
        painter->playBackAnimation();
        QImage turned = emptyFrame();
        painter->drawLowerThird(&turned);
        EXPECT_EQ(largestDifference(turned, reached), 0);
        // ...goes back through the entrance's frames...
        clock->step(total / 10);
        QImage back = emptyFrame();
        painter->drawLowerThird(&back);
        EXPECT_EQ(largestDifference(back, pictureAt(*painter, true, 0.2)), 0);
        EXPECT_TRUE(ended.isEmpty());
        // ...and is over as long after as the entrance had run.
        clock->step(total * 2 / 10 + 1);
        QImage gone = emptyFrame();
        painter->drawLowerThird(&gone);
        EXPECT_TRUE(drawnBox(gone).isNull());
        ASSERT_EQ(ended.size(), 1);
        EXPECT_EQ(ended.front().front().toInt(), 11);
    }
}

TEST(KeyFramePainters, ABounceLeavesThroughTheFarSideEvenWhenItsEntranceIsCutShort)
{
    MetaInfo const title = key_frame_fixture::designTitle(QStringLiteral("classic"), AnimationType::BounceLeft);
    auto const clock = std::make_shared<SteppedClock>();
    std::shared_ptr<IPainter> const painter = painterOf(title, {}, clock);
    painter->playAnimation();
    QImage image = emptyFrame();
    painter->drawLowerThird(&image);
    clock->step(300);
    painter->drawLowerThird(&image);
    painter->playBackAnimation();
    QImage leaving = emptyFrame();
    painter->drawLowerThird(&leaving);
    // Cut at 30 %, just left of its place; the exit starts at 70 % of its own way: well right of that place, on
    // its way out through the right edge.
    QRect const box = drawnBox(leaving);
    EXPECT_GT(box.left(), title.rectPosition.x * frameWidth + 10);
    EXPECT_LT(box.left(), frameWidth);
}

TEST(KeyFramePainters, AContentUpdateDuringTheEntranceContinuesWithTheNewFrames)
{
    MetaInfo title = key_frame_fixture::designTitle(QStringLiteral("classic"), AnimationType::FadeInLeft);
    auto const clock = std::make_shared<SteppedClock>();
    std::shared_ptr<IPainter> const painter = painterOf(title, {}, clock);
    painter->playAnimation();
    QImage image = emptyFrame();
    painter->drawLowerThird(&image);
    clock->step(600);
    QImage blue = emptyFrame();
    painter->drawLowerThird(&blue);

    title.title.backgroundColor = QColor(200, 0, 0, title.title.backgroundColor.alpha());
    painter->updateLowerThird(title, {});
    QImage red = emptyFrame();
    painter->drawLowerThird(&red);
    test_support::keepPicture(red, QStringLiteral("key-frame-updated-during-entrance"));

    // Same place and opacity as before the update, in the new colour.
    EXPECT_EQ(drawnBox(red), drawnBox(blue));
    QRectF const place =
        placeOf(frameShown(keyFrameLists(AnimationType::FadeInLeft, title).frames, 0.6).title.rectPosition);
    QPoint const probe(int(place.left() + titleBackgroundX * place.width()),
                       int(place.top() + titleBackgroundY * place.height()));
    QColor const before = blue.pixelColor(probe);
    QColor const after = red.pixelColor(probe);
    EXPECT_NEAR(after.alpha(), before.alpha(), 1);
    EXPECT_GT(after.red(), 190);
    EXPECT_LT(after.blue(), 10);
    EXPECT_LT(before.red(), 40);

    // The entrance goes on to its end and leaves the new title at rest.
    clock->step(401);
    QImage atRest = emptyFrame();
    painter->drawLowerThird(&atRest);
    EXPECT_EQ(largestDifference(atRest, restPicture(*painter)), 0);
    EXPECT_GT(atRest
                  .pixelColor(
                      QPoint(int(placeOf(title.rectPosition).center().x()), int(placeOf(title.rectPosition).top() + 5)))
                  .red(),
              190);
}

TEST(KeyFramePainters, AContentUpdateKeepsTheHeightTheTitleIsDrawnAt)
{
    // The model reads the drawn height to place its mouse handles; the package's own height (0.1 here) is no
    // height the title is drawn at.
    for (int type = 0; type < animationTypeCount; ++type) {
        if (!isKeyFrameAnimation(static_cast<AnimationType>(type)))
            continue;
        SCOPED_TRACE(type);
        MetaInfo title = key_frame_fixture::designTitle(QStringLiteral("classic"), static_cast<AnimationType>(type));
        std::shared_ptr<IPainter> const painter = painterOf(title, {});
        QImage image = emptyFrame();
        painter->drawLowerThird(&image);
        double const drawn = title.rectPosition.width * frameWidth / 4.0 / frameHeight;
        EXPECT_NEAR(painter->getLowerThirdRectPosition().height, drawn, 1e-9);
        title.subtitle.text = QStringLiteral("Later today");
        painter->updateLowerThird(title, {});
        EXPECT_NEAR(painter->getLowerThirdRectPosition().height, drawn, 1e-9);
    }
}

// The frame lists as the painters keep them.
template <typename Painter> class Lists : public Painter
{
public:
    using Painter::m_backFrames;
    using Painter::m_frames;
    using Painter::Painter;
};

TEST(KeyFramePainters, EveryFrameCarriesItsOwnOpacitiesInItsPicture)
{
    MetaInfo const title = key_frame_fixture::designTitle(QStringLiteral("classic"), AnimationType::FadeInLeft);
    Lists<AnimationFadeInLeftPainter> painter(title, {});
    ASSERT_EQ(painter.m_frames.size(), 80u);
    ASSERT_EQ(painter.m_backFrames.size(), 80u);
    // The classic picture takes both backgrounds from placeholders: each frame has them at its own opacity.
    EXPECT_TRUE(painter.m_frames.front().svg.data.contains("fill-opacity=\"0\""));
    EXPECT_FALSE(painter.m_frames.front().svg.data.contains("{title-background"));
    // ...and the last one is the title's own picture.
    EXPECT_EQ(painter.m_frames.back().svg.data, title.generalSvgFile.data);
    for (AnimationInfo const& frame : painter.m_frames) {
        ASSERT_TRUE(frame.renderer);
        EXPECT_TRUE(frame.renderer->isValid());
    }
    // The exit shares the entrance's frames, pictures and all.
    EXPECT_EQ(painter.m_backFrames.front().renderer, painter.m_frames.back().renderer);
    EXPECT_EQ(painter.m_backFrames.back().svg.data, painter.m_frames.front().svg.data);
}

struct BrokenPicture
{
    AnimationType type;
    char const* message;
};

TEST(KeyFramePainters, APictureThatDoesNotLoadIsLoggedAndItsFramesStay)
{
    BrokenPicture const cases[] = {
        {AnimationType::Crossfade, "Can not load bytes of SVG file for crossfade animation"},
        {AnimationType::FadeInLeft, "Can not load bytes of SVG file for fade in left animation"},
        {AnimationType::FadeInRight, "Can not load bytes of SVG file for fade in right animation"},
        {AnimationType::FadeInDown, "Can not load bytes of SVG file for fade in down animation"},
        {AnimationType::FadeInUp, "Can not load bytes of SVG file for fade in up animation"},
        {AnimationType::FadeInTopLeft, "Can not load bytes of SVG file for fade in top left animation"},
        {AnimationType::BackInDown, "Can not load bytes of SVG file for fade in back in down animation"},
        {AnimationType::BounceIn, "Can not load bytes of SVG file for bounce in animation"},
        {AnimationType::BounceDown, "Can not load bytes of SVG file for bounce down animation"},
        {AnimationType::BounceLeft, "Can not load bytes of SVG file for bounce left animation"},
        {AnimationType::BounceRight, "Can not load bytes of SVG file for bounce right animation"},
        {AnimationType::BounceUp, "Can not load bytes of SVG file for bounce up animation"},
        {AnimationType::FlipInX, "Can not load bytes of SVG file for flip in x animation"},
        {AnimationType::FlipInY, "Can not load bytes of SVG file for flip in y animation"},
    };
    MetaInfo broken = key_frame_fixture::designTitle(QStringLiteral("classic"), AnimationType::None);
    broken.generalSvgFile = SvgFile();
    broken.generalSvgFile.name = QStringLiteral("broken.svg");
    broken.generalSvgFile.data = QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
    for (BrokenPicture const& broken_case : cases) {
        SCOPED_TRACE(broken_case.message);
        broken.animationType = broken_case.type;
        std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
            std::shared_ptr<IPainter> const painter = painterOf(broken, {});
            auto* animated = dynamic_cast<AnimationCustomPainter*>(painter.get());
            ASSERT_NE(animated, nullptr);
            EXPECT_GT(animated->getAnimationTimeMs(), 0);
            // Drawing what did not load shows nothing and harms nothing.
            QImage image = emptyFrame();
            animated->drawAnimation(&image, 0.5);
            animated->drawBackAnimation(&image, 0.5);
            EXPECT_TRUE(drawnBox(image).isNull());
        });
        std::size_t logged = 0;
        for (test_support::LogRecord const& record : records) {
            if (record.text == broken_case.message) {
                ++logged;
                EXPECT_EQ(record.module, "titles");
                EXPECT_EQ(record.level, "ERROR");
            }
        }
        // Every frame has the same picture, parsed once.
        EXPECT_EQ(logged, 1u);
    }
    broken.animationType = AnimationType::BounceUp;
    Lists<AnimationBounceUpPainter> painter(broken, {});
    EXPECT_EQ(painter.m_frames.size(), 60u);
    EXPECT_EQ(painter.m_backFrames.size(), 60u);
    for (AnimationInfo const& frame : painter.m_frames)
        EXPECT_TRUE(frame.renderer && !frame.renderer->isValid());
}

} // namespace key_frame_painters_test
