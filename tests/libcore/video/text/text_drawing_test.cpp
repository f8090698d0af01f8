#include "libcore/misc/geometry.h"
#include "libcore/video/text/draw_text.h"
#include "libcore/video/text/text.h"
#include "tests/support/pictures.h"
#include "tests/support/stepped_overlay_clock.h"
#include "tests/support/test_main.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace text_drawing_test {

using core::video::text::Alignment;
using core::video::text::ScrollingType;
using core::video::text::Text;
using test_support::SteppedOverlayClock;

QSize const kFrame(640, 360);
QRectF const kRect(0.1, 0.4, 0.5, 0.2); // 64, 144, 320 x 72 pixels
QColor const kInk(220, 0, 0);

QImage blankFrame(QSize size = kFrame)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QFont pointFont(int pointSize)
{
    QFont font(QStringLiteral("Roboto"));
    font.setPointSize(pointSize);
    return font;
}

// A text on a stepped clock, red on the default background, in the test's rectangle.
struct Ticker
{
    explicit Ticker(ScrollingType type, float speed, QString const& words = QStringLiteral("Ticker text"))
        : clock(std::make_shared<SteppedOverlayClock>()), text(kRect.topLeft(), clock)
    {
        text.setRect(kRect);
        text.setText(words);
        text.setFont(pointFont(13)); // 13 * 360 / 270 = 17 points on a 360 px frame
        text.setTextColor(kInk);
        text.setScrollingType(type);
        text.setScrollingSpeed(speed);
    }
    QImage frame()
    {
        QImage image = blankFrame();
        text.draw(&image);
        return image;
    }
    std::shared_ptr<SteppedOverlayClock> clock;
    Text text;
};

// What the overlay should draw: the background, then the text in the given point size at the given position.
QImage expectedFrame(QString const& words, ScrollingType type, int pointSize, float position)
{
    QImage image = blankFrame();
    QPainter painter(&image);
    QRectF const area = core::misc::relativePositionToGlobal(kRect, QRectF(QPointF(0, 0), kFrame));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 50));
    painter.drawRect(area);
    painter.setFont(pointFont(pointSize));
    painter.setPen(kInk);
    core::video::text::TextLayoutCache cache;
    core::video::text::drawText(&painter, area, words, type, Alignment::Center, position, 0, &cache);
    return image;
}

// Pixels of the text's colour: their count and mean position.
struct Ink
{
    int count = 0;
    QPointF centre;
};

Ink inkOf(QImage const& image)
{
    Ink ink;
    double x = 0;
    double y = 0;
    for (int row = 0; row < image.height(); ++row) {
        for (int column = 0; column < image.width(); ++column) {
            QColor const c = image.pixelColor(column, row);
            if (c.red() > 150 && c.green() < 80 && c.blue() < 80) {
                ++ink.count;
                x += column;
                y += row;
            }
        }
    }
    if (ink.count)
        ink.centre = QPointF(x / ink.count, y / ink.count);
    return ink;
}

// A picture whose paint device reports no DPI, as a broken screen would.
class NoDpiImage : public QImage
{
public:
    NoDpiImage() : QImage(8, 8, QImage::Format_ARGB32_Premultiplied) { fill(Qt::transparent); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        if (metric == PdmDpiY || metric == PdmDpiX || metric == PdmPhysicalDpiY || metric == PdmPhysicalDpiX)
            return 0;
        return QImage::metric(metric);
    }
};

} // namespace text_drawing_test

using namespace text_drawing_test;

