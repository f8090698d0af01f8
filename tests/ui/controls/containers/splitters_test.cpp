/*
 * Checks two kinds of splitter: one whose handles are plain bars in a theme colour, and a handle
 * that reports drags instead of moving itself. The colour tests load themes through the shared
 * manager and compare rendered pixels with the theme's dark background. The drag tests send
 * pointer events to a handle and count its signals with spies, which must exist before the events
 * they are to record.
 */
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/moving_splitter.h"
#include "ui/controls/widget_splitter.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(containers_widgets);

namespace {

using ui::controls::MovingSplitter;
using ui::controls::WidgetSplitter;
using ui::controls::WidgetSplitterHandler;

QString const splitterDayTheme = QStringLiteral(":/themes/standard-day.json");
QString const splitterNightTheme = QStringLiteral(":/themes/standard-night.json");

class WidgetSplitterTest : public test_support::ThemedWidgets
{
protected:
    ui::common::theme::ThemeManager* themes() const { return application->themeManager(); }

    // Handle 0 of a QSplitter stays hidden; handle 1 is the bar between the first two widgets, so
    // the splitter must be filled before this is called. The centre pixel stands for the whole
    // bar.
    static QColor handleColour(WidgetSplitter& splitter)
    {
        QSplitterHandle* const handle = splitter.handle(1);
        return test_support::widgetPicture(*handle).pixelColor(handle->rect().center());
    }

    // Two widgets are the least that give a visible handle. The splitter takes ownership of both,
    // and the width of 6 leaves a centre clear of the edges.
    static void fill(WidgetSplitter& splitter)
    {
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        splitter.setHandleWidth(6);
        splitter.resize(200, 100);
    }
};

// One built without a theme follows the current one; one built with its own keeps that theme's colour.
TEST_F(WidgetSplitterTest, HandlesAreBarsInTheDarkBackgroundOfTheirTheme)
{
    themes()->load(splitterNightTheme);
    QColor const night = themes()->currentTheme()->backgroundDark();
    // Day is loaded last and stays current, so the first round of expectations wants day from the
    // following splitter and night from the one with its own theme.
    themes()->load(splitterDayTheme);
    QColor const day = themes()->currentTheme()->backgroundDark();
    ASSERT_NE(night, day) << "the two themes must differ for this test to tell anything";

    WidgetSplitter following(Qt::Horizontal);
    fill(following);
    WidgetSplitter own(themes()->vezmoraDarkTheme(), Qt::Vertical);
    fill(own);
    showTopLevel(&following);
    showTopLevel(&own);

    auto* const handle = dynamic_cast<WidgetSplitterHandler*>(own.handle(1));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->orientation(), Qt::Vertical);
    EXPECT_EQ(handle->parentWidget(), &own);
    EXPECT_EQ(handleColour(following), day);
    EXPECT_EQ(handleColour(own), night);
    test_support::keepWidgetPicture(following, QStringLiteral("widget_splitter_day"));

    // Switching there and back on live splitters shows that the colour is not fixed at
    // construction for the one without a theme.
    themes()->load(splitterNightTheme);
    EXPECT_EQ(handleColour(following), night);
    themes()->load(splitterDayTheme);
    EXPECT_EQ(handleColour(following), day);
    EXPECT_EQ(handleColour(own), night) << "its own theme, whatever the current one";
    test_support::keepWidgetPicture(own, QStringLiteral("widget_splitter_own_theme"));
}

// The bar has no grip: every pixel of it is the one colour.
TEST_F(WidgetSplitterTest, HandlePaintsNothingButTheBar)
{
    WidgetSplitter splitter(Qt::Horizontal);
    fill(splitter);
    showTopLevel(&splitter);
    QImage const bar = test_support::widgetPicture(*splitter.handle(1));
    QColor const colour = themes()->currentTheme()->backgroundDark();
    // An assertion rather than an expectation: the first wrong pixel ends the test instead of
    // reporting hundreds of them.
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x)
            ASSERT_EQ(bar.pixelColor(x, y), colour) << x << "," << y;
}

class MovingSplitterTest : public test_support::ThemedWidgets
{
};

// Dragged, the handle asks for the pointer's y in its parent, above the parent's top too; the owner limits it.
TEST_F(MovingSplitterTest, DragAsksForThePointersYInTheParent)
{
    QWidget owner;
    owner.resize(200, 300);
    auto* const handle = new MovingSplitter(&owner);
    // The handle's top at y = 100 is the offset that turns its local coordinates into the parent's
    // in the numbers below.
    handle->setGeometry(0, 100, 200, 4);
    showTopLevel(&owner);
    QSignalSpy moves(handle, &MovingSplitter::requestMoveTo);
    QSignalSpy releases(handle, &MovingSplitter::mouseReleased);

    EXPECT_EQ(handle->cursor().shape(), Qt::SizeVerCursor);
    test_support::moveCursorTo(handle, QPoint(10, 2));
    EXPECT_EQ(moves.count(), 0) << "hovering is no drag";

    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(10, 2));
    test_support::dragTo(handle, QPoint(10, 30));
    // Nothing is connected to the move request, so the handle stays at y = 100 throughout. The two
    // drags therefore ask for 100 + 30 = 130 and 100 - 150 = -50; the negative value shows that
    // the handle does no clamping. Press and release add no request, hence exactly two.
    test_support::dragTo(handle, QPoint(12, -150));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(12, -150));

    ASSERT_EQ(moves.count(), 2);
    EXPECT_EQ(moves.at(0).at(0).toInt(), 130);
    EXPECT_EQ(moves.at(1).at(0).toInt(), -50);
    EXPECT_EQ(releases.count(), 1);

    // No press of this button came before, so the signal follows the release alone; an owner must
    // not take it as proof of a finished drag.
    QTest::mouseRelease(handle, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(releases.count(), 2) << "any button's release";
}

TEST_F(MovingSplitterTest, WithoutParentNoMoveIsAskedFor)
{
    // The requested position is measured in the parent, and here there is none. The drag is then
    // silent, but the release is still announced, so code waiting for it is not left hanging.
    MovingSplitter handle;
    handle.resize(100, 4);
    showTopLevel(&handle);
    QSignalSpy moves(&handle, &MovingSplitter::requestMoveTo);
    QSignalSpy releases(&handle, &MovingSplitter::mouseReleased);
    QTest::mousePress(&handle, Qt::LeftButton, Qt::NoModifier, QPoint(5, 2));
    test_support::dragTo(&handle, QPoint(5, 40));
    QTest::mouseRelease(&handle, Qt::LeftButton, Qt::NoModifier, QPoint(5, 40));
    EXPECT_EQ(moves.count(), 0);
    EXPECT_EQ(releases.count(), 1);
}

} // namespace
