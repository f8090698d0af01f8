#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/controls/frame.h"

#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;
using ui::controls::Frame;

QColor const frameWhite("#FFFFFF");
QColor const frameHoverBlue("#DDF3FB");
QColor const framePressedBlue("#C8EDFA");
QColor const frameDisabledGrey("#F4F4F4");

class FrameTest : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        test_support::moveCursorAway();
        ThemedWidgets::TearDown();
    }

    // A frame on screen, 60 by 30.
    static void showFrame(Frame& frame)
    {
        frame.resize(60, 30);
        showTopLevel(&frame);
    }

    static void framePress(Frame& frame, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent press(QEvent::MouseButtonPress, frame.rect().center(), frame.mapToGlobal(frame.rect().center()),
                          button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&frame, &press);
    }

    static void frameRelease(Frame& frame, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent release(QEvent::MouseButtonRelease, frame.rect().center(), frame.mapToGlobal(frame.rect().center()),
                            button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&frame, &release);
    }
};

TEST_F(FrameTest, StartsWithItsDefaultLook)
{
    Frame frame;
    EXPECT_EQ(frame.currentBackgroundColor(), frameWhite);
    EXPECT_EQ(frame.currentBorderColor(), QColor("#CFD2D2"));
    EXPECT_EQ(frame.borderColors().disabled(0), QColor("#EAEBEB"));
    EXPECT_EQ(frame.backgroundColors().pressed(0), framePressedBlue);
    EXPECT_TRUE(frame.isBorderEnabled());
    EXPECT_DOUBLE_EQ(frame.borderWidth(), 1.0);
    EXPECT_DOUBLE_EQ(frame.borderRadius(), 3.0);
}

// Each setter tells of a change only; the same value again is silent.
TEST_F(FrameTest, SettersSignalOnlyChanges)
{
    Frame frame;
    QSignalSpy width(&frame, &Frame::borderWidthChanged);
    QSignalSpy radius(&frame, &Frame::borderRadiusChanged);
    QSignalSpy enabled(&frame, &Frame::borderEnabled);

    frame.setBorderWidth(1.0);
    frame.setBorderRadius(3.0);
    frame.setBorderEnabled(true);
    EXPECT_EQ(width.count() + radius.count() + enabled.count(), 0);

    frame.setBorderWidth(1.7);
    frame.setBorderRadius(0.0);
    frame.setBorderEnabled(false);
    frame.setBorderEnabled(false);
    EXPECT_EQ(width.count(), 1);
    EXPECT_EQ(radius.count(), 1);
    ASSERT_EQ(enabled.count(), 1);
    EXPECT_FALSE(enabled.at(0).at(0).toBool());
    EXPECT_DOUBLE_EQ(frame.borderWidth(), 1.7);
}

// A fractional width is drawn in whole pixels: 1.7 gives a one-pixel line, 2.5 a two-pixel one (half of it
// antialiased over the half-pixel inset). Without border
// the background reaches the edge.
TEST_F(FrameTest, PaintsTheBorderInWholePixels)
{
    Frame frame;
    frame.resize(40, 20);
    frame.setBorderRadius(0);
    frame.setBorderColors(ColorTable(QColor(255, 0, 0)));
    frame.setBackgroundColors(ColorTable(QColor(0, 0, 255)));

    struct Case
    {
        double width;
        int pixels;
    };
    for (Case const c : {Case{1.7, 1}, Case{1.0, 1}, Case{2.5, 2}}) {
        SCOPED_TRACE(c.width);
        frame.setBorderWidth(c.width);
        QImage const picture = test_support::paintedAlone(frame);
        int redColumns = 0;
        for (int x = 0; x < 10; ++x)
            if (picture.pixelColor(x, 10).red() > 0)
                ++redColumns;
        EXPECT_EQ(redColumns, c.pixels);
        EXPECT_EQ(picture.pixelColor(20, 10), QColor(0, 0, 255));
    }
    test_support::keepWidgetPicture(frame, QStringLiteral("frame_border"));

    frame.setBorderEnabled(false);
    QImage const bare = test_support::paintedAlone(frame);
    test_support::keepPicture(bare, QStringLiteral("frame_without_border"));
    EXPECT_EQ(bare.pixelColor(0, 10), QColor(0, 0, 255));
}

// Hover, press and release glide over 180 ms; a press with another button does nothing.
TEST_F(FrameTest, FollowsThePointerOverTheTransitionTime)
{
    Frame frame;
    showFrame(frame);
    test_support::keepWidgetPicture(frame, QStringLiteral("frame_normal"));

    stepAt(1000);
    test_support::moveCursorTo(&frame);
    ASSERT_TRUE(frame.underMouse());
    stepAt(1090);
    QColor const halfway = frame.currentBackgroundColor();
    EXPECT_NEAR(halfway.red(), (0xFF + 0xDD) / 2, 4);
    EXPECT_NEAR(halfway.green(), (0xFF + 0xF3) / 2, 4);
    stepAt(1180);
    EXPECT_EQ(frame.currentBackgroundColor(), frameHoverBlue);
    EXPECT_EQ(frame.currentBorderColor(), QColor("#9DD6EB"));
    test_support::keepWidgetPicture(frame, QStringLiteral("frame_hover"));

    framePress(frame, Qt::RightButton, Qt::RightButton);
    stepAt(1400);
    EXPECT_EQ(frame.currentBackgroundColor(), frameHoverBlue) << "only the left button presses";

    framePress(frame, Qt::LeftButton, Qt::LeftButton);
    stepAt(1580);
    EXPECT_EQ(frame.currentBackgroundColor(), framePressedBlue);
    test_support::keepWidgetPicture(frame, QStringLiteral("frame_pressed"));

    // Releasing the right button while the left is still held keeps it pressed.
    frameRelease(frame, Qt::RightButton, Qt::LeftButton);
    stepAt(1800);
    EXPECT_EQ(frame.currentBackgroundColor(), framePressedBlue);

    frameRelease(frame, Qt::LeftButton, Qt::NoButton);
    stepAt(2000);
    EXPECT_EQ(frame.currentBackgroundColor(), frameHoverBlue);

    test_support::moveCursorAway();
    stepAt(2200);
    EXPECT_EQ(frame.currentBackgroundColor(), frameWhite);
}

