/*
 * Draws whole titles with AnimationNonePainter into images in memory, then checks the pixels, the
 * rectangle handed back and the scroll state. Most tests build a title with titleOf and an SVG
 * with splitBackground, pass both through draw and find the background or the texts again by
 * colour with boundsWhere. Many expected numbers come from one layout: a background of aspect 4
 * that covers (480, 570, 960, 240) of a 1920 x 1080 frame. The scroll state is changed by drawing,
 * so where a test draws twice with the same one, the order of the draws matters.
 */
#include "libcore/video/titles/animation_none_painter.h"

#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace title_drawing_test {

using core::video::lower_third::AnimationNonePainter;
using core::video::lower_third::MetaInfo;
using core::video::lower_third::RectPosition;
using core::video::lower_third::TextAlign;

// qRgb gives fully opaque colours, so these equal the pixels of #ff0000 and #0000ff and can be
// compared exactly.
QRgb const red = qRgb(255, 0, 0);
QRgb const blue = qRgb(0, 0, 255);

// Data that is no SVG still gives a renderer object, only an invalid one. The test of unreadable
// pictures relies on that, as a null pointer is a different case.
std::shared_ptr<QSvgRenderer> svg(QByteArray const& data)
{
    return std::make_shared<QSvgRenderer>(data);
}

// A flat background of aspect width:height, its left half in one colour and its right half in another.
std::shared_ptr<QSvgRenderer> splitBackground(int width, int height, char const* left, char const* right)
{
    // Each arg call fills every occurrence of the lowest marker left, so the order of the calls
    // matters. For 400 x 100 both halves are 200 wide and the second one starts at x 200.
    return svg(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                              "viewBox=\"0 0 %1 %2\"><rect width=\"%3\" height=\"%2\" fill=\"%4\"/>"
                              "<rect x=\"%3\" width=\"%3\" height=\"%2\" fill=\"%5\"/></svg>")
                   .arg(width)
                   .arg(height)
                   .arg(width / 2.0)
                   .arg(QLatin1String(left), QLatin1String(right))
                   .toUtf8());
}

MetaInfo titleOf(QString const& text, QString const& subtitle = QString())
{
    MetaInfo title;
    title.vzlt2Path = QStringLiteral("/titles/test.vzlt2");
    // Fractions of the frame, with y as the bottom edge: on 1920 x 1080 the title starts at x 480,
    // is 960 wide and ends at y 810. The height of 0.1 has no effect on the drawing, since the
    // height follows from the aspect of the SVG.
    title.rectPosition = {0.25, 0.75, 0.5, 0.1};
    // Fractions of the SVG rectangle, not of the frame: in the usual 960 x 240 one this block is
    // 288 pixels wide, from x 576 to 864, and 144 high.
    title.title.rectPosition = {0.1, 0.9, 0.3, 0.6};
    title.title.font = QFont(QStringLiteral("Roboto"));
    title.title.textColor = Qt::white;
    title.title.text = text;
    title.title.align = TextAlign::Left;
    title.subtitle.rectPosition = {0.1, 0.3, 0.8, 0.25};
    title.subtitle.font = QFont(QStringLiteral("Roboto"));
    title.subtitle.textColor = Qt::yellow;
    title.subtitle.text = subtitle;
    // Without a subtitle text the subtitle is switched off as a whole, so tests of the title alone
    // leave its scroll state out of play.
    title.showSubtitle = !subtitle.isEmpty();
    return title;
}

// The caller-held scroll state of one title and its subtitle.
// Painters start their tickers half way, where a text is in view at once.
struct Scroll
{
    float titlePosition = 0.5f;
    bool titleScrolling = false;
    // Takes over the value titleScrolling had before the latest drawing. After a first frame that
    // scrolls the two are false and true here and there; after a still frame that follows, true
    // and false.
    bool titleScrolledBefore = false;
    float subtitlePosition = 0.5f;
    bool subtitleScrolling = false;
    bool subtitleScrolledBefore = false;
};

// The defaults draw a title at rest: not turned, left to right, with both texts allowed to scroll.
// Tests set only what they are about.
struct Options
{
    double angle = 0.0;
    Qt::Axis axis = Qt::ZAxis;
    bool rtl = false;
    bool titleMayScroll = true;
    bool subtitleMayScroll = true;
};

