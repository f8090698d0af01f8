/*
 * Checks an icon button that draws an icon over an optional state-coloured background and shows a
 * tool tip while hovered. The file brings its own main, which creates the Qt application that the
 * widgets need before the tests run. Most checks render a button to an image and read single
 * pixels, so sizes and sample points are chosen to tell icon, background and empty margin apart.
 * The tool tip tests instead drive a real pointer, or look among the application's windows and the
 * button's children for the balloon.
 */
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/tooltip/tooltip.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

VZ_TEST_MAIN(iconed_button)
{
    // Qt takes its own options out of argc and argv here, so GoogleTest parses what is left. The
    // object must outlive the whole run, because widgets cannot exist without it.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;
using ui::controls::IconedButton;

// A background table that tells the states apart: red at rest, green under the pointer, blue while pressed.
ColorTable stateColours()
{
    // The order is normal, hover, pressed, disabled; the grey stands for disabled.
    return ColorTable(QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(128, 128, 128));
}

class IconedButtonTest : public test_support::ThemedWidgets
{
protected:
};

TEST_F(IconedButtonTest, TakesTheIconsSizeAndStartState)
{
    IconedButton button(QStringLiteral("draw_tools/remove_item"));
    EXPECT_TRUE(button.hasIcon());
    EXPECT_EQ(button.stateCount(), 1);
    EXPECT_EQ(button.sizeHint(), QSize(12, 12));
    button.setContentsMargins(1, 2, 3, 4);
    // Margins add to the icon's 12 by 12: left 1 plus right 3 gives 16 across, top 2 plus bottom 4
    // gives 18 down.
    EXPECT_EQ(button.sizeHint(), QSize(16, 18));
    EXPECT_EQ(button.minimumSizeHint(), button.sizeHint());
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(button.currentState(), State());

    IconedButton second(QStringLiteral("pin"), 1);
    EXPECT_EQ(second.stateCount(), 2);
    // The second constructor argument is the starting id, so the button opens in id 1 rather than
    // the default 0.
    EXPECT_EQ(second.currentState().id(), 1);

    second.setIconPath(QStringLiteral("draw_tools/add_item"));
    EXPECT_EQ(second.size(), QSize(24, 24)) << "a loaded icon fixes the size";
}

TEST_F(IconedButtonTest, UnknownIconDrawsOnlyTheBackgroundAndFixesNoSize)
{
    IconedButton button(QStringLiteral("no/such/icon"));
    EXPECT_FALSE(button.hasIcon());
    EXPECT_FALSE(button.sizeHint().isValid());
    button.resize(20, 20);
    // The size set by hand must survive a second failed load, and the maximum must still be Qt's
    // unlimited default, which a fixed size would have lowered.
    button.setIconPath(QStringLiteral("still/no/icon"));
    EXPECT_EQ(button.size(), QSize(20, 20));
    EXPECT_EQ(button.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// The background is drawn only with an icon size; the icon then sits centred at that size.
TEST_F(IconedButtonTest, DrawsTheBackgroundOnlyOnceAnIconSizeIsSet)
{
    IconedButton button(QStringLiteral("draw_tools/remove_item"));
    button.resize(24, 24);
    button.setBackgroundColor(ColorTable(QColor(255, 0, 255)));
    QImage const plain = test_support::paintedAlone(button);
    EXPECT_EQ(plain.pixelColor(1, 1).alpha(), 0) << "no background without an icon size";
    EXPECT_GT(plain.pixelColor(12, 12).alpha(), 0) << "the icon fills the button";

    button.setIconSize(QSize(12, 12));
    // Square corners let the pixel at (1, 1) carry the background; a rounded corner could leave it
    // clear.
    button.setBorderRadius(0);
    button.update();
    QImage const framed = test_support::paintedAlone(button);
    test_support::keepPicture(framed, QStringLiteral("iconed_button_background"));
    EXPECT_EQ(framed.pixelColor(1, 1), QColor(255, 0, 255));
    // A 12 pixel icon centred in 24 covers 6 to 17, so x = 4 is still background while (12, 12) is
    // on the icon.
    EXPECT_EQ(framed.pixelColor(4, 12), QColor(255, 0, 255)) << "outside the centred icon";
    EXPECT_NE(framed.pixelColor(12, 12), QColor(255, 0, 255)) << "the icon over the middle";
}

TEST_F(IconedButtonTest, BackgroundGlidesToTheNewStateOrJumpsWithoutAnimation)
{
    IconedButton button(QStringLiteral("draw_tools/remove_item"));
    button.resize(24, 24);
    // Setting a size turns the background on, and making it zero keeps the icon off the middle
    // pixel that is sampled below.
    button.setIconSize(QSize(0, 0));
    button.setBackgroundColor(stateColours());
    EXPECT_EQ(test_support::paintedAlone(button).pixelColor(12, 12), QColor(255, 0, 0));

    // The clock is set before the state changes so that the glide counts from 1000. At 1150 half
    // of its 300 ms has passed: red has fallen from 255 to about 128 and green has risen from 0 to
    // about 128. At 1300 it is plain green.
    stepAt(1000);
    button.setVisualState(VisualState::hover);
    stepAt(1150);
    QColor const halfway = test_support::paintedAlone(button).pixelColor(12, 12);
    EXPECT_NEAR(halfway.red(), 128, 10);
    EXPECT_NEAR(halfway.green(), 128, 10);
    stepAt(1300);
    EXPECT_EQ(test_support::paintedAlone(button).pixelColor(12, 12), QColor(0, 255, 0));

    button.disableAnimation();
    button.setVisualState(VisualState::pressed);
    // No clock step comes between the change and the picture, so blue shows only if the colour
    // jumped.
    EXPECT_EQ(test_support::paintedAlone(button).pixelColor(12, 12), QColor(0, 0, 255));

    // A new table applies at once to the present state.
    button.setBackgroundColor(ColorTable(QColor(9, 9, 9)));
    EXPECT_EQ(test_support::paintedAlone(button).pixelColor(12, 12), QColor(9, 9, 9));
}

// The window of the balloon that shows the text, if one was made.
QWidget* iconedBalloonWith(QString const& text)
{
    // Qt lists hidden top-level windows too, so a balloon is found before it is first shown. The
    // first match wins, so a text should be unique among the open windows.
    for (QWidget* const window : QApplication::topLevelWidgets())
        for (ui::controls::PlainText* const label : window->findChildren<ui::controls::PlainText*>())
            if (label->text() == text)
                return window;
    return nullptr;
}

// The tool tip shows only while hovered: leaving, pressing and hiding the button all take it away.
TEST_F(IconedButtonTest, TheToolTipShowsOnlyWhileHovered)
{
    QWidget host;
    host.resize(120, 80);
    auto* const button = new IconedButton(QStringLiteral("draw_tools/remove_item"), &host);
    button->move(20, 20);
    button->setToolTip(QStringLiteral("Remove"));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Looked up once while hidden; the checks below follow this same window as it shows and hides.
    QWidget* const balloon = iconedBalloonWith(QStringLiteral("Remove"));
    ASSERT_NE(balloon, nullptr);
    EXPECT_FALSE(balloon->isVisible());

    test_support::moveCursorTo(button);
    EXPECT_EQ(button->currentState().visualState(), VisualState::hover);
    EXPECT_TRUE(balloon->isVisible());
    test_support::keepWidgetPicture(*balloon, QStringLiteral("iconed_button_tooltip"));

    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    EXPECT_FALSE(balloon->isVisible()) << "pressed is not hover";
    // The pointer is still over the button at release, so the state returns to hover and the
    // balloon comes back.
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    EXPECT_TRUE(balloon->isVisible());

    test_support::moveCursorTo(&host, QPoint(100, 70));
    EXPECT_FALSE(balloon->isVisible());

    test_support::moveCursorTo(button);
    // Hiding proves something only if the balloon was up just before, hence the assertion.
    ASSERT_TRUE(balloon->isVisible());
    button->hide();
    EXPECT_FALSE(balloon->isVisible());
    test_support::moveCursorAway();
}

// The same edge keeps the tool tip and changes its text; another edge replaces it.
TEST_F(IconedButtonTest, AnotherEdgeReplacesTheToolTip)
{
    IconedButton button(QStringLiteral("draw_tools/remove_item"));
    // Margins without a tool tip have nothing to go to.
    button.setToolTipMargins(QMargins(1, 1, 1, 1));
    button.setToolTip(QStringLiteral("One"));
    QPointer<ui::controls::Tooltip> const first = button.findChild<ui::controls::Tooltip*>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->edge(), Qt::BottomEdge);

    button.setToolTip(QStringLiteral("Two"), Qt::BottomEdge);
    button.setToolTip(QStringLiteral("Three"));
    EXPECT_EQ(button.findChildren<ui::controls::Tooltip*>().size(), 1);
    EXPECT_EQ(button.findChild<ui::controls::Tooltip*>(), first.data());
    EXPECT_NE(iconedBalloonWith(QStringLiteral("Three")), nullptr);

    button.setToolTip(QStringLiteral("Four"), Qt::LeftEdge);
    // A deferred delete waits for an event loop, which this test does not run, so it is delivered
    // by hand. Without this the guarded pointer would not yet be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the old one is deleted later";
    ASSERT_EQ(button.findChildren<ui::controls::Tooltip*>().size(), 1);
    EXPECT_EQ(button.findChild<ui::controls::Tooltip*>()->edge(), Qt::LeftEdge);
    button.setToolTip(QStringLiteral("Five"));
    EXPECT_EQ(button.findChild<ui::controls::Tooltip*>()->edge(), Qt::LeftEdge) << "the edge stays";
}

} // namespace
