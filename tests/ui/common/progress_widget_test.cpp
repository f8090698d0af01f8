/*
 * Drives a ProgressWidget inside a shown host window and checks its stored value, size, pixels,
 * clicks, tooltip and recolouring. Expected bar and track colours are worked out from the
 * fixture's theme pointer, not read back from the widget. Pixel checks paint the widget into an
 * image and compare single points within a tolerance, while tooltip checks search the visible
 * top-level windows. Mouse moves and the leave event are sent directly and checked at once;
 * repaints and the theme change need a turn of the event loop, which processEvents supplies.
 */
#include "tests/support/paint_counter.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "ui/common/color_table.h"
#include "ui/common/progress_widget.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/plain_text.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using namespace dialog_test;
using ui::common::ProgressWidget;
using ui::common::State;
using ui::common::VisualState;

using test_support::PaintCounter;

// Alpha is compared as well as the colour, because the track is translucent and its opacity is
// part of what is expected.
bool progressPixelNear(QRgb pixel, QColor const& color, int tolerance = 3)
{
    return std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance &&
           std::abs(qBlue(pixel) - color.blue()) <= tolerance && std::abs(qAlpha(pixel) - color.alpha()) <= tolerance;
}

// The pointer moving over the widget with no button held.
void moveTo(QWidget* widget, QPoint const& position)
{
    QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers before it returns, so the tests can look for balloons straight after a
    // move.
    QApplication::sendEvent(widget, &move);
}

// The shown balloon windows.
QList<QWidget*> balloons()
{
    QList<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowType() == Qt::Tool && widget->isVisible())
            shown.append(widget);
    return shown;
}

class ProgressWidgetTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        theme = application->themeManager()->currentTheme();
        host = std::make_unique<QWidget>();
        host->setGeometry(100, 100, 240, 40);
        // Made once the theme manager exists, which gives it its colours.
        widget = new ProgressWidget(host.get());
        widget->setGeometry(20, 18, 200, widget->sizeHint().height());
        host->show();
    }

    QColor track() const
    {
        QColor color = theme->icon().color(State(0, VisualState::hover));
        // Replaces whatever alpha the theme colour has; it does not multiply it.
        color.setAlphaF(0.3);
        return color;
    }
    QColor bar() const { return theme->accent().color(State(0, VisualState::normal)); }

    std::shared_ptr<ui::common::theme::Theme> theme;
    void TearDown() override
    {
        // The host deletes the widget as its child, so both are gone before the base fixture is
        // taken down.
        host.reset();
        DialogTest::TearDown();
    }

    std::unique_ptr<QWidget> host;
    ProgressWidget* widget = nullptr;
};

TEST_F(ProgressWidgetTest, ProgressIsClampedAndAnUnchangedValueSchedulesNoRepaint)
{
    struct Case
    {
        double set;
        double stored;
    } const cases[] = {{1.7, 1.0}, {-0.2, 0.0}, {0.5, 0.5}, {0.0, 0.0}, {1.0, 1.0}};
    for (Case const& c : cases) {
        widget->setProgress(c.set);
        EXPECT_EQ(widget->progress(), c.stored) << c.set;
    }
    // The last case left 1.0, so 0.3 is a real change. The first count may include the host's
    // initial paint, hence at least 1; the second call must add nothing to it.
    PaintCounter counter;
    widget->installEventFilter(&counter);
    widget->setProgress(0.3);
    QApplication::processEvents();
    int const once = counter.paints;
    EXPECT_GE(once, 1);
    widget->setProgress(0.3);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, once);
}

