#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "ui/controls/flat_progress_bar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::controls::FlatProgressBar;

QColor const flatBarLine(0x58, 0xDA, 0x00);
QColor const flatBarBack(0xE4, 0xE4, 0xE4);

// How many columns, from the left, show the line colour; -1 when a column is neither colour or not the same from
// top to bottom, or when a line-coloured column follows a back-coloured one.
int flatBarLineColumns(FlatProgressBar& bar)
{
    QImage const image = test_support::widgetPicture(bar);
    int lineColumns = 0;
    for (int x = 0; x < image.width(); ++x) {
        QRgb const top = image.pixel(x, 0);
        for (int y = 1; y < image.height(); ++y)
            if (image.pixel(x, y) != top)
                return -1;
        if (top == flatBarLine.rgb()) {
            if (lineColumns != x)
                return -1;
            ++lineColumns;
        } else if (top != flatBarBack.rgb()) {
            return -1;
        }
    }
    return lineColumns;
}

void sendFlatBarMouse(FlatProgressBar& bar, QEvent::Type type, QPointF const& at)
{
    Qt::MouseButtons const held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, bar.mapToGlobal(at.toPoint()),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&bar, &event);
}

struct FlatBarPaintCase
{
    char const* name;
    float minimum;
    float maximum;
    float value;
    int width;
    int lineColumns;
};

// The line colour covers the columns before the truncated share of the width; the back colour the rest, so the
// minimum shows no line at all and the maximum no background.
TEST(FlatProgressBar, PaintsTheShareOfTheWidthInTheLineColour)
{
    float const huge = std::numeric_limits<float>::max();
    FlatBarPaintCase const cases[] = {
        {"half of the default range", 0.0f, 1.0f, 0.5f, 100, 50},
        {"the minimum", 0.0f, 1.0f, 0.0f, 100, 0},
        {"the maximum", 0.0f, 1.0f, 1.0f, 100, 100},
        {"a share truncated", 0.0f, 1.0f, 0.338f, 100, 33},
        {"a range of its own", 10.0f, 20.0f, 12.5f, 80, 20},
        {"above the range", 0.0f, 1.0f, 2.0f, 100, 100},
        {"below the range", 0.0f, 1.0f, -1.0f, 100, 0},
        {"far above the range", 0.0f, 1.0f, huge, 100, 100},
        {"an empty range", 5.0f, 5.0f, 5.0f, 100, 0},
        {"a reversed range", 1.0f, 0.0f, 0.5f, 100, 0},
    };
    for (FlatBarPaintCase const& c : cases) {
        FlatProgressBar bar;
        bar.resize(c.width, 6);
        bar.setRange(c.minimum, c.maximum);
        QSignalSpy changed(&bar, &FlatProgressBar::valueChanged);
        bar.setValue(c.value);
        EXPECT_EQ(flatBarLineColumns(bar), c.lineColumns) << c.name;
        ASSERT_EQ(changed.count(), 1) << c.name;
        EXPECT_FALSE(changed.at(0).at(0).toBool()) << c.name;
        EXPECT_EQ(changed.at(0).at(1).toFloat(), c.value) << c.name << ": stored unclamped";
        EXPECT_EQ(bar.value(), c.value) << c.name;
    }

    FlatProgressBar bar;
    bar.resize(100, 6);
    bar.setValue(0.5f);
    test_support::keepWidgetPicture(bar, QStringLiteral("flat_progress_bar_half"));
}

