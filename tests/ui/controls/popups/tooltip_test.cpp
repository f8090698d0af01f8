/*
 * Checks the tool tip through what reaches the screen rather than through its internals. Each test
 * creates a Tooltip as a child of the fixture's widget, gives it a text, shows it, and finds its
 * balloon among the application's top-level windows by that text. Placement, visibility, colours,
 * font and lifetime are then read from the balloon window or its label. The text has to be set
 * before the lookup, and each tool tip uses a text of its own, so two balloons alive at once
 * cannot be mistaken for each other.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/popups/anchored_popup_test.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/tooltip/tooltip.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QFileInfo>
#include <QMargins>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::PlainText;
using ui::controls::Tooltip;

class TooltipTest : public test_support::AnchoredPopupTest<>
{
protected:
    // The balloon's window: the top-level window that holds the label with the text.
    static QWidget* balloonWith(QString const& text)
    {
        // Hidden top-level windows are listed too, so finding a balloon does not mean it is shown;
        // tests check isVisible() separately. The first match wins.
        for (QWidget* const window : QApplication::topLevelWidgets()) {
            for (PlainText* const label : window->findChildren<PlainText*>())
                if (label->text() == text)
                    return window;
        }
        // Null when no label carries the text, which is why callers assert on the result before
        // using it.
        return nullptr;
    }

    // Worked out afresh on each call, so it follows the widget after a move.
    QRect widgetOnScreen() const { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }
};

TEST_F(TooltipTest, ShowsOnlyWithATextAndHidesWhenTheTextGoes)
{
    auto* const tooltip = new Tooltip(Qt::BottomEdge, widget.get());
    EXPECT_EQ(tooltip->edge(), Qt::BottomEdge);
    // The widget owns the tool tip, so the bare new needs no matching delete.
    EXPECT_EQ(tooltip->parent(), widget.get());

    // No text: nothing to show, and no empty balloon either.
    tooltip->setVisible(true);
    // The fixture's own widget may be visible; other top-level windows may exist, but only hidden.
    for (QWidget* const window : QApplication::topLevelWidgets())
        EXPECT_TRUE(window == widget.get() || !window->isVisible());

    tooltip->setTooltip(QStringLiteral("Start streaming"));
    tooltip->setVisible(true);
    QWidget* const balloon = balloonWith(QStringLiteral("Start streaming"));
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->isVisible());
    QApplication::processEvents();
    test_support::keepWidgetPicture(*balloon, QStringLiteral("tooltip_bottom"));

    tooltip->setVisible(false);
    EXPECT_FALSE(balloon->isVisible());

    // Showing after the text was emptied hides rather than shows.
    tooltip->setVisible(true);
    EXPECT_TRUE(balloon->isVisible());
    // The balloon pointer is used again after this, so emptying the text must hide the window and
    // not destroy it.
    tooltip->setTooltip(QString());
    tooltip->setVisible(true);
    EXPECT_FALSE(balloon->isVisible());
}

TEST_F(TooltipTest, PointsAtTheWidgetGrownByTheMarginsFromItsEdge)
{
    auto* const tooltip = new Tooltip(Qt::BottomEdge, widget.get());
    tooltip->setTooltip(QStringLiteral("Mute"));
    tooltip->setMargins(QMargins(4, 4, 4, 4));
    tooltip->setVisible(true);
    QWidget* const balloon = balloonWith(QStringLiteral("Mute"));
    ASSERT_NE(balloon, nullptr);
    // QRect::bottom() is the last row inside the rectangle. With the widget's last row at 119, the
    // grown one ends at 123 and the balloon starts at 124.
    QRect const grown = widgetOnScreen().adjusted(-4, -4, 4, 4);
    // Below the grown rectangle, centred on it.
    EXPECT_EQ(balloon->geometry().top(), grown.bottom() + 1);
    // Centres are whole pixels, so an odd and an even width may differ by one.
    EXPECT_LE(std::abs(balloon->geometry().center().x() - grown.center().x()), 1);

    auto* const above = new Tooltip(Qt::TopEdge, widget.get());
    above->setTooltip(QStringLiteral("Record"));
    above->setVisible(true);
    QWidget* const upper = balloonWith(QStringLiteral("Record"));
    ASSERT_NE(upper, nullptr);
    // No margins were set on this second tool tip, so its last row lies directly above the
    // widget's first.
    EXPECT_EQ(upper->geometry().bottom(), widgetOnScreen().top() - 1);
}

TEST_F(TooltipTest, AShownBalloonMovesOnlyForANewAnchorOrNewMargins)
{
    auto* const tooltip = new Tooltip(Qt::BottomEdge, widget.get());
    tooltip->setTooltip(QStringLiteral("Settings"));
    tooltip->setVisible(true);
    QWidget* const balloon = balloonWith(QStringLiteral("Settings"));
    ASSERT_NE(balloon, nullptr);
    QRect const first = balloon->geometry();

    // The widget moves; showing again leaves the shown balloon where it was.
    widget->move(widget->pos() + QPoint(50, 30));
    tooltip->setVisible(true);
    EXPECT_EQ(balloon->geometry(), first);

    // The same margins and anchor again change nothing either.
    tooltip->setMargins(QMargins());
    // A null anchor stands for the whole widget, as the final check of this test shows.
    tooltip->setAnchor(QRect());
    EXPECT_EQ(balloon->geometry(), first);

    // A new anchor places it again at once: under the widget's left 10 pixels, at the widget's new place.
    tooltip->setAnchor(QRect(0, 0, 10, 10));
    // The anchor is given in the widget's own coordinates, so it has to be mapped to the screen
    // before comparing.
    QRect const anchorOnScreen(widget->mapToGlobal(QPoint(0, 0)), QSize(10, 10));
    EXPECT_EQ(balloon->geometry().top(), anchorOnScreen.bottom() + 1);
    EXPECT_LE(std::abs(balloon->geometry().center().x() - anchorOnScreen.center().x()), 1);

    QRect const second = balloon->geometry();
    // Only the bottom margin grows, from 0 to 6, so a balloon below the anchor moves down by
    // exactly 6.
    tooltip->setMargins(QMargins(0, 0, 0, 6));
    EXPECT_EQ(balloon->geometry().top(), second.top() + 6);

    // Hidden, a change is only stored; the next show uses it.
    tooltip->setVisible(false);
    tooltip->setAnchor(QRect());
    EXPECT_FALSE(balloon->isVisible());
    tooltip->setVisible(true);
    // The bottom margin of 6 is still in force: with the widget's last row at 149, the balloon
    // starts at 156.
    EXPECT_EQ(balloon->geometry().top(), widgetOnScreen().bottom() + 6 + 1);
}

TEST_F(TooltipTest, TakesTheThemeColoursAndFollowsAThemeChange)
{
    auto* const tooltip = new Tooltip(Qt::BottomEdge, widget.get());
    tooltip->setTooltip(QStringLiteral("Layers"));
    tooltip->setVisible(true);
    QWidget* const balloon = balloonWith(QStringLiteral("Layers"));
    ASSERT_NE(balloon, nullptr);
    auto* const label = balloon->findChild<PlainText*>();
    ASSERT_NE(label, nullptr);

    ui::common::theme::ThemeManager* const themes = application->themeManager();
    ui::common::State const normal(0, ui::common::VisualState::normal);
    EXPECT_EQ(label->textColor(), themes->currentTheme()->textAccent().color(normal));

    // Going through both themes makes at least one load a real change, whichever was current at
    // the start.
    for (QString const& path :
         {QStringLiteral(":/themes/standard-day.json"), QStringLiteral(":/themes/standard-night.json")}) {
        themes->load(path);
        // The tool tip follows through a queued connection.
        QApplication::processEvents();
        // Fetched after the load, so that the expected colours come from the new theme.
        std::shared_ptr<ui::common::theme::Theme> const theme = themes->currentTheme();
        EXPECT_EQ(label->textColor(), theme->textAccent().color(normal)) << path.toStdString();
        balloon->update();
        QImage const image = test_support::widgetPicture(*balloon);
        // Inside the label's left margin, in the middle of the body: the header colour.
        QPoint const body = label->geometry().topLeft() + QPoint(3, label->height() / 2);
        // Three pixels in is still within the label's left margin of 10, so no glyph covers the
        // sampled point. rgb() leaves alpha out of the comparison.
        EXPECT_EQ(QColor(image.pixel(body)).rgb(), theme->header().color(normal).rgb()) << path.toStdString();
        test_support::keepPicture(image, QStringLiteral("tooltip_theme_%1").arg(QFileInfo(path).baseName()));
    }
}

TEST_F(TooltipTest, TheTextSitsInsideMarginsAndTakesTheFontGiven)
{
    auto* const tooltip = new Tooltip(Qt::BottomEdge, widget.get());
    tooltip->setTooltip(QStringLiteral("Snapshot"));
    tooltip->setVisible(true);
    QWidget* const balloon = balloonWith(QStringLiteral("Snapshot"));
    ASSERT_NE(balloon, nullptr);
    auto* const label = balloon->findChild<PlainText*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->font(), ui::fonts::mediumPx(11));
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(label->contentsMargins(), QMargins(10, 7, 10, 6));
    QSize const small = balloon->size();

    // A larger font makes a larger balloon the next time it is placed.
    tooltip->setFont(ui::fonts::mediumPx(22));
    EXPECT_EQ(label->font(), ui::fonts::mediumPx(22));
    // Hiding first is needed, because showing a balloon that is already visible does not place it
    // again.
    tooltip->setVisible(false);
    tooltip->setVisible(true);
    EXPECT_GT(balloon->width(), small.width());
    EXPECT_GT(balloon->height(), small.height());
}

TEST_F(TooltipTest, DeletingTheTooltipOrItsWidgetRemovesTheBalloon)
{
    auto* const tooltip = new Tooltip(Qt::BottomEdge, widget.get());
    tooltip->setTooltip(QStringLiteral("Scenes"));
    tooltip->setVisible(true);
    // A QPointer turns null when its object is destroyed, so the checks after the delete never
    // touch a dead window.
    QPointer<QWidget> const balloon = balloonWith(QStringLiteral("Scenes"));
    ASSERT_FALSE(balloon.isNull());
    QPointer<QWidget> const label = balloon->findChild<PlainText*>();
    delete tooltip;
    EXPECT_TRUE(balloon.isNull());
    EXPECT_TRUE(label.isNull());

    auto* const second = new Tooltip(Qt::TopEdge, widget.get());
    second->setTooltip(QStringLiteral("Sources"));
    second->setVisible(true);
    QPointer<QWidget> const other = balloonWith(QStringLiteral("Sources"));
    ASSERT_FALSE(other.isNull());
    // Destroying the widget deletes its child tool tip, which must take the balloon along although
    // that is a separate top-level window.
    widget.reset();
    EXPECT_TRUE(other.isNull());
}

} // namespace