TEST_F(ProgressWidgetTest, TheHeightIsTheThicknessWithinTheMargins)
{
    EXPECT_EQ(widget->sizeHint(), QSize(-1, 4));
    widget->setContentsMargins(0, 2, 0, 3);
    // 4 of thickness + 2 above + 3 below = 9. The width of -1 is Qt's way of giving no preference.
    EXPECT_EQ(widget->sizeHint(), QSize(-1, 9));
    EXPECT_EQ(widget->minimumSizeHint(), QSize(-1, 9));
    EXPECT_EQ(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(widget->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
}

TEST_F(ProgressWidgetTest, TheTrackRunsTheWholeWidthAndTheBarItsShare)
{
    struct Case
    {
        double progress;
        int barUntil; // the last x with the bar's colour, -1 for none
        char const* picture;
    } const cases[] = {
        {0.0, -1, "progress_widget_0"},
        {0.004, -1, "progress_widget_below_a_pixel"},
        {0.5, 98, "progress_widget_half"},
        {1.0, 198, "progress_widget_full"},
    };
    for (Case const& c : cases) {
        widget->setProgress(c.progress);
        QImage const image = test_support::paintedAlone(*widget);
        test_support::keepPicture(image, QString::fromLatin1(c.picture));
        int const y = image.height() / 2;
        for (int x : {2, 50, 98, 150, 197}) {
            // At 0.5 the points 2, 50 and 98 must have the bar's colour, 150 and 197 the track's.
            QColor const expected = x <= c.barUntil ? bar() : track();
            EXPECT_TRUE(progressPixelNear(image.pixel(x, y), expected, 5))
                << c.progress << " at " << x << ": "
                << QColor::fromRgba(image.pixel(x, y)).name(QColor::HexArgb).toStdString();
        }
    }
}

TEST_F(ProgressWidgetTest, ALeftReleaseIsAClickAndOtherButtonsAreNot)
{
    QSignalSpy clicks(widget, &ProgressWidget::clicked);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 2));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, QPoint(50, 2));
    QTest::mouseClick(widget, Qt::MiddleButton, Qt::NoModifier, QPoint(50, 2));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ProgressWidgetTest, TheTooltipShowsAboveTheMiddleOnAMoveAndGoesOnLeaving)
{
    moveTo(widget, QPoint(20, 2));
    EXPECT_TRUE(balloons().isEmpty());

    widget->setTooltip(QStringLiteral("01:23 / 04:56"));
    moveTo(widget, QPoint(30, 2));
    ASSERT_EQ(balloons().size(), 1);
    QWidget* const balloon = balloons().front();
    auto* const label = balloon->findChild<ui::controls::PlainText*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "01:23 / 04:56");
    EXPECT_EQ(label->textColor(), theme->textAccent().color(State(0, VisualState::normal)));
    test_support::keepPicture(picture(*balloon), "progress_widget_tooltip");
    // Above the anchor of 4 x 4 at ((200 - 1) / 2 - 1, -1): centred on x 99, the body ending above the 6-pixel
    // arrow that ends above y -1.
    QPoint const top = widget->mapToGlobal(QPoint(0, 0));
    QRect const frame = balloon->geometry();
    EXPECT_LE(std::abs(frame.center().x() - (top.x() + 99)), 1);
    QWidget const* const body = label->parentWidget();
    // bottom() is the last row inside the rectangle. The arrow fills rows -7 to -2 relative to the
    // widget's top, so the body's last row is -8, which is -2 - 6.
    EXPECT_EQ(QRect(balloon->mapToGlobal(body->pos()), body->size()).bottom(), top.y() - 2 - 6);

    // A balloon on show is not moved by a further move; a new text shows from the next move.
    moveTo(widget, QPoint(150, 2));
    EXPECT_EQ(balloon->geometry(), frame);
    widget->setTooltip(QStringLiteral("later"));
    EXPECT_TRUE(balloons().isEmpty());
    moveTo(widget, QPoint(151, 2));
    // The label found earlier is read again, so this also relies on the widget reusing its balloon
    // for the new text instead of building another.
    EXPECT_EQ(label->text(), "later");

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
    EXPECT_TRUE(balloons().isEmpty());

    widget->setTooltip(QString());
    moveTo(widget, QPoint(40, 2));
    EXPECT_TRUE(balloons().isEmpty());
}

TEST_F(ProgressWidgetTest, AThemeSwitchRecoloursTheLineOneTurnLater)
{
    widget->setProgress(0.5);
    ui::common::theme::ThemeManager* const themes = application->themeManager();
    QColor const nightBar = bar();
    QColor const nightTrack = track();
    themes->load(QStringLiteral(":/themes/standard-day.json"));
    // bar() and track() read this pointer, so it must be renewed after the load; the night colours
    // were copied beforehand to stay comparable.
    theme = themes->currentTheme();
    // If neither colour differed, the checks before and after the switch would pass without any
    // recolouring.
    ASSERT_TRUE(bar() != nightBar || track() != nightTrack);
    int const y = widget->height() / 2;
    // No events have run since the load, so the old colours are still expected. At half progress x
    // 50 lies in the bar and x 150 in the track.
    QImage const before = test_support::paintedAlone(*widget);
    EXPECT_TRUE(progressPixelNear(before.pixel(50, y), nightBar, 5));
    EXPECT_TRUE(progressPixelNear(before.pixel(150, y), nightTrack, 5));
    QApplication::processEvents();
    QImage const after = test_support::paintedAlone(*widget);
    test_support::keepPicture(after, "progress_widget_half_day");
    EXPECT_TRUE(progressPixelNear(after.pixel(50, y), bar(), 5));
    EXPECT_TRUE(progressPixelNear(after.pixel(150, y), track(), 5));
    themes->load(QStringLiteral(":/themes/standard-night.json"));
}

} // namespace