QImage blankFrame(int width = 1920, int height = 1080)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels. Without this fill, isPainted and the comparisons with
    // another blank frame would mean nothing.
    image.fill(Qt::transparent);
    return image;
}

// The rectangle and the scroll state go in and come out again. Give a fresh Scroll to drawings
// that must not influence each other, and the same one to successive frames of one title.
void draw(QImage& image, MetaInfo const& title, std::shared_ptr<QSvgRenderer> const& renderer, RectPosition& rect,
          Scroll& scroll, Options const& options = Options())
{
    AnimationNonePainter::drawLowerThirdOnImage(
        &image, title, renderer, options.angle, options.axis, options.rtl, rect, options.titleMayScroll,
        options.subtitleMayScroll, scroll.titlePosition, scroll.titleScrolling, scroll.titleScrolledBefore,
        scroll.subtitlePosition, scroll.subtitleScrolling, scroll.subtitleScrolledBefore);
}

// Returns the smallest rectangle around all the pixels that satisfy the condition, or a null
// rectangle if there are none. The rows are read as QRgb, so the image must have a 32-bit format,
// and a given area must lie inside the image because it is not clipped.
QRect boundsWhere(QImage const& image, std::function<bool(QRgb)> const& wanted, QRect area = QRect())
{
    if (area.isNull())
        area = image.rect();
    // Uniting a null rectangle with a pixel gives just that pixel, so the first match needs no
    // special case.
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto const* line = reinterpret_cast<QRgb const*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (wanted(line[x]))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

bool isPainted(QRgb pixel)
{
    return qAlpha(pixel) != 0;
}

// Leaves out the blended edges of glyphs: half white on red is about (255, 128, 128) and does not
// count. The bounds found this way can therefore be slightly smaller than the drawn text.
bool isWhitish(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
}

// The limit on blue keeps this apart from isWhitish, which wants more than 200. The red and blue
// backgrounds match neither, as one has no green and the other no red.
bool isYellowish(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 100;
}

TEST(TitleDrawingPlacement, BackgroundFillsTheTitleWidthAtItsAspect)
{
    // Width 0.5 of a 1920 x 1080 frame and an SVG of aspect 4: 960 x 240, bottom edge at y 0.75.
    QImage image = blankFrame();
    // The height of 0.9 is neither the title's nor the right one, so the check below shows that
    // the drawing replaced it.
    RectPosition rect{0.25, 0.75, 0.5, 0.9};
    Scroll scroll;
    draw(image, titleOf(QString()), splitBackground(400, 100, "#ff0000", "#ff0000"), rect, scroll);
    EXPECT_EQ(boundsWhere(image, isPainted), QRect(480, 570, 960, 240));
    EXPECT_DOUBLE_EQ(rect.height, 240.0 / 1080.0);
    EXPECT_EQ(rect.x, 0.25);
    EXPECT_EQ(rect.width, 0.5);
    test_support::keepPicture(image, QStringLiteral("title_960x240"));
}

TEST(TitleDrawingPlacement, NothingWithoutRendererOrPackage)
{
    MetaInfo const title = titleOf(QStringLiteral("Title"));
    MetaInfo noPackage = title;
    noPackage.vzlt2Path.clear();
    struct Case
    {
        char const* name;
        // A reference, so the titles must outlive the table of cases; both are locals declared
        // before it.
        MetaInfo const& title;
        std::shared_ptr<QSvgRenderer> renderer;
    };
    Case const cases[] = {{"no renderer", title, nullptr},
                          {"no package", noPackage, splitBackground(400, 100, "#ff0000", "#00ff00")}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = blankFrame(640, 360);
        // Values that differ from the title's own rectangle, so that any writing to it would be
        // noticed.
        RectPosition rect{0.1, 0.2, 0.3, 0.4};
        Scroll scroll;
        draw(image, c.title, c.renderer, rect, scroll);
        EXPECT_EQ(image, blankFrame(640, 360));
        EXPECT_EQ(rect, (RectPosition{0.1, 0.2, 0.3, 0.4}));
    }
}

TEST(TitleDrawingPlacement, RightToLeftMirrorsTheBackgroundAndPlacesTheTextsOnTheOtherSide)
{
    MetaInfo const title = titleOf(QStringLiteral("Hi"));
    QImage image = blankFrame();
    RectPosition rect;
    Scroll scroll;
    Options rtl;
    rtl.rtl = true;
    draw(image, title, splitBackground(400, 100, "#ff0000", "#0000ff"), rect, scroll, rtl);
    test_support::keepPicture(image, QStringLiteral("title_right_to_left"));

    // The SVG rectangle is (480, 570, 960, 240): its halves swapped.
    EXPECT_EQ(image.pixel(480 + 100, 570 + 200), blue);
    EXPECT_EQ(image.pixel(480 + 860, 570 + 200), red);
    // The block at x 0.1, width 0.3 is drawn at 0.6..0.9 of the rectangle, and its left alignment became right.
    QRect const text = boundsWhere(image, isWhitish);
    ASSERT_FALSE(text.isNull());
    // The mirrored x is 1 - (0.1 + 0.3) = 0.6, which makes the block run from pixel 1056 to 1344.
    // The right edge is given 0.02 * 960, about 19 pixels, of play.
    EXPECT_GE(text.left(), 480 + 0.6 * 960 - 1);
    // The last glyph's side bearing keeps its ink a little short of the edge.
    EXPECT_NEAR(text.right(), 480 + 0.9 * 960, 0.02 * 960);

    // The texts themselves are not mirrored: the same as a left-to-right title that was laid out that way.
    MetaInfo laidOut = title;
    laidOut.title.rectPosition.x = 0.6;
    laidOut.title.align = TextAlign::Right;
    QImage reference = blankFrame();
    RectPosition referenceRect;
    Scroll referenceScroll;
    // The colours are given in swapped order, so that the same colour lies behind the text as in
    // the mirrored picture. Otherwise the blended edges of the glyphs would differ.
    draw(reference, laidOut, splitBackground(400, 100, "#0000ff", "#ff0000"), referenceRect, referenceScroll);
    EXPECT_EQ(boundsWhere(reference, isWhitish), text);
    // Two more pixels on each side take in the blended edges that isWhitish leaves out.
    QRect const textArea = text.adjusted(-2, -2, 2, 2);
    EXPECT_EQ(image.copy(textArea), reference.copy(textArea));
}

TEST(TitleDrawingPlacement, RotationTurnsTheTitleAboutItsCentre)
{
    struct Case
    {
        char const* name;
        double angle;
        Qt::Axis axis;
        QRgb leftQuarter;
    };
    // Half a turn in the picture's plane swaps the halves; a quarter turn about Y shows the title edge-on.
    Case const cases[] = {{"none", 0.0, Qt::ZAxis, red}, {"half turn", 180.0, Qt::ZAxis, blue}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = blankFrame();
        RectPosition rect;
        Scroll scroll;
        Options options;
        options.angle = c.angle;
        options.axis = c.axis;
        draw(image, titleOf(QString()), splitBackground(400, 100, "#ff0000", "#0000ff"), rect, scroll, options);
        // The pixel (580, 690) lies in the left half. Half a turn about the centre at x 960 brings
        // there what was near x 1340, which is blue.
        EXPECT_EQ(image.pixel(480 + 100, 570 + 120), c.leftQuarter);
        // Turning about the rectangle's own centre by 180 degrees covers the same area again; any
        // other centre would move it.
        EXPECT_EQ(boundsWhere(image, isPainted), QRect(480, 570, 960, 240));
    }
    QImage edgeOn = blankFrame();
    RectPosition rect;
    Scroll scroll;
    Options options;
    options.angle = 90.0;
    options.axis = Qt::YAxis;
    draw(edgeOn, titleOf(QString()), splitBackground(400, 100, "#ff0000", "#0000ff"), rect, scroll, options);
    QRect const painted = boundsWhere(edgeOn, isPainted);
    // Seen edge-on, the title may leave a thin line or nothing at all: a null rectangle has the
    // width 0 and passes too.
    EXPECT_LE(painted.width(), 4);
    // The height handed back is that of the title before it is turned, not of what can be seen.
    EXPECT_DOUBLE_EQ(rect.height, 240.0 / 1080.0);
}

TEST(TitleDrawingScroll, LongTextScrollsAtRestAndStandsInAnimationFrames)
{
    MetaInfo const title = titleOf(QStringLiteral("A title far too long to fit into its narrow block at this height"));
    std::shared_ptr<QSvgRenderer> const renderer = splitBackground(400, 100, "#ff0000", "#0000ff");
    RectPosition rect;
    // Shared by the resting frame and the animation frame below, because the second checks what
    // the first left behind.
    Scroll scroll;

    QImage resting = blankFrame();
    draw(resting, title, renderer, rect, scroll);
    EXPECT_TRUE(scroll.titleScrolling);
    EXPECT_FALSE(scroll.titleScrolledBefore);
    // Drawing a scrolling text also moves it on, so the position is past its start of 0.5 after
    // one frame.
    EXPECT_GT(scroll.titlePosition, 0.5f);
    // The ticker stays inside its block: x 0.1..0.4 of the SVG rectangle.
    QRect const ticker = boundsWhere(resting, isWhitish);
    ASSERT_FALSE(ticker.isNull());
    // The block runs from 480 + 96 = 576 to 480 + 384 = 864, with one pixel of tolerance at each
    // side.
    EXPECT_GE(ticker.left(), 480 + 96 - 1);
    EXPECT_LE(ticker.right(), 480 + 384 + 1);
    test_support::keepPicture(resting, QStringLiteral("title_ticker_at_rest"));

    // An animation frame may not scroll: the text is drawn still on one line, at its fitted size, and the flags
    // record it.
    float const position = scroll.titlePosition;
    Options animation;
    animation.titleMayScroll = false;
    QImage frame = blankFrame();
    draw(frame, title, renderer, rect, scroll, animation);
    EXPECT_FALSE(scroll.titleScrolling);
    EXPECT_TRUE(scroll.titleScrolledBefore);
    // A still frame leaves the position alone, so the ticker can go on from where it stood.
    EXPECT_EQ(scroll.titlePosition, position);
    QRect const still = boundsWhere(frame, isWhitish);
    // From the block's left edge on, one line cut at its right edge (Qt clips a text drawn into a rectangle).
    EXPECT_NEAR(still.left(), 480 + 96, 6);
    EXPECT_NEAR(still.right(), 480 + 384, 2);
    // The limit is 172.8 pixels, a fifth more than the block's 144, which leaves no room for a
    // second line of the fitted size.
    EXPECT_LT(still.height(), 0.6 * 240 * 1.2);
    test_support::keepPicture(frame, QStringLiteral("title_long_text_in_animation_frame"));

    // A text that fits never scrolls.
    Scroll shortScroll;
    // Drawn with a scroll state of its own, as the flags of the long title would hide whether this
    // one ever scrolled.
    QImage shortText = blankFrame();
    draw(shortText, titleOf(QStringLiteral("Short")), renderer, rect, shortScroll);
    EXPECT_FALSE(shortScroll.titleScrolling);
    EXPECT_FALSE(shortScroll.titleScrolledBefore);
    EXPECT_EQ(shortScroll.titlePosition, 0.5f);
}

TEST(TitleDrawingScroll, AFontStoredAnewIsMeasuredAnew)
{
    // The drawing keeps the measured width with the fitted font; a font stored again for the same key (as the
    // thumbnails do) must not inherit the width measured for the old one.
    MetaInfo const title = titleOf(QStringLiteral("A text that needs a ticker at the fitted size, by far"));
    std::shared_ptr<QSvgRenderer> const renderer = splitBackground(400, 100, "#ff0000", "#0000ff");
    RectPosition rect;
    Scroll scroll;
    QImage image = blankFrame();
    draw(image, title, renderer, rect, scroll);
    // The first drawing must scroll, or the second could not show that the old width was dropped.
    // It also makes sure that a width has been measured for the fitted font.
    ASSERT_TRUE(scroll.titleScrolling);

    // The block is 0.6 of the 240 pixels of the SVG rectangle high.
    QFont tiny = title.title.font;
    // At 4 pt the text fits into the block's 288 pixels, so whether it scrolls depends on which
    // width is used.
    tiny.setPointSizeF(4);
    core::video::lower_third::insertTitleFontCache(title.title.font, title.title.text, 0.6 * 240, tiny);
    image = blankFrame();
    draw(image, title, renderer, rect, scroll);
    // With the width of the old, larger font the text would still count as too long and go on
    // scrolling.
    EXPECT_FALSE(scroll.titleScrolling);
    EXPECT_TRUE(scroll.titleScrolledBefore);
}

TEST(TitleDrawingScroll, HiddenSubtitleTouchesNothing)
{
    // The subtitle is too long on purpose: if it were drawn by mistake when hidden, the scroll
    // state would change as well as the pixels.
    MetaInfo title = titleOf(QStringLiteral("Title"),
                             QStringLiteral("A subtitle that is much too long for its block, which would scroll"));
    std::shared_ptr<QSvgRenderer> const renderer = splitBackground(400, 100, "#ff0000", "#0000ff");

    // Shown: drawn in its own colour, and scrolling.
    {
        QImage image = blankFrame();
        RectPosition rect;
        Scroll scroll;
        draw(image, title, renderer, rect, scroll);
        EXPECT_FALSE(boundsWhere(image, isYellowish).isNull());
        EXPECT_TRUE(scroll.subtitleScrolling);
        test_support::keepPicture(image, QStringLiteral("title_with_subtitle"));
    }

    // The text stays in place, so the flag alone has to keep the subtitle from being drawn.
    title.showSubtitle = false;
    QImage image = blankFrame();
    RectPosition rect;
    Scroll scroll;
    // Chosen so that drawing would leave a trace: a scrolling text moves on from 0.3, and the flag
    // for the frame before would become true.
    scroll.subtitlePosition = 0.3f;
    scroll.subtitleScrolling = true;
    scroll.subtitleScrolledBefore = false;
    draw(image, title, renderer, rect, scroll);
    EXPECT_TRUE(boundsWhere(image, isYellowish).isNull());
    EXPECT_EQ(scroll.subtitlePosition, 0.3f);
    EXPECT_TRUE(scroll.subtitleScrolling);
    EXPECT_FALSE(scroll.subtitleScrolledBefore);

    // Nor the painter's pen and font.
    QImage direct = blankFrame(200, 100);
    QPainter painter(&direct);
    QPen const pen(Qt::green, 3.0);
    QFont const font(QStringLiteral("DejaVu Serif"), 9);
    painter.setPen(pen);
    painter.setFont(font);
    // Read back from the painter instead of using the font above, because QPainter adapts a font
    // to its device when it is set and the two need not compare equal.
    QFont const painterFont = painter.font();
    float position = 0.3f;
    bool scrolling = true;
    bool scrolledBefore = false;
    // Called directly, since drawing a whole title uses a painter of its own that a test cannot
    // look into.
    AnimationNonePainter::drawSubtitle(&painter, QRectF(0, 0, 200, 100), title, false, true, position, scrolling,
                                       scrolledBefore);
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.font(), painterFont);
    EXPECT_EQ(position, 0.3f);
    EXPECT_TRUE(scrolling);
    EXPECT_FALSE(scrolledBefore);
}