// Colours set by the caller are painted from the next repaint on.
TEST(FlatProgressBar, PaintsTheCallersColours)
{
    FlatProgressBar bar;
    bar.resize(10, 4);
    bar.setLineColor(QColor(Qt::red));
    bar.setBackColor(QColor(Qt::blue));
    bar.setValue(0.5f);
    QImage const image = test_support::widgetPicture(bar);
    EXPECT_EQ(image.pixelColor(4, 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(5, 2), QColor(Qt::blue));
    test_support::keepWidgetPicture(bar, QStringLiteral("flat_progress_bar_own_colours"));
}

// The value follows a drag without a word and is reported once, as the user's, on the release. The pointer's column
// is rounded and kept on the bar, so the right end gives (w - 1) / w of the range, not its maximum.
TEST(FlatProgressBar, ADragSetsTheValueAndTheReleaseReportsIt)
{
    FlatProgressBar bar;
    bar.resize(100, 6);
    bar.setRange(10.0f, 30.0f);
    bar.setValue(10.0f);
    QSignalSpy changed(&bar, &FlatProgressBar::valueChanged);

    sendFlatBarMouse(bar, QEvent::MouseButtonPress, QPointF(70.0, 3.0));
    EXPECT_EQ(bar.value(), 10.0f) << "a press alone changes nothing";
    sendFlatBarMouse(bar, QEvent::MouseMove, QPointF(49.6, 3.0));
    EXPECT_FLOAT_EQ(bar.value(), 20.0f) << "column 50";
    EXPECT_EQ(flatBarLineColumns(bar), 50) << "repainted during the drag";
    test_support::keepWidgetPicture(bar, QStringLiteral("flat_progress_bar_dragging"));
    sendFlatBarMouse(bar, QEvent::MouseMove, QPointF(-30.0, 3.0));
    EXPECT_FLOAT_EQ(bar.value(), 10.0f) << "left of the bar is column 0";
    sendFlatBarMouse(bar, QEvent::MouseMove, QPointF(400.0, 3.0));
    EXPECT_FLOAT_EQ(bar.value(), 10.0f + 20.0f * 99.0f / 100.0f);
    EXPECT_EQ(changed.count(), 0) << "moves report nothing";

    sendFlatBarMouse(bar, QEvent::MouseButtonRelease, QPointF(400.0, 3.0));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(0).toBool());
    EXPECT_FLOAT_EQ(changed.at(0).at(1).toFloat(), 29.8f);
    // In single precision 19.8 of 20 on 100 columns is 98.99999: column 98 is the first in the back colour.
    EXPECT_EQ(flatBarLineColumns(bar), 98);

    // The drag is over: moves no longer change the value.
    sendFlatBarMouse(bar, QEvent::MouseMove, QPointF(10.0, 3.0));
    EXPECT_FLOAT_EQ(bar.value(), 29.8f);
}

// A release chooses nothing, keeps the value and says nothing: without a press before it (moves too), and on a
// bar without width, which has no column to point at.
TEST(FlatProgressBar, ReleasesThatChooseNothing)
{
    struct
    {
        char const* name;
        int width;
        bool pressFirst;
    } const cases[] = {{"no press before", 100, false}, {"a bar without width", 0, true}};
    for (auto const& c : cases) {
        FlatProgressBar bar;
        bar.resize(c.width, 6);
        bar.setValue(0.25f);
        QSignalSpy changed(&bar, &FlatProgressBar::valueChanged);
        if (c.pressFirst)
            sendFlatBarMouse(bar, QEvent::MouseButtonPress, QPointF(0.0, 3.0));
        sendFlatBarMouse(bar, QEvent::MouseMove, QPointF(80.0, 3.0));
        sendFlatBarMouse(bar, QEvent::MouseButtonRelease, QPointF(80.0, 3.0));
        EXPECT_EQ(bar.value(), 0.25f) << c.name;
        EXPECT_EQ(changed.count(), 0) << c.name;
    }
}

// Disabled, the bar shows the same share but both its parts stand out less from the window, on a light and on a
// dark ground; enabled again it is as it was.
TEST(FlatProgressBar, DisabledBarFadesIntoTheWindow)
{
    QWidget ground;
    ground.setAutoFillBackground(true);
    auto* const bar = new FlatProgressBar(&ground);
    bar->setGeometry(0, 0, 100, 6);
    ground.resize(100, 6);
    bar->setValue(0.5f);
    for (QColor const& window : {QColor(Qt::white), QColor(0x18, 0x1A, 0x1B)}) {
        SCOPED_TRACE(window.name().toStdString());
        QPalette palette = ground.palette();
        palette.setColor(QPalette::Window, window);
        ground.setPalette(palette);
        bar->setEnabled(true);
        QImage const enabled = test_support::widgetPicture(ground);
        bar->setEnabled(false);
        QImage const disabled = test_support::widgetPicture(ground);
        test_support::keepPicture(disabled, QStringLiteral("flat_progress_bar_disabled_%1").arg(window.name().mid(1)));
        for (int const x : {10, 49, 50, 90}) {
            double const before = test_support::contrastRatio(enabled.pixelColor(x, 3), window);
            double const after = test_support::contrastRatio(disabled.pixelColor(x, 3), window);
            EXPECT_GT(after, 1.0) << "column " << x << " still drawn";
            EXPECT_LT(after, before * 0.95) << "column " << x << ": " << before << " -> " << after;
        }
        // The share is unchanged: the line's columns are one faded colour, the rest another.
        EXPECT_EQ(disabled.pixel(49, 3), disabled.pixel(0, 3));
        EXPECT_EQ(disabled.pixel(50, 3), disabled.pixel(99, 3));
        EXPECT_NE(disabled.pixel(49, 3), disabled.pixel(50, 3));
        bar->setEnabled(true);
        EXPECT_EQ(flatBarLineColumns(*bar), 50);
    }
}

} // namespace