// The point size is scaled from the preview to the frame; where it cannot be, the font keeps its own size.
TEST(TextDrawingTest, FontSizeFollowsTheFrameHeightOrStaysAsChosen)
{
    QSize const hd(1280, 720);
    auto drawn = [&](QFont const& font, int scaleFactor, bool noDpi) {
        Text text(QPointF(0.1, 0.1));
        text.setRect(QRectF(0.05, 0.1, 0.9, 0.5));
        text.setText(QStringLiteral("Hg 34"));
        text.setTextColor(kInk);
        text.setFont(font);
        text.setFontScaleFactor(scaleFactor);
        if (noDpi) {
            NoDpiImage device;
            QPainter painter(&device);
            text.drawForUser(&painter, QRectF(0, 0, 8, 8));
        }
        QImage image = blankFrame(hd);
        text.draw(&image);
        return image;
    };
    // A factor below 2 keeps the font's size: that is the reference for a size.
    QImage const at34 = drawn(pointFont(34), 1, false);
    QImage const at13 = drawn(pointFont(13), 1, false);
    test_support::keepPicture(drawn(pointFont(13), 360, false), QStringLiteral("text_13pt_at_720"));
    EXPECT_EQ(drawn(pointFont(13), 360, false), at34) << "13 pt on a 720 px frame draws at 34";
    EXPECT_NE(drawn(pointFont(13), 360, false), drawn(pointFont(33), 1, false));
    EXPECT_EQ(drawn(pointFont(13), 0, false), at13) << "scale factor 0";
    EXPECT_EQ(drawn(pointFont(13), -400, false), at13) << "a negative scale factor";
    EXPECT_EQ(drawn(pointFont(13), 360, true), at13) << "a preview without DPI";
    QFont pixels(QStringLiteral("Roboto"));
    pixels.setPixelSize(30);
    EXPECT_EQ(drawn(pixels, 360, false), drawn(pixels, 1, false)) << "a font in pixels";
    EXPECT_GT(inkOf(at34).count, inkOf(at13).count);
}

// On a stepped clock every frame moves the ticker by the step of its speed and interval, and a pass that runs
// past the end starts again at the entering side.
TEST(TextDrawingTest, TickerPositionFollowsTheClockAndWraps)
{
    Ticker ticker(ScrollingType::HorizontalRightToLeft, 0.5f);
    int const intervalMs = 40;
    int const speed = int(0.5f * float(intervalMs) * 10.0f); // 200
    QImage probe = blankFrame();
    QPainter painter(&probe);
    painter.setFont(pointFont(17));
    double const width = 320.0;
    int const letter = painter.fontMetrics().horizontalAdvance(QStringLiteral("w"));
    float const step = float(letter * speed) / 500.0f;
    painter.end();

    float expected = 0.0f;
    EXPECT_EQ(ticker.frame(),
              expectedFrame(QStringLiteral("Ticker text"), ScrollingType::HorizontalRightToLeft, 17, expected))
        << "the first frame does not move";
    bool wrapped = false;
    for (int frame = 1; frame <= 120; ++frame) {
        ticker.clock->advance(intervalMs);
        QImage const drawn = ticker.frame();
        // The frame was drawn at the position reached so far; then the position stepped.
        ASSERT_EQ(drawn,
                  expectedFrame(QStringLiteral("Ticker text"), ScrollingType::HorizontalRightToLeft, 17, expected))
            << "frame " << frame << " at " << expected;
        float next = float(double(expected) + double(step) / width);
        if (next > 1.0f) {
            EXPECT_GT(expected, 0.95f);
            next = 0.0f;
            wrapped = true;
        }
        expected = next;
    }
    EXPECT_TRUE(wrapped);

    // A hidden text neither draws nor restarts its frame time: the step after showing it spans the hidden time.
    ticker.text.setVisible(false);
    QImage hidden = blankFrame();
    for (int i = 0; i < 3; ++i) {
        ticker.clock->advance(intervalMs);
        ticker.text.draw(&hidden);
    }
    EXPECT_EQ(hidden, blankFrame());
    ticker.text.setVisible(true);
    ticker.clock->advance(intervalMs);
    EXPECT_EQ(ticker.frame(),
              expectedFrame(QStringLiteral("Ticker text"), ScrollingType::HorizontalRightToLeft, 17, expected));
    // Four intervals since the last drawn frame: speed 800.
    float pausedAt = float(double(expected) + double(float(letter * 800) / 500.0f) / width);
    if (pausedAt > 1.0f)
        pausedAt = 0.0f;
    ticker.clock->advance(intervalMs);
    EXPECT_EQ(ticker.frame(),
              expectedFrame(QStringLiteral("Ticker text"), ScrollingType::HorizontalRightToLeft, 17, pausedAt));
}