TEST(TitleDrawingFaults, PictureWithoutAreaOrUnreadableIsReportedOncePerRenderer)
{
    // A view box with a zero side gives a default size with one (an outer width of 0 alone does not).
    QByteArray const noWidth = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 0 100\">"
                               "<rect width=\"10\" height=\"10\" fill=\"red\"/></svg>";
    QByteArray const noHeight = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"0\" "
                                "viewBox=\"0 0 100 0\"><rect width=\"10\" height=\"10\" fill=\"red\"/></svg>";
    std::shared_ptr<QSvgRenderer> const first = svg(noWidth);
    std::shared_ptr<QSvgRenderer> const second = svg(noHeight);
    std::shared_ptr<QSvgRenderer> const unreadable = svg("not a picture");
    // Makes sure Qt really reports a zero side for these two pictures; otherwise the loop below
    // would draw ordinary titles.
    ASSERT_EQ(first->defaultSize().width(), 0);
    ASSERT_EQ(second->defaultSize().height(), 0);

    MetaInfo const title = titleOf(QStringLiteral("Title"));
    RectPosition rect{0.1, 0.2, 0.3, 0.4};
    auto const records = test_support::recordsLoggedBy([&] {
        // Thirty frames of each, as a painter on air would draw them in a second.
        for (int frame = 0; frame < 30; ++frame) {
            // The same three renderers come round in all thirty frames. That makes 90 drawings but
            // only three reports, as each renderer is reported once.
            for (auto const& renderer : {first, second, unreadable}) {
                QImage image = blankFrame(640, 360);
                Scroll scroll;
                draw(image, title, renderer, rect, scroll);
                EXPECT_EQ(image, blankFrame(640, 360));
            }
        }
    });
    // None of the 90 drawings may write to the rectangle, which is shared by them all.
    EXPECT_EQ(rect, (RectPosition{0.1, 0.2, 0.3, 0.4}));
    int noArea = 0;
    int notRead = 0;
    for (auto const& record : records) {
        // Other modules may log during the drawings too; only the messages about titles are
        // counted.
        if (record.module != "titles")
            continue;
        // The comparison adds 1 for a record that contains the words and 0 otherwise.
        noArea += record.text.find("no area") != std::string::npos;
        notRead += record.text.find("could not be read") != std::string::npos;
    }
    // One report each for the picture without width and the one without height; the unreadable one
    // is counted separately.
    EXPECT_EQ(noArea, 2);
    EXPECT_EQ(notRead, 1);
}

