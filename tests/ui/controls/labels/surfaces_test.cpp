/*
 * Renders coloured widgets and stroke lines into pictures and checks them against expected
 * colours. Most tests need no event loop: they set a size and a few properties, call paintedAlone
 * and read the pixels, and some of the pictures are also handed to keepPicture. The small panel
 * classes give the base something to paint over or under, which shows the order of painting and
 * how a translucent colour blends. The last test alone opens a window, because it counts the
 * repaints that each setter causes through the event loop.
 */
#include "tests/support/paint_counter.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/controls/stroke_line.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::SimpleColoredWidget;
using ui::controls::StrokeLine;

// A container as the program's panels are: it sets the background member itself and asks for a repaint.
class ColoredPanel : public SimpleColoredWidget
{
public:
    using SimpleColoredWidget::SimpleColoredWidget;

    void setBackground(QColor const& background)
    {
        color = background;
        update();
    }
};

// A subclass that paints a mark after the base, as the video panel does over its background.
class MarkedPanel : public ColoredPanel
{
public:
    using ColoredPanel::ColoredPanel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base paints first, so the blue square ends up over its colour. Its painter has to be
        // finished before the one below opens, since Qt allows one active painter on a widget at a
        // time.
        SimpleColoredWidget::paintEvent(event);
        QPainter(this).fillRect(QRect(0, 0, 4, 4), Qt::blue);
    }
};

// A parent that paints red under its children, to see what a child lets through.
class RedGround : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

TEST(SimpleColoredWidgetTest, PaintsItsColourUnderWhatASubclassDraws)
{
    ColoredPanel fresh;
    fresh.resize(20, 10);
    QImage const white = test_support::paintedAlone(fresh);
    EXPECT_EQ(white.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(white.pixelColor(19, 9), QColor(Qt::white));
    // With this attribute set, Qt would skip painting what lies beneath the widget. It has to stay
    // off for a translucent colour to blend with the parent, as the next test expects.
    EXPECT_FALSE(fresh.testAttribute(Qt::WA_OpaquePaintEvent));
    test_support::keepPicture(white, QStringLiteral("simple_colored_widget_fresh"));

    MarkedPanel marked;
    marked.resize(20, 10);
    marked.setBackground(QColor(QStringLiteral("#22313A")));
    QImage const picture = test_support::paintedAlone(marked);
    // (1, 1) lies inside the 4 by 4 mark and (10, 5) well outside it, so one picture shows both
    // the subclass's paint and the base's.
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(picture.pixelColor(10, 5), QColor(QStringLiteral("#22313A")));
    test_support::keepPicture(picture, QStringLiteral("simple_colored_widget_subclass"));
}

TEST(SimpleColoredWidgetTest, ASemiTransparentColourLiesOverWhatTheParentDrew)
{
    RedGround ground;
    ground.resize(20, 10);
    auto* const panel = new ColoredPanel(&ground);
    panel->setGeometry(0, 0, 20, 10);
    // Alpha 128 of 255 gives a blue of 255 * 128 / 255 = 128 and leaves 255 * 127 / 255 = 127 of
    // the parent's red. The checks below allow 2 either way for rounding.
    panel->setBackground(QColor(0, 0, 255, 128));
    QImage const picture = test_support::paintedAlone(ground);
    QColor const blended = picture.pixelColor(10, 5);
    // Half red, half blue: the parent's red shows through.
    EXPECT_NEAR(blended.red(), 127, 2);
    EXPECT_NEAR(blended.blue(), 128, 2);
    EXPECT_EQ(blended.alpha(), 255);
    test_support::keepPicture(picture, QStringLiteral("simple_colored_widget_translucent"));
}

// The widget is 20 wide and 10 high; the line is 2 thick and stops 3 short of its start and 4 of its end.
struct StrokeLineCase
{
    char const* name;
    Qt::Alignment alignment;
    QRect line;
};

// A horizontal line runs from x = 3 to 20 - 4 = 16, so it is 13 long; a vertical one from y = 3 to
// 10 - 4 = 6, so 3 long. Centred lines start at (20 - 2) / 2 = 9 across or (10 - 2) / 2 = 4 down.
StrokeLineCase const strokeLineCases[] = {
    {"left", Qt::AlignLeft, QRect(0, 3, 2, 3)},
    {"right", Qt::AlignRight, QRect(18, 3, 2, 3)},
    {"hcenter", Qt::AlignHCenter, QRect(9, 3, 2, 3)},
    {"top", Qt::AlignTop, QRect(3, 0, 13, 2)},
    {"bottom", Qt::AlignBottom, QRect(3, 8, 13, 2)},
    {"vcenter", Qt::AlignVCenter, QRect(3, 4, 13, 2)},
    // Only a single flag places a line: anything else fills the widget.
    {"top_left", Qt::AlignTop | Qt::AlignLeft, QRect(0, 0, 20, 10)},
    {"center", Qt::AlignCenter, QRect(0, 0, 20, 10)},
    {"none", Qt::Alignment(), QRect(0, 0, 20, 10)},
};

TEST(StrokeLineTest, TheAlignmentPlacesTheLine)
{
    for (StrokeLineCase const& test : strokeLineCases) {
        StrokeLine line;
        line.resize(20, 10);
        line.setAlignment(test.alignment);
        line.setColor(QColor(QStringLiteral("#17C0FF")));
        line.setThickness(2);
        line.setPaddings(3, 4);
        QImage const picture = test_support::paintedAlone(line);
        int wrong = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // The comparison is exact, so a soft, half-covered edge counts as wrong just as a
                // misplaced line does, and the rest of the widget has to stay fully transparent.
                QColor const expected = test.line.contains(x, y) ? line.color() : QColor(Qt::transparent);
                wrong += picture.pixelColor(x, y) == expected ? 0 : 1;
            }
        EXPECT_EQ(wrong, 0) << test.name;
        test_support::keepPicture(picture, QStringLiteral("stroke_line_%1").arg(QLatin1String(test.name)));
    }
}

