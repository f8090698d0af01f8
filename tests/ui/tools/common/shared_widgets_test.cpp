#include "tests/support/test_main.h"
#include "tests/ui/tools/common/shared_widgets_fixture.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/slider.h"
#include "ui/tools/common/download_state_icon.h"
#include "ui/tools/common/list_item_widget.h"
#include "ui/tools/common/section_header.h"
#include "ui/tools/common/slidered_number_field.h"

#include <QSignalSpy>
#include <QTest>

VZ_USE_TEST_MAIN(interface_application);

namespace shared_widgets {

using ui::tools::common::ListItemWidget;

class ListItemTest : public SharedWidgetsTest
{
protected:
    void SetUp() override
    {
        SharedWidgetsTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(260, 40);
        item = new ListItemWidget(false, host.get());
        item->setGeometry(0, 0, 260, 40);
        showTopLevel(host.get());
        settle();
    }

    void TearDown() override
    {
        host.reset();
        SharedWidgetsTest::TearDown();
    }

    QColor notification() const { return theme()->notificationColor(); }
    QColor accent() const { return theme()->accent().color(State(0, VisualState::normal)); }

    // Whether the marker dot (4 across, centred 24 from the right and 16 from the top) is drawn.
    bool dotShown()
    {
        QImage const image = picture(*item->header());
        return near(image.pixelColor(image.width() - 24, 16), item->header()->markerColor(), 30);
    }

    bool stripeShown()
    {
        QImage const image = picture(*item->header());
        return near(image.pixelColor(0, 20), item->header()->markerColor()) &&
               near(image.pixelColor(1, 20), item->header()->markerColor());
    }

    // The header's top edge, half-way along, where a border would be drawn.
    QColor topEdge() { return picture(*item->header()).pixelColor(130, 0); }

    void sendMouse(QEvent::Type type, QPoint position, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, position, item->header()->mapToGlobal(position), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(item->header(), &event);
    }

    std::unique_ptr<QWidget> host;
    ListItemWidget* item = nullptr;
};

// Selecting what is already selected, or giving the global flag it has, announces and repaints nothing.
TEST_F(ListItemTest, SettingTheSameStateChangesNothing)
{
    QSignalSpy states(item->header(), &ui::controls::BaseButton::stateChanged);
    item->setSelected(true);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->header()->activatedStateId(), 1);
    int const afterFirst = states.count();
    EXPECT_GE(afterFirst, 1);
    item->setSelected(true);
    item->setGlobal(false);
    settle();
    EXPECT_EQ(states.count(), afterFirst);
    EXPECT_EQ(item->header()->markerColor(), accent());
}