// Each way of running as a series of pictures, and the direction the ink takes in them.
TEST(TextDrawingTest, TheFiveScrollingTypesRunTheirWay)
{
    struct Case
    {
        ScrollingType type;
        char const* name;
        QPointF direction; // expected sign of the ink's movement per frame
    } const cases[] = {
        {ScrollingType::None, "still", {0, 0}},
        {ScrollingType::HorizontalRightToLeft, "right_to_left", {-1, 0}},
        {ScrollingType::VerticalTopToBottom, "top_to_bottom", {0, 1}},
        {ScrollingType::HorizontalLeftToRight, "left_to_right", {1, 0}},
        {ScrollingType::VerticalBottomToTop, "bottom_to_top", {0, -1}},
    };
    for (auto const& c : cases) {
        Ticker ticker(c.type, 1.0f, QStringLiteral("Live"));
        QList<Ink> inks;
        for (int frame = 0; frame < 8; ++frame) {
            ticker.clock->advance(50);
            QImage const image = ticker.frame();
            test_support::keepPicture(image, QStringLiteral("text_scrolling_%1_%2").arg(c.name).arg(frame));
            inks.append(inkOf(image));
        }
        int visible = 0;
        for (int i = 1; i < inks.size(); ++i) {
            if (inks[i - 1].count < 50 || inks[i].count < 50)
                continue;
            ++visible;
            QPointF const moved = inks[i].centre - inks[i - 1].centre;
            // Across the axis the ink stays, but for glyphs cut at the rectangle's edge.
            double const across = c.type == ScrollingType::None ? 0.01 : 3.0;
            if (c.direction.x() == 0)
                EXPECT_NEAR(moved.x(), 0.0, across) << c.name << " frame " << i;
            else
                EXPECT_GT(moved.x() * c.direction.x(), 3.0) << c.name << " frame " << i;
            if (c.direction.y() == 0)
                EXPECT_NEAR(moved.y(), 0.0, across) << c.name << " frame " << i;
            else
                EXPECT_GT(moved.y() * c.direction.y(), 1.0) << c.name << " frame " << i;
        }
        EXPECT_GE(visible, 3) << c.name;
    }
}

