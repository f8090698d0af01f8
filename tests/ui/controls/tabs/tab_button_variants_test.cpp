/*
 * Checks how the rotating, text and icon tab buttons paint, animate and report clicks, alone and
 * inside a shown tab bar. The rotation tests move the fixture's clock by fixed steps and compare
 * the painted picture with a reference. The drop-down tests follow one exchange: a click sends
 * showContextContent and presses the arrow, and the test, standing in for the owner, emits
 * contextContentHidden to release it. ComboInBarTest extends the first fixture, so its tests share
 * the click helper as well as a bar with one button that opens from its whole face and one that
 * opens from its arrow.
 */
#include "tests/ui/controls/tabs/tabs_fixture.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/controls/tabs/combo_tab_button.h"
#include "ui/controls/tabs/context_button.h"
#include "ui/controls/tabs/rotate_tab_button.h"
#include "ui/controls/tabs/tab_bar.h"

#include <QCursor>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;
using ui::controls::PlainText;
using ui::controls::tabs::ComboTabButtonIcon;
using ui::controls::tabs::ComboTabButtonText;
using ui::controls::tabs::ContextButton;
using ui::controls::tabs::RotateTabButton;
using ui::controls::tabs::TabBar;
using ui::controls::tabs::TabButton;

// Tests that use this fixture directly keep their buttons as locals, so the buttons are gone
// before TearDown flushes the posted events.
class TabButtonVariantsTest : public test_support::TabsTest
{
protected:
    // The point is in the widget's own coordinates. The cursor is moved first because mouseClick
    // sends its events to the widget without moving it, and code that asks for the global position
    // would see the old place. The flush runs work queued by the click before the caller checks
    // anything.
    void click(QWidget* widget, QPoint at)
    {
        QCursor::setPos(widget->mapToGlobal(at));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::sendPostedEvents();
    }