TEST(TitleDrawingFaults, HugeTitleIsClippedToTheImage)
{
    // Aspect 1:10^6: the drawn height is 960 million pixels, of which only the part above the title's bottom edge
    // (y 0.75 of the frame) can be seen.
    std::shared_ptr<QSvgRenderer> const tall =
        svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1000000\" viewBox=\"0 0 1 1000000\">"
            "<rect width=\"1\" height=\"1000000\" fill=\"#ff0000\"/></svg>");
    MetaInfo title = titleOf(QStringLiteral("Tall"), QStringLiteral("Subtitle"));
    // Drawn in both directions, because the mirrored background has to be clipped to the image as
    // well.
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        QImage image = blankFrame();
        RectPosition rect;
        Scroll scroll;
        Options options;
        options.rtl = rtl;
        draw(image, title, tall, rect, scroll, options);
        // The height handed back is not clipped: 960 million pixels are about 888,889 times the
        // height of the frame.
        EXPECT_DOUBLE_EQ(rect.height, 960.0e6 / 1080.0);
        // The title covers x 480 to 1439 and ends at y 0.75 * 1080 = 810. So 805 is just inside
        // and 815 just below it, while x 200 lies to its left.
        EXPECT_EQ(image.pixel(960, 400), red);
        EXPECT_EQ(image.pixel(960, 805), red);
        EXPECT_EQ(image.pixel(960, 815), 0u);
        EXPECT_EQ(image.pixel(200, 400), 0u);
        if (!rtl)
            test_support::keepPicture(image, QStringLiteral("title_of_aspect_1_to_a_million"));
    }
    // Turned about Y, it still ends.
    QImage turned = blankFrame();
    RectPosition rect;
    Scroll scroll;
    Options options;
    options.angle = 30.0;
    options.axis = Qt::YAxis;
    draw(turned, title, tall, rect, scroll, options);
    // Only asks that the drawing returns and leaves something visible; the exact outline of the
    // turned title is not checked.
    EXPECT_FALSE(boundsWhere(turned, isPainted).isNull());
}