// Paddings that together reach past the line's length leave no line at all, rather than a stretch drawn backwards
// from the start padding.
TEST(StrokeLineTest, PaddingsLongerThanTheLineLeaveNothing)
{
    // Each pair exceeds the length along its line: 15 + 10 = 25 against a width of 20, but 6 + 8 =
    // 14 against a height of 10 for the vertical ones.
    struct
    {
        Qt::Alignment alignment;
        double start;
        double end;
    } const cases[] = {
        {Qt::AlignTop, 15, 10},
        {Qt::AlignVCenter, 20, 20},
        {Qt::AlignLeft, 6, 8},
        {Qt::AlignHCenter, 0, 12},
    };
    for (auto const& test : cases) {
        StrokeLine line;
        line.resize(20, 10);
        line.setAlignment(test.alignment);
        line.setThickness(2);
        line.setPaddings(test.start, test.end);
        QImage const picture = test_support::paintedAlone(line);
        int painted = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                painted += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_EQ(painted, 0) << int(test.alignment) << " with paddings " << test.start << ", " << test.end;
    }
}

TEST(StrokeLineTest, AsksForItsThicknessAcrossTheLineOnly)
{
    // A thickness of 1.5 is expected as 2 whole pixels. In a Qt size hint, -1 means no preference,
    // so the layout is free to stretch the line along its length.
    struct
    {
        Qt::Alignment alignment;
        QSize hint;
    } const cases[] = {
        {Qt::AlignTop, QSize(-1, 2)},     {Qt::AlignVCenter, QSize(-1, 2)},
        {Qt::AlignRight, QSize(2, -1)},   {Qt::AlignTop | Qt::AlignLeft, QSize(2, 2)},
        {Qt::Alignment(), QSize(-1, -1)},
    };
    for (auto const& test : cases) {
        StrokeLine line;
        line.setThickness(1.5);
        line.setAlignment(test.alignment);
        EXPECT_EQ(line.minimumSizeHint(), test.hint) << int(test.alignment);
        EXPECT_EQ(line.sizeHint(), test.hint) << int(test.alignment);
    }
}

TEST(StrokeLineTest, DefaultsAndWhatRepaints)
{
    StrokeLine line;
    EXPECT_EQ(line.alignment(), Qt::AlignTop);
    EXPECT_EQ(line.color(), QColor(Qt::black));
    EXPECT_EQ(line.thickness(), 1.0);
    EXPECT_TRUE(line.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(line.testAttribute(Qt::WA_InputMethodTransparent));

    line.resize(20, 10);
    line.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&line));
    // Lets the paints caused by showing the window happen before the counter is attached, so that
    // the counts below start from zero.
    QApplication::processEvents();
    test_support::PaintCounter counter(&line);

    // The thickness shows at the next repaint only.
    line.setThickness(4);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    // At the top edge a thickness of 4 covers rows 0 to 3, so a black pixel in row 3 proves that
    // the new value is in use.
    EXPECT_EQ(test_support::paintedAlone(line).pixelColor(10, 3), QColor(Qt::black));
    counter.paints = 0; // that picture was a paint of its own

    // The events are processed after each setter because Qt merges pending updates: two changes in
    // one turn would show as a single paint.
    line.setColor(Qt::red);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    line.setPaddings(1, 1);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 2);
    line.setAlignment(Qt::AlignBottom);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 3);
    // At the bottom, thickness 4 in a height of 10 covers rows 6 to 9. Row 6 is the line's first
    // row, and x = 0 falls in the start padding of 1.
    QImage const picture = test_support::paintedAlone(line);
    EXPECT_EQ(picture.pixelColor(10, 6), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(0, 6), QColor(Qt::transparent)) << "inside the start padding";
}

} // namespace