// A selected global entry: the stripe in the notification colour, and the dot, which goes while the mouse is over
// the entry or presses it.
TEST_F(ListItemTest, GlobalEntryShowsStripeAndDotOnlyAtRest)
{
    struct Row
    {
        char const* name;
        bool global;
        bool selected;
        VisualState visual;
        bool stripe;
        bool dot;
    };
    Row const rows[] = {
        {"ordinary at rest", false, false, VisualState::normal, false, false},
        {"ordinary selected", false, true, VisualState::normal, true, false},
        {"global at rest", true, false, VisualState::normal, false, true},
        {"global hovered", true, false, VisualState::hover, false, false},
        {"global selected", true, true, VisualState::normal, true, true},
        {"global selected and pressed", true, true, VisualState::pressed, true, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        item->setGlobal(row.global);
        item->setSelected(row.selected);
        item->header()->setVisualState(row.visual);
        settle();
        EXPECT_EQ(item->header()->markerColor(), row.global ? notification() : accent());
        EXPECT_EQ(stripeShown(), row.stripe);
        EXPECT_EQ(dotShown(), row.dot);
    }
}

// The border shows only while an unselected entry is under the mouse or pressed.
TEST_F(ListItemTest, BorderMarksOnlyAnUnselectedEntryUnderTheMouse)
{
    struct Row
    {
        char const* name;
        bool selected;
        VisualState visual;
        bool border;
    };
    Row const rows[] = {
        {"at rest", false, VisualState::normal, false},
        {"hovered", false, VisualState::hover, true},
        {"pressed", false, VisualState::pressed, true},
        {"selected and hovered", true, VisualState::hover, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        item->setSelected(row.selected);
        item->header()->setVisualState(row.visual);
        settle();
        EXPECT_EQ(near(topEdge(), accent(), 40), row.border) << topEdge().name().toStdString();
    }
}

// A header that may not be dragged keeps the press: no drag however far the pointer goes. One that may still
// clicks as a button, and a long enough move then starts the drag of its entry.
TEST_F(ListItemTest, OnlyADraggableHeaderStartsADrag)
{
    for (bool const draggable : {false, true}) {
        SCOPED_TRACE(draggable ? "draggable" : "not draggable");
        if (draggable)
            item->enableDragWish();
        else
            item->disableDragWish();
        QSignalSpy drags(item, &ListItemWidget::wantToBeDragged);
        QSignalSpy clicks(item, &ListItemWidget::clicked);
        test_support::moveCursorTo(item->header(), QPoint(20, 20));
        sendMouse(QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
        sendMouse(QEvent::MouseMove, QPoint(60, 22), Qt::LeftButton);
        sendMouse(QEvent::MouseButtonRelease, QPoint(20, 20), Qt::NoButton);
        settle();
        EXPECT_EQ(drags.count(), draggable ? 1 : 0);
        item->resetDrag();
        // A press and release in place is a click either way.
        sendMouse(QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
        sendMouse(QEvent::MouseButtonRelease, QPoint(20, 20), Qt::NoButton);
        settle();
        EXPECT_GE(clicks.count(), 1);
    }
}

class SectionHeaderTest : public SharedWidgetsTest
{
};

// A new value is announced as a click is; the present one is not.
TEST_F(SectionHeaderTest, ExpandingAnnouncesOnlyChanges)
{
    ui::tools::common::SectionHeader header;
    header.setText(QStringLiteral("Monitoring"));
    header.resize(240, 40);
    showTopLevel(&header);
    QSignalSpy changes(&header, &ui::tools::common::SectionHeader::expandedChanged);
    header.setExpanded(false);
    EXPECT_EQ(changes.count(), 0);
    header.setExpanded(true);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(header.isExpanded());
    header.setExpanded(true);
    EXPECT_EQ(changes.count(), 1);
    auto* const button = test_support::descendantOfType<ui::controls::FrameButton>(&header);
    ASSERT_NE(button, nullptr);
    test_support::pointerClick(button);
    settle();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(header.isExpanded());
}

class SlideredNumberFieldTest : public SharedWidgetsTest
{
protected:
    void SetUp() override
    {
        SharedWidgetsTest::SetUp();
        field = std::make_unique<ui::tools::SlideredNumberField>();
        field->setTitle(QStringLiteral("Radius"));
        field->setRange(0, 100);
        field->resize(260, 50);
        showTopLevel(field.get());
        slider = test_support::descendantOfType<ui::controls::Slider>(field.get());
        number = test_support::descendantOfType<ui::controls::NumberEdit>(field.get());
        ASSERT_NE(slider, nullptr);
        ASSERT_NE(number, nullptr);
    }

    void TearDown() override
    {
        field.reset();
        SharedWidgetsTest::TearDown();
    }

    void type(QString const& digits)
    {
        QApplication::setActiveWindow(field.get());
        number->lineEdit()->setFocus();
        QApplication::processEvents();
        number->lineEdit()->selectAll();
        QTest::keyClicks(number->lineEdit(), digits);
        settle();
    }

    std::unique_ptr<ui::tools::SlideredNumberField> field;
    ui::controls::Slider* slider = nullptr;
    ui::controls::NumberEdit* number = nullptr;
};

TEST_F(SlideredNumberFieldTest, SetValueMovesBothWithoutAnnouncing)
{
    QSignalSpy changes(field.get(), &ui::tools::SlideredNumberField::valueChanged);
    field->setValue(40);
    settle();
    EXPECT_EQ(field->value(), 40);
    EXPECT_EQ(slider->value(), 40);
    EXPECT_EQ(number->value(), 40);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(SlideredNumberFieldTest, UsersChangesThroughEitherAreAnnouncedOnce)
{
    QSignalSpy changes(field.get(), &ui::tools::SlideredNumberField::valueChanged);
    slider->setValue(25);
    settle();
    EXPECT_EQ(field->value(), 25);
    EXPECT_EQ(number->value(), 25);
    EXPECT_EQ(changes.count(), 1);
    type(QStringLiteral("60"));
    EXPECT_EQ(field->value(), 60);
    EXPECT_EQ(slider->value(), 60);
    EXPECT_GE(changes.count(), 2);
}

// Typing while the slider is held: the value follows the number, the slider stays under the user's hand.
TEST_F(SlideredNumberFieldTest, TypingWhileTheSliderIsHeldLeavesTheSlider)
{
    field->setValue(30);
    settle();
    slider->setSliderDown(true);
    QSignalSpy changes(field.get(), &ui::tools::SlideredNumberField::valueChanged);
    type(QStringLiteral("70"));
    EXPECT_TRUE(field->isSliderDown());
    EXPECT_EQ(field->value(), 70);
    EXPECT_EQ(slider->value(), 30);
    EXPECT_GE(changes.count(), 1);
    slider->setSliderDown(false);
}

class DownloadIconTest : public SharedWidgetsTest
{
protected:
    void SetUp() override
    {
        SharedWidgetsTest::SetUp();
        icon = std::make_unique<ui::tools::common::DownloadStateIcon>();
        icon->resize(40, 40);
        showTopLevel(icon.get());
    }

    void TearDown() override
    {
        icon.reset();
        SharedWidgetsTest::TearDown();
    }

    QColor ringColour() const { return theme()->header().color(State(0, VisualState::pressed)); }
    QColor arcColour() const { return theme()->accent().color(State(0, VisualState::hover)); }

    // Whether a pixel of that colour lies on the ring (28 across, centred at 20, 20) at an hour of the clock face,
    // within a pixel of the circle: the ring's edges are smoothed.
    static bool onRingAt(QImage const& image, double hour, QColor const& colour)
    {
        double const angle = (90.0 - hour * 30.0) * M_PI / 180.0;
        int const x = int(std::lround(20 + 14 * std::cos(angle)));
        int const y = int(std::lround(20 - 14 * std::sin(angle)));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (near(image.pixelColor(x + dx, y + dy), colour, 24))
                    return true;
        return false;
    }

    std::unique_ptr<ui::tools::common::DownloadStateIcon> icon;
};

TEST_F(DownloadIconTest, IdleDrawsNothingUntilHovered)
{
    icon->setAttribute(Qt::WA_TranslucentBackground);
    settle();
    QImage const resting = picture(*icon);
    EXPECT_FALSE(onRingAt(resting, 1.5, ringColour()));
    EXPECT_FALSE(near(resting.pixelColor(20, 20), ringColour(), 20));
    test_support::moveCursorTo(icon.get());
    settle();
    QImage const hovered = picture(*icon);
    EXPECT_TRUE(onRingAt(hovered, 1.5, ringColour()));
    EXPECT_TRUE(near(hovered.pixelColor(20, 10), ringColour(), 20)) << "the disc";
}

// The arc runs clockwise from twelve o'clock: none at 0, to three o'clock at a quarter.
TEST_F(DownloadIconTest, ProgressArcRunsClockwiseFromTwelve)
{
    struct Row
    {
        double progress;
        double hour;
        bool arc;
    };
    Row const rows[] = {{0.0, 1.5, false}, {0.25, 1.5, true},   {0.25, 4.5, false}, {0.25, 10.5, false},
                        {0.75, 7.5, true}, {0.75, 10.5, false}, {1.0, 10.5, true}};
    icon->setDownloading(true);
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << "progress " << row.progress << " at " << row.hour << " o'clock");
        icon->setProgress(row.progress);
        settle();
        QImage const image = picture(*icon);
        EXPECT_EQ(onRingAt(image, row.hour, arcColour()), row.arc);
        if (!row.arc)
            EXPECT_TRUE(onRingAt(image, row.hour, ringColour()));
    }
}

// A download that cannot be cancelled shows the ring and arc without the inner disc.
TEST_F(DownloadIconTest, NonCancelableDownloadHasNoDisc)
{
    icon->setDownloading(true);
    icon->setProgress(0.5);
    for (bool const cancelable : {true, false}) {
        SCOPED_TRACE(cancelable ? "cancelable" : "not cancelable");
        icon->setCancelable(cancelable);
        settle();
        // Inside the small disc (16 across) but off the cross's strokes.
        QColor const inside = picture(*icon).pixelColor(20, 14);
        EXPECT_EQ(near(inside, ringColour(), 20), cancelable) << inside.name().toStdString();
    }
}

} // namespace shared_widgets