TEST(TitleDrawingFaults, OutOfRangeRectanglesDrawNothingOfTheirOwn)
{
    std::shared_ptr<QSvgRenderer> const renderer = splitBackground(400, 100, "#ff0000", "#0000ff");
    // A finite number, but multiplied by a frame width of 640 it exceeds the range of double and
    // becomes infinity. A check of the fractions alone for being finite would let it through.
    double const huge = 1e308;
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // Title rectangles: the whole title is not drawn and the rectangle is left as it was.
    for (RectPosition const& bad :
         {RectPosition{0.25, 0.75, huge, 0.1}, RectPosition{huge, 0.75, 0.5, 0.1}, RectPosition{0.25, -huge, 0.5, 0.1},
          RectPosition{0.25, 0.75, inf, 0.1}, RectPosition{nan, 0.75, 0.5, 0.1}}) {
        MetaInfo title = titleOf(QStringLiteral("Title"));
        title.rectPosition = bad;
        QImage image = blankFrame(640, 360);
        // Unlike the title's rectangle in each case, so a rectangle that was written before the
        // title was rejected would show.
        RectPosition rect{0.1, 0.2, 0.3, 0.4};
        Scroll scroll;
        draw(image, title, renderer, rect, scroll);
        EXPECT_EQ(image, blankFrame(640, 360)) << bad.x << " " << bad.y << " " << bad.width;
        EXPECT_EQ(rect, (RectPosition{0.1, 0.2, 0.3, 0.4}));
    }
    // Text blocks: the background is drawn, the block is not.
    for (RectPosition const& bad :
         {RectPosition{huge, 0.9, 0.3, 0.6}, RectPosition{0.1, huge, 0.3, 0.6}, RectPosition{0.1, 0.9, huge, 0.6},
          RectPosition{0.1, 0.9, 0.3, huge}, RectPosition{0.1, 0.9, 0.3, -huge}, RectPosition{0.1, 0.9, 0.3, nan},
          RectPosition{0.1, 0.9, 0.3, 0.0}, RectPosition{0.1, 0.9, 0.3, -0.5}}) {
        MetaInfo title = titleOf(QStringLiteral("Title"), QStringLiteral("Subtitle"));
        // The title and the subtitle get the same bad block, so both ways of drawing a text are
        // tested at once.
        title.title.rectPosition = bad;
        title.subtitle.rectPosition = bad;
        QImage image = blankFrame();
        RectPosition rect;
        Scroll scroll;
        draw(image, title, renderer, rect, scroll);
        // A bad block must neither suppress the background nor paint outside it.
        EXPECT_EQ(boundsWhere(image, isPainted), QRect(480, 570, 960, 240));
        EXPECT_TRUE(boundsWhere(image, isWhitish).isNull()) << bad.x << " " << bad.y << " " << bad.height;
        EXPECT_TRUE(boundsWhere(image, isYellowish).isNull());
        // A text that is not drawn must not be marked as scrolling either.
        EXPECT_FALSE(scroll.titleScrolling);
    }
}