TEST_F(FrameTest, DisabledWinsOverHoverAndPress)
{
    Frame frame;
    showFrame(frame);
    test_support::moveCursorTo(&frame);
    framePress(frame, Qt::LeftButton, Qt::LeftButton);
    stepAt(1500);
    ASSERT_EQ(frame.currentBackgroundColor(), framePressedBlue);

    frame.setEnabled(false);
    frame.activateState(0);
    stepAt(2000);
    EXPECT_EQ(frame.currentBackgroundColor(), frameDisabledGrey);
    EXPECT_EQ(frame.currentBorderColor(), QColor("#EAEBEB"));
    test_support::keepWidgetPicture(frame, QStringLiteral("frame_disabled"));

    test_support::moveCursorAway();
    test_support::moveCursorTo(&frame);
    stepAt(2500);
    EXPECT_EQ(frame.currentBackgroundColor(), frameDisabledGrey);
}

// Turning the frame off or on shows at once in its colours, with no pointer event needed; a press that the
// disabled frame never saw released does not come back as a stuck press.
TEST_F(FrameTest, EnablingAndDisablingChangeTheLookAtOnce)
{
    Frame frame;
    showFrame(frame);
    stepAt(1000);
    frame.setEnabled(false);
    stepAt(1180);
    EXPECT_EQ(frame.currentBackgroundColor(), frameDisabledGrey);
    EXPECT_EQ(frame.currentBorderColor(), QColor("#EAEBEB"));
    frame.setEnabled(true);
    stepAt(1360);
    EXPECT_EQ(frame.currentBackgroundColor(), frameWhite);

    test_support::moveCursorTo(&frame);
    framePress(frame, Qt::LeftButton, Qt::LeftButton);
    stepAt(1600);
    ASSERT_EQ(frame.currentBackgroundColor(), framePressedBlue);
    frame.setEnabled(false);
    frameRelease(frame, Qt::LeftButton, Qt::NoButton); // a disabled widget is not given the release
    frame.setEnabled(true);
    stepAt(1800);
    EXPECT_EQ(frame.currentBackgroundColor(), frameHoverBlue);
}

// With the border off a state change leaves the border's colour where it was, and turning it on again shows that
// old colour until the next state update.
TEST_F(FrameTest, BorderOffKeepsItsOldColour)
{
    Frame frame;
    showFrame(frame);
    frame.setBorderEnabled(false);
    test_support::moveCursorTo(&frame);
    stepAt(1500);
    EXPECT_EQ(frame.currentBackgroundColor(), frameHoverBlue);
    EXPECT_EQ(frame.currentBorderColor(), QColor("#CFD2D2"));

    frame.setBorderEnabled(true);
    EXPECT_EQ(frame.currentBorderColor(), QColor("#CFD2D2"));
    frame.activateState(0);
    stepAt(2000);
    EXPECT_EQ(frame.currentBorderColor(), QColor("#9DD6EB"));
}

// An id the tables do not know falls back to the id-0 normal colour, also under the pointer; a table that knows
// the id shows its colours.
TEST_F(FrameTest, ActivatedIdUsesTheTablesFallback)
{
    Frame frame;
    showFrame(frame);
    test_support::moveCursorTo(&frame);
    stepAt(1500);
    ASSERT_EQ(frame.currentBackgroundColor(), frameHoverBlue);

    frame.activateState(1);
    stepAt(2000);
    EXPECT_EQ(frame.currentBackgroundColor(), frameWhite);
    EXPECT_EQ(frame.currentBorderColor(), QColor("#CFD2D2"));

    ColorTable withSelected = frame.backgroundColors();
    withSelected.setStateColors(1, QColor(1, 1, 1), QColor(2, 2, 2), QColor(3, 3, 3), QColor(4, 4, 4));
    frame.setBackgroundColors(withSelected);
    EXPECT_EQ(frame.currentBackgroundColor(), QColor(2, 2, 2)) << "a new table applies at once";
}

// setState jumps, transToState glides over the time it is given, and each colour change is announced.
TEST_F(FrameTest, ExplicitStatesJumpOrGlide)
{
    Frame frame;
    QSignalSpy background(&frame, &Frame::backgroundColorChanged);
    QSignalSpy border(&frame, &Frame::borderColorChanged);
    frame.setState(State(0, VisualState::pressed));
    EXPECT_EQ(frame.currentBackgroundColor(), framePressedBlue);
    EXPECT_EQ(background.count(), 1);
    EXPECT_EQ(border.count(), 1);

    stepAt(1000);
    frame.transToState(State(0, VisualState::disabled), 400);
    stepAt(1200);
    EXPECT_NE(frame.currentBackgroundColor(), framePressedBlue);
    EXPECT_NE(frame.currentBackgroundColor(), frameDisabledGrey);
    stepAt(1400);
    EXPECT_EQ(frame.currentBackgroundColor(), frameDisabledGrey);
    EXPECT_GE(background.count(), 3);
}

} // namespace