    // The icon of a rotate button as it would stand at the angle, drawn where the button draws it.
    static QImage iconAt(RotateTabButton& button, double degrees)
    {
        // The icon name is fixed, so the helper fits only buttons made with the microphone icon.
        // The state is copied from the button, which leaves the angle as the one thing that can
        // differ.
        ui::common::SvgIcon reference(QStringLiteral("microphone"));
        reference.setState(button.getIcon()->state());
        reference.setRotation(degrees);
        QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QSize const size = reference.recomendedSize();
        // Halves are cut to whole pixels: in a button 36 wide, an icon 16 wide starts at 18 - 8 =
        // 10, and so does one 17 wide.
        reference.draw(
            &painter,
            QRect(QPoint(button.width() / 2 - size.width() / 2, button.height() / 2 - size.height() / 2), size));
        painter.end();
        // Comparing two QImages also compares their formats, so the picture leaves the
        // premultiplied form it was drawn in.
        return image.convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(TabButtonVariantsTest, RotateButtonTurnsToMinus45AndBackFromWhereItStands)
{
    RotateTabButton button(QStringLiteral("microphone"), Qt::LeftEdge);
    button.setFixedSize(36, 36);
    EXPECT_EQ(test_support::paintedAlone(button), iconAt(button, 0.0));

    button.select();
    // Ends the icon's change of state at once, so that the reference takes the same final look.
    // The turn itself still waits for the clock.
    button.getIcon()->finishAnimation();
    advance(60);
    // Half of the 120 ms gives half of the angle: -45 * 60 / 120 = -22.5.
    EXPECT_EQ(test_support::paintedAlone(button), iconAt(button, -22.5));
    advance(60);
    EXPECT_EQ(test_support::paintedAlone(button), iconAt(button, -45.0));
    test_support::keepWidgetPicture(button, QStringLiteral("rotate_selected"));

    button.deselect();
    button.getIcon()->finishAnimation();
    // Longer than the whole turn, so the button must have come to rest at 0 without passing it.
    advance(200);
    EXPECT_EQ(test_support::paintedAlone(button), iconAt(button, 0.0));

    // Reversed half-way, the turn back covers the rest of the way in a full 120 ms.
    button.select();
    button.getIcon()->finishAnimation();
    advance(60);
    button.deselect();
    button.getIcon()->finishAnimation();
    // No time has passed since deselect, so the angle must be the one already reached, with no
    // jump to either end.
    EXPECT_EQ(test_support::paintedAlone(button), iconAt(button, -22.5));
    advance(60);
    // Half of the time covers half of the 22.5 degrees left: -22.5 + 11.25 = -11.25. At the speed
    // of a full turn the button would already stand at 0.
    EXPECT_EQ(test_support::paintedAlone(button), iconAt(button, -11.25));
    advance(60);
    EXPECT_EQ(test_support::paintedAlone(button), iconAt(button, 0.0));
}

// Two buttons drawing one shared built-in icon: turning the one leaves the other upright, drawn in either order.
TEST_F(TabButtonVariantsTest, RotatingASharedIconTurnsOnlyItsOwnButton)
{
    QString const shared = QStringLiteral(":images/different/rotating_add_icon");
    RotateTabButton turned(shared, Qt::LeftEdge);
    RotateTabButton upright(shared, Qt::LeftEdge);
    for (RotateTabButton* const button : {&turned, &upright})
        button->setFixedSize(36, 36);
    QImage const before = test_support::paintedAlone(upright);
    // Two blank pictures would compare equal, and the checks below would prove nothing.
    ASSERT_FALSE(inkBounds(before).isEmpty());

    turned.select();
    turned.getIcon()->finishAnimation();
    advance(200);
    QImage const turnedPicture = test_support::paintedAlone(turned);
    // The turned button was painted just before, so a rotation left behind in the shared icon
    // would show here. The next check covers the opposite order.
    EXPECT_EQ(test_support::paintedAlone(upright), before) << "drawn after the turned one";
    EXPECT_EQ(test_support::paintedAlone(turned), turnedPicture) << "the turned one keeps its own turn";
    // The same icon selected without a turn: the turned button differs from it by its turn alone.
    TabButton plain(shared, Qt::LeftEdge);
    plain.setFixedSize(36, 36);
    plain.select();
    plain.getIcon()->finishAnimation();
    advance(200);
    EXPECT_NE(turnedPicture, test_support::paintedAlone(plain)) << "the turn shows";
    test_support::keepPicture(turnedPicture, QStringLiteral("rotate_shared_turned"));
    test_support::keepPicture(test_support::paintedAlone(upright), QStringLiteral("rotate_shared_upright"));
}

TEST_F(TabButtonVariantsTest, TextButtonShowsTheMajorPartDirectlyFollowedByTheMinor)
{
    ComboTabButtonText button(Qt::BottomEdge);
    auto* const label = test_support::descendantOfType<PlainText>(&button);
    ASSERT_NE(label, nullptr);
    // Each setter replaces its own part and keeps the other, so the label goes from 1080 to
    // 1080p30 to 720p30 with no separator.
    button.setMajorText(QStringLiteral("1080"));
    EXPECT_EQ(label->text(), QStringLiteral("1080"));
    button.setMinorText(QStringLiteral("p30"));
    EXPECT_EQ(label->text(), QStringLiteral("1080p30"));
    button.setMajorText(QStringLiteral("720"));
    EXPECT_EQ(label->text(), QStringLiteral("720p30"));

    auto* const arrow = test_support::descendantOfType<ContextButton>(&button);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->size(), QSize(16, 16));
    button.resize(button.sizeHint().expandedTo(QSize(90, 36)));
    test_support::keepWidgetPicture(button, QStringLiteral("combo_text"));

    // Any click on the text button asks for the drop-down, until the owner reports it closed.
    button.move(100, 100);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QSignalSpy asked(&button, &ComboTabButtonText::showContextContent);
    click(&button, QPoint(5, button.height() / 2));
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(arrow->isPressed());
    // Emitted from outside, in the owner's place; this signal, not a second click, releases the
    // arrow.
    emit button.contextContentHidden();
    EXPECT_FALSE(arrow->isPressed());
}

// Combo buttons in a shown tab bar, as the video top bar holds them.
class ComboInBarTest : public TabButtonVariantsTest
{
protected:
    void SetUp() override
    {
        TabButtonVariantsTest::SetUp();
        bar = std::make_unique<TabBar>(Qt::Horizontal);
        // The second argument tells the two apart: with false a click on the face asks for the
        // drop-down, with true only a click on the arrow does.
        plain = new ComboTabButtonIcon(QStringLiteral("microphone"), false, Qt::BottomEdge);
        arrowOnly = new ComboTabButtonIcon(QStringLiteral("main_tools/draw_pencil"), true, Qt::BottomEdge);
        for (ComboTabButtonIcon* const button : {plain, arrowOnly})
            button->setFixedSize(70, 46);
        // The order of adding gives the indexes the tests use: plain is 0 and arrowOnly is 1.
        bar->addTab(plain);
        bar->addTab(arrowOnly);
        bar->resize(300, 48);
        bar->move(100, 100);
        bar->show();
        // A fatal failure in SetUp keeps the test body from running, so no test clicks into a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }

    void TearDown() override
    {
        // The bar goes while the application and the icon store its buttons draw through are still
        // up.
        bar.reset();
        TabButtonVariantsTest::TearDown();
    }

    static ContextButton* arrowOf(ComboTabButtonIcon* button)
    {
        return test_support::descendantOfType<ContextButton>(button);
    }

    // The one owner in this fixture. The two button pointers below only give access and are not
    // used once the bar is reset.
    std::unique_ptr<TabBar> bar;
    ComboTabButtonIcon* plain = nullptr;
    ComboTabButtonIcon* arrowOnly = nullptr;
};

TEST_F(ComboInBarTest, ArrowOnlyButtonOpensFromItsArrowAloneAndSelectsFromElsewhere)
{
    QSignalSpy asked(arrowOnly, &ComboTabButtonIcon::showContextContent);
    QSignalSpy changed(bar.get(), &TabBar::changedTab);

    // The icon lets the click through to the button: an ordinary tab click.
    click(arrowOnly, QPoint(12, 23));
    EXPECT_EQ(asked.count(), 0);
    EXPECT_EQ(bar->selectedTab(), 1);

    // Puts the selection on the other tab and forgets that change, so that anything counted from
    // here on comes from the click on the arrow.
    bar->selectTab(0);
    changed.clear();
    ContextButton* const arrow = arrowOf(arrowOnly);
    ASSERT_NE(arrow, nullptr);
    click(arrow, arrow->rect().center());
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(bar->selectedTab(), 0);
}

TEST_F(ComboInBarTest, PlainButtonAsksForItsDropDownBeforeTheBarSelectsIt)
{
    // Both handlers append to one list, which records the order across two senders; two separate
    // spies would give only counts.
    std::vector<QString> order;
    QObject::connect(plain, &ComboTabButtonIcon::showContextContent,
                     [&] { order.push_back(QStringLiteral("drop-down")); });
    QObject::connect(bar.get(), &TabBar::changedTab, [&] { order.push_back(QStringLiteral("tab")); });
    click(plain, QPoint(12, 23));
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("drop-down"), QStringLiteral("tab")}));
    EXPECT_TRUE(arrowOf(plain)->isPressed());
}