// Off, or shown only to the preview while hovered: nothing of a disabled text reaches the frame or the preview.
TEST(TextDrawingTest, ADisabledTextDrawsNothingAnywhere)
{
    Ticker ticker(ScrollingType::None, 0.2f);
    ticker.text.mouseMoveEvent(QPointF(0.3, 0.5), Qt::NoModifier);
    QImage preview(400, 200, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::transparent);
    {
        QPainter painter(&preview);
        ticker.text.drawForUser(&painter, QRectF(0, 0, 400, 200));
    }
    EXPECT_EQ(preview.pixelColor(int(0.1 * 400) - 1, int(0.5 * 200)), QColor(QStringLiteral("#4094F7")))
        << "the hovered frame while enabled";
    test_support::keepPicture(preview, QStringLiteral("text_hover_frame"));

    ticker.text.setEnabled(false);
    EXPECT_EQ(ticker.frame(), blankFrame());
    preview.fill(Qt::transparent);
    {
        QPainter painter(&preview);
        ticker.text.drawForUser(&painter, QRectF(0, 0, 400, 200));
    }
    EXPECT_EQ(preview, [] {
        QImage empty(400, 200, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }());
}

// Switching the text off and on starts the ticker again from its entering side.
TEST(TextDrawingTest, ToggleRestartsTheTicker)
{
    Ticker ticker(ScrollingType::HorizontalRightToLeft, 1.0f);
    QImage const entering = ticker.frame();
    for (int i = 0; i < 5; ++i) {
        ticker.clock->advance(50);
        ticker.frame();
    }
    ASSERT_NE(ticker.frame(), entering);
    ticker.text.setEnabled(false);
    ticker.text.setEnabled(true);
    ticker.clock->advance(50);
    EXPECT_EQ(ticker.frame(), entering);
}

// A long text is laid out once and reused while what it depends on stays; moving the rectangle keeps it.
TEST(TextDrawingTest, ALongTextIsLaidOutOnceForManyFrames)
{
    QString const megabyte = QStringLiteral("ticker ").repeated(1024 * 1024 / 7);
    Ticker ticker(ScrollingType::HorizontalRightToLeft, 1.0f, megabyte);
    for (int i = 0; i < 5; ++i) {
        ticker.clock->advance(40);
        ticker.frame();
    }
    EXPECT_EQ(ticker.text.layoutCount(), 1);
    ticker.text.setText(QStringLiteral("Short now"));
    ticker.frame();
    ticker.frame();
    EXPECT_EQ(ticker.text.layoutCount(), 2) << "a new text";
    ticker.text.setRect(kRect.translated(0.1, 0.1));
    ticker.frame();
    EXPECT_EQ(ticker.text.layoutCount(), 2) << "a moved rectangle of the same size";
    ticker.text.setRect(QRectF(0.1, 0.1, 0.3, 0.3));
    ticker.frame();
    EXPECT_EQ(ticker.text.layoutCount(), 3) << "a resized rectangle";
    ticker.text.setFont(pointFont(20));
    ticker.frame();
    EXPECT_EQ(ticker.text.layoutCount(), 4) << "a new font";
    ticker.text.setScrollingType(ScrollingType::VerticalTopToBottom);
    ticker.frame();
    ticker.frame();
    EXPECT_EQ(ticker.text.layoutCount(), 5) << "another axis";
}

// The kept layout draws what drawing without it draws.
TEST(TextDrawingTest, TheKeptLayoutDrawsLikeAFreshOne)
{
    QString const words = QStringLiteral("One two three four five six seven eight nine ten");
    for (ScrollingType type :
         {ScrollingType::None, ScrollingType::HorizontalRightToLeft, ScrollingType::VerticalTopToBottom}) {
        for (Alignment alignment : {Alignment::Left, Alignment::Center, Alignment::Right, Alignment(0)}) {
            QImage fresh = blankFrame();
            QImage kept = blankFrame();
            core::video::text::TextLayoutCache cache;
            for (QImage* image : {&fresh, &kept}) {
                QPainter painter(image);
                painter.setFont(pointFont(17));
                painter.setPen(kInk);
                float position = 0.4f;
                core::video::text::drawText(&painter, QRectF(64, 144, 320, 72), words, type, alignment, position, 0,
                                            image == &kept ? &cache : nullptr);
            }
            Ink const a = inkOf(fresh);
            Ink const b = inkOf(kept);
            EXPECT_GT(a.count, 100);
            EXPECT_NEAR(a.count, b.count, a.count * 0.05) << int(type) << " " << int(alignment);
            EXPECT_NEAR(a.centre.x(), b.centre.x(), 2.0) << int(type) << " " << int(alignment);
            EXPECT_NEAR(a.centre.y(), b.centre.y(), 2.0) << int(type) << " " << int(alignment);
        }
    }
}

// A still text in a rectangle without room draws nothing, like the tickers.
TEST(TextDrawingTest, AnEmptyRectangleDrawsNothing)
{
    for (ScrollingType type :
         {ScrollingType::None, ScrollingType::HorizontalRightToLeft, ScrollingType::VerticalBottomToTop}) {
        for (bool cached : {false, true}) {
            QImage image = blankFrame();
            core::video::text::TextLayoutCache cache;
            QPainter painter(&image);
            painter.setFont(pointFont(17));
            painter.setPen(kInk);
            float position = 0.4f;
            core::video::text::drawText(&painter, QRectF(64, 144, 0, 0), QStringLiteral("Nothing"), type,
                                        Alignment::Left, position, 500, cached ? &cache : nullptr);
            painter.end();
            EXPECT_EQ(inkOf(image).count, 0) << int(type);
            EXPECT_FLOAT_EQ(position, 0.4f) << int(type);
        }
    }
}