TEST(TitleDrawingFaults, MissingGlyphsAndFamiliesStillDraw)
{
    std::shared_ptr<QSvgRenderer> const renderer = splitBackground(400, 100, "#ff0000", "#0000ff");
    // The first three texts need not leave visible ink, so for them the test only asks that the
    // title is drawn around them. The last mixes scripts that a single font seldom covers.
    QString const texts[] = {
        QString::fromUcs4(U"\U0010FFFD\U000E0001\uFFFF"),     // no font has these
        QString(QChar(0xD800)) + QStringLiteral("Half pair"), // an unpaired surrogate
        QString::fromUcs4(U"\uE000\uE001 private use"),
        QString::fromUcs4(U"漢字 עברית العربية 😀 Ünïcödé"),
    };
    int index = 0;
    for (QString const& text : texts) {
        for (QString const& family : {QStringLiteral("Roboto"), QStringLiteral("No Such Family Anywhere")}) {
            SCOPED_TRACE(family.toStdString() + " " + std::to_string(index));
            // The same text is used twice, so it goes through the drawing of the title and of the
            // subtitle.
            MetaInfo title = titleOf(text, text);
            title.title.font = QFont(family);
            title.subtitle.font = QFont(family);
            QImage image = blankFrame();
            RectPosition rect;
            Scroll scroll;
            draw(image, title, renderer, rect, scroll);
            EXPECT_DOUBLE_EQ(rect.height, 240.0 / 1080.0);
            // The pixel (485, 800) is near the lower left corner. Both text blocks start at x 576,
            // so the background must show here whatever the glyphs look like.
            EXPECT_EQ(image.pixel(480 + 5, 570 + 230), red);
            // Only the last text contains ordinary letters that must give visible ink in either
            // family.
            if (index == 3) {
                EXPECT_FALSE(boundsWhere(image, isWhitish).isNull());
                test_support::keepPicture(image, QStringLiteral("title_scripts_in_%1").arg(family).replace(' ', '_'));
            }
        }
        // The trace names the text by its index, since some of these texts cannot be printed
        // readably.
        ++index;
    }
}

} // namespace title_drawing_test