TEST_F(ComboInBarTest, OpenButtonKeepsTheHoverFillUntilTheOwnerReportsTheDropDownClosed)
{
    // Only the two hover states get a fill, a different one for each id. Transparent everywhere
    // else means that an alpha of 0 proves no fill was drawn.
    ColorTable colors(Qt::transparent);
    colors.setColor(State(0, VisualState::hover), QColor(200, 10, 10));
    colors.setColor(State(1, VisualState::hover), QColor(10, 200, 10));
    plain->setBackgroundColors(colors);
    plain->select();
    QSignalSpy asked(plain, &ComboTabButtonIcon::showContextContent);

    click(plain, QPoint(4, 4));
    ASSERT_EQ(asked.count(), 1);
    // The pointer leaves, as when the drop-down opens over it.
    QCursor::setPos(bar->mapToGlobal(QPoint(250, 40)));
    // Leaving is sent by hand and the look is set back to normal, so a fill seen afterwards can
    // only come from the open drop-down.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(plain, &leave);
    plain->setVisualState(VisualState::normal);
    // The button is selected, yet the fill expected is the hover colour of id 0, not the green of
    // id 1.
    EXPECT_EQ(test_support::paintedAlone(*plain).pixel(2, 2), qRgb(200, 10, 10));
    test_support::keepWidgetPicture(*plain, QStringLiteral("combo_icon_open"));

    emit plain->contextContentHidden();
    EXPECT_FALSE(arrowOf(plain)->isPressed());
    EXPECT_EQ(qAlpha(test_support::paintedAlone(*plain).pixel(2, 2)), 0);
}

TEST_F(ComboInBarTest, HoverOverTheButtonMovesTheArrowUnlessOnlyTheArrowOpens)
{
    ContextButton* const plainArrow = arrowOf(plain);
    ContextButton* const onlyArrow = arrowOf(arrowOnly);
    // The top visible row at rest is measured, not assumed, so the checks below compare distances
    // and do not depend on where the arrow is drawn.
    int const plainRest = inkBounds(test_support::paintedAlone(*plainArrow)).top();
    int const onlyRest = inkBounds(test_support::paintedAlone(*onlyArrow)).top();
    for (ComboTabButtonIcon* const button : {plain, arrowOnly}) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(button, &enter);
    }
    advance(150);
    // Rows count downwards, so + 3 means that the arrow has moved three pixels down.
    EXPECT_EQ(inkBounds(test_support::paintedAlone(*plainArrow)).top(), plainRest + 3);
    EXPECT_EQ(inkBounds(test_support::paintedAlone(*onlyArrow)).top(), onlyRest);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(plain, &leave);
    advance(150);
    EXPECT_EQ(inkBounds(test_support::paintedAlone(*plainArrow)).top(), plainRest);
}

TEST_F(ComboInBarTest, IconFollowsTheButtonLookAndKeepsItsOwnId)
{
    auto* const icon = test_support::descendantOfType<ui::controls::SvgIconWidget>(plain);
    ASSERT_NE(icon, nullptr);
    // The id 1 is given to the icon while the button is not selected, which shows that a later
    // change of look replaces the look and nothing else.
    plain->setIconState(State(1, VisualState::normal));
    plain->setVisualState(VisualState::hover);
    // The icon follows from the event loop.
    EXPECT_EQ(icon->state(), State(1, VisualState::normal));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(icon->state(), State(1, VisualState::hover));
}

} // namespace
