/*
 * Drives a flat icon button, an icon view and a view with a tooltip through synthetic mouse, enter
 * and leave events, and reads the result from their state and from pixels of rendered pictures.
 * Transitions follow a clock that the tests step by hand: a test changes a state, calls
 * finishTransitions() and only then reads the final colour. The fixture makes a ui::Application
 * for each test, whose current theme serves a tooltip view without its own, and owns the window
 * that holds the view. Exact colours come from primaryTheme(), which gives each visual state of an
 * icon a distinct colour.
 */
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_raster_options.h"
#include "ui/common/theme/color_map.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/tooltip/message_widget.h"
#include "ui/fonts.h"
#include "ui/helpers/mac/cocoa_flat_button.h"
#include "ui/helpers/mac/cocoa_svg_view.h"
#include "ui/helpers/mac/cocoa_tooltiped_view.h"

#include "tests/support/paint_counter.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The QApplication has to exist before the fixture makes its first widget and has to outlive the
// last one; the fixture's ui::Application is a separate object made anew for each test.
VZ_TEST_MAIN(header_views_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;
using ui::helpers::mac::CocoaFlatButton;
using ui::helpers::mac::CocoaSVGView;
using ui::helpers::mac::CocoaTooltipedView;

// iconCentre() relies on this icon having a stroke in the middle, so tests that read the icon's
// colour load this one.
QString const playIcon = QStringLiteral("common_play");

// A theme that tells the icon's visual states apart by colour (red normal, blue hover, green pressed) and has
// header and accented text colours of its own.
std::shared_ptr<ui::common::theme::Theme> primaryTheme()
{
    // Plain, widely separated colours let a finished transition be compared exactly, and a wrong
    // state shows up as a wrong colour.
    QMap<QString, QColor> colors;
    colors.insert(QStringLiteral("icons::normal"), QColor(255, 0, 0));
    colors.insert(QStringLiteral("icons::hover"), QColor(0, 0, 255));
    colors.insert(QStringLiteral("icons::pressed"), QColor(0, 255, 0));
    colors.insert(QStringLiteral("icons::disable"), QColor(128, 128, 128));
    // The balloon takes its body colour from the header entry and its text colour from the accent
    // entry.
    colors.insert(QStringLiteral("header::normal"), QColor(0x20, 0x40, 0x60));
    colors.insert(QStringLiteral("text-accent::normal"), QColor(0xFF, 0xCC, 0x00));
    ui::common::theme::FontTable fonts;
    // Differs in weight and size from the 11 pixel medium font that a message widget starts with,
    // so a test can tell that the theme's font was applied.
    fonts.insert(ui::common::theme::FontDefinition::text, ui::fonts::boldPx(15));
    return std::make_shared<ui::common::theme::Theme>(QStringLiteral("primary"), QString(),
                                                      std::make_shared<ui::common::theme::ColorMap>(colors), fonts);
}

// A widget's font is the one it was given resolved against its parent's and the application's, so fonts are
// compared by what the given one sets.
void expectSameFace(QFont const& actual, QFont const& expected)
{
    EXPECT_EQ(actual.family(), expected.family());
    EXPECT_EQ(actual.styleName(), expected.styleName());
    // A font sized in pixels reports -1 as its point size and the other way round, so comparing
    // both sizes also checks the unit.
    EXPECT_EQ(actual.pixelSize(), expected.pixelSize());
    EXPECT_EQ(actual.pointSizeF(), expected.pointSizeF());
    EXPECT_EQ(actual.weight(), expected.weight());
    EXPECT_EQ(actual.style(), expected.style());
}

using test_support::PaintCounter;

// The pointer coming in and going out, as the window system reports it to the widget.
void enter(QWidget* widget)
{
    // sendEvent() delivers synchronously and does not take ownership, so the event can live on the
    // stack and the widget has reacted by the time this returns.
    QEvent event(QEvent::Enter);
    QApplication::sendEvent(widget, &event);
}

// The mouse functions of QTest send no such event for these tests, so a view given enter() counts
// as hovered until leave() is called.
void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// Shared ground for the tests: the stepped clock from the base class, a fresh ui::Application, and
// on request a shown window around one view.
class HeaderViews : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the ui::Application lives entirely
        // within the time the animations are stepped.
        SteppedAnimations::SetUp();
        application = std::make_unique<ui::Application>();
    }
    void TearDown() override
    {
        // host is not dropped here. Unless a test resets it, it goes with the fixture object after
        // TearDown(), so a view in it outlives the ui::Application and must not need it while
        // being destroyed.
        application.reset();
        SteppedAnimations::TearDown();
    }

    // A window with the view in a row, shown, so that mouse events and pictures are real.
    template <typename View> View* inWindow(QSize size)
    {
        // A second call in the same test replaces the window and deletes the earlier view with it,
        // so pointers from the first call are dead.
        host = std::make_unique<QWidget>();
        // A fixed light colour keeps the pictures independent of the desktop's palette and apart
        // from the button backgrounds the tests look for.
        host->setPalette(QPalette(QColor(0xED, 0xF6, 0xFA)));
        host->setAutoFillBackground(true);
        auto* const layout = new QHBoxLayout(host.get());
        // The margin leaves room to release the mouse beside the view but inside the window: x =
        // 40 on a button 32 wide is x = 60 in a window at least 72 wide.
        layout->setContentsMargins(20, 20, 20, 20);
        // Made without a parent; addWidget() hands it to host, which deletes it. The returned
        // pointer is therefore borrowed and valid only while host lives.
        auto* const view = new View();
        view->setFixedSize(size);
        layout->addWidget(view);
        host->show();
        // An EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        return view;
    }

    // Goes well past the end of a transition: the background test finds the hover colour still on
    // its way after a step of 150.
    void finishTransitions() { stepAt(m_now + 1000); }

    std::unique_ptr<ui::Application> application;
    // Null until inWindow() is called.
    std::unique_ptr<QWidget> host;
};

// The colour of the icon's stroke where the "play" strokes cross, in the middle of the button.
QColor iconCentre(QWidget& widget)
{
    // A picture 32 pixels square is read at (16, 16), one of 24 at (12, 12).
    QImage const image = test_support::widgetPicture(widget);
    return QColor(image.pixel(image.width() / 2, image.height() / 2));
}

// Follows one button from no icon, through its first icon, to a replaced path. The theme is set
// while there is no icon yet, so the button has to keep it and pass it on when the icon is made.
TEST_F(HeaderViews, TheButtonMakesItsIconOnceFromTheFirstPathAndTheKeptTheme)
{
    CocoaFlatButton button;
    int stateChanges = 0;
    button.setStateChanged([&] { ++stateChanges; });
    // The size comes from the icon, so without one there is nothing to recommend.
    EXPECT_EQ(button.recommendedSize(), QSize(0, 0));
    EXPECT_EQ(button.sizeHint(), QSize(0, 0));
    EXPECT_TRUE(button.iconPath().isEmpty());

    button.setTheme(primaryTheme());
    button.setIconPath(playIcon);
    // The new icon takes the button's state at once, which counts as a state change.
    EXPECT_EQ(stateChanges, 1);
    EXPECT_EQ(button.iconPath(), playIcon);
    // At 72 DPI the icon's 24 points are 24 pixels.
    EXPECT_EQ(button.recommendedSize(), QSize(24, 24));
    EXPECT_EQ(button.fittingSize(), QSize(24, 24));
    EXPECT_EQ(button.sizeHint(), QSize(24, 24));

    // The path already in use must not count as a new icon, which would report another state
    // change.
    button.setIconPath(playIcon);
    EXPECT_EQ(stateChanges, 1);
    // A later path loads into the same icon without a state change.
    button.setIconPath(QStringLiteral("common_pause"));
    EXPECT_EQ(stateChanges, 1);
    EXPECT_EQ(button.iconPath(), QStringLiteral("common_pause"));

    // The kept theme draws the icon: red in its normal look.
    button.resize(24, 24);
    // Back to the icon that iconCentre() can sample; the theme was set before any icon existed and
    // is not set again.
    button.setIconPath(playIcon);
    finishTransitions();
    EXPECT_EQ(iconCentre(button), QColor(255, 0, 0));
}

// Walks the button through enter, press, release and leave. The state changes at once with each
// event, while the drawn colour arrives only after the transition has been stepped to its end.
TEST_F(HeaderViews, HoverPressAndReleaseInsideClickOnceAndMoveTheIconThroughItsStates)
{
    CocoaFlatButton* const button = inWindow<CocoaFlatButton>(QSize(32, 32));
    button->setTheme(primaryTheme());
    button->setIconPath(playIcon);
    int clicks = 0;
    std::vector<State> states;
    button->setClickHandler([&] { ++clicks; });
    // Set after setIconPath(), whose own state change would otherwise head the list. Reading
    // currentState() inside the callback also shows that the new state is in place when the
    // callback runs.
    button->setStateChanged([&] { states.push_back(button->currentState()); });
    finishTransitions();
    test_support::keepWidgetPicture(*button, QStringLiteral("flat_button_normal"));

    enter(button);
    EXPECT_TRUE(button->hovered());
    EXPECT_EQ(button->calculateVisualState(), VisualState::hover);
    finishTransitions();
    EXPECT_EQ(iconCentre(*button), QColor(0, 0, 255));
    test_support::keepWidgetPicture(*button, QStringLiteral("flat_button_hover"));

    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
    EXPECT_TRUE(button->pressed());
    // The first number is the activated state id, still 0; the mouse changes only the visual part.
    EXPECT_EQ(button->currentState(), State(0, VisualState::pressed));
    // A press alone is no click; the handler runs on the release.
    EXPECT_EQ(clicks, 0);
    finishTransitions();
    EXPECT_EQ(iconCentre(*button), QColor(0, 255, 0));
    test_support::keepWidgetPicture(*button, QStringLiteral("flat_button_pressed"));

    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressed());
    // The pointer is still over the button after the release, so it returns to hover and not to
    // normal.
    EXPECT_EQ(button->currentState(), State(0, VisualState::hover));

    leave(button);
    EXPECT_EQ(button->currentState(), State(0, VisualState::normal));
    std::vector<State> const expected = {State(0, VisualState::hover), State(0, VisualState::pressed),
                                         State(0, VisualState::hover), State(0, VisualState::normal)};
    // Comparing the whole list also catches a repeated or additional notification, such as one for
    // the click itself.
    EXPECT_EQ(states, expected);
}

// A press that ends outside the button is no click, but the button still leaves its pressed look; another button
// than the left one neither presses nor clicks.
TEST_F(HeaderViews, ReleasingOutsideOrWithAnotherButtonIsNoClick)
{
    CocoaFlatButton* const button = inWindow<CocoaFlatButton>(QSize(32, 32));
    button->setIconPath(playIcon);
    int clicks = 0;
    button->setClickHandler([&] { ++clicks; });

    enter(button);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
    // x = 40 lies outside the button, which is 32 wide.
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(40, 16));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->pressed());
    // The release position does not end the hover; that takes the leave event sent next.
    EXPECT_EQ(button->calculateVisualState(), VisualState::hover);
    leave(button);
    EXPECT_EQ(button->calculateVisualState(), VisualState::normal);

    QTest::mousePress(button, Qt::RightButton, Qt::NoModifier, QPoint(16, 16));
    EXPECT_FALSE(button->pressed());
    QTest::mouseRelease(button, Qt::RightButton, Qt::NoModifier, QPoint(16, 16));
    EXPECT_EQ(clicks, 0);

    // Without a handler a click is harmless.
    button->setClickHandler({});
    // With no handler set, the press and release must still run through and clear the pressed
    // look.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
    EXPECT_FALSE(button->pressed());
}

// State notifications and repaints both depend on an icon being there. The button must still
// record what the mouse and the state id do, or an icon made later would start in the wrong state.
TEST_F(HeaderViews, AButtonWithoutIconTellsNobodyAndRepaintsNothingOnHover)
{
    CocoaFlatButton* const button = inWindow<CocoaFlatButton>(QSize(32, 32));
    int stateChanges = 0;
    button->setStateChanged([&] { ++stateChanges; });
    // Lets the paints caused by showing the window happen first, so that they are not counted.
    QApplication::processEvents();
    PaintCounter counter(button);
    enter(button);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
    leave(button);
    button->setActivatedStateID(1);
    // Repaints asked for with update() arrive later through the event loop; without this wait a
    // count of zero would prove nothing.
    QTest::qWait(50);
    EXPECT_EQ(stateChanges, 0);
    EXPECT_EQ(counter.paints, 0);
    // The mouse state is still followed, for the icon a later path makes.
    EXPECT_EQ(button->activatedStateID(), 1);
    EXPECT_EQ(button->currentState(), State(1, VisualState::normal));
}

// Switches the background on and off, changes its colours and follows it through hover and a
// second state id. Pictures are read at (1, 1): the icon is 24 pixels in a button of 32 and starts
// at 4, so that corner shows the background alone.
TEST_F(HeaderViews, TheBackgroundIsMadeOnceAndMovesWithTheState)
{
    CocoaFlatButton* const button = inWindow<CocoaFlatButton>(QSize(32, 32));
    button->setTheme(primaryTheme());
    button->setIconPath(playIcon);
    // The first colour is drawn in the normal state and the second on hover. This set belongs to
    // id 0; the next line adds the one for id 1.
    ColorTable colors(QColor(0x11, 0x11, 0x11), QColor(0x88, 0x88, 0x88), QColor(0x44, 0x44, 0x44), Qt::black);
    colors.setStateColors(1, QColor(0xAA, 0x00, 0x00), QColor(0xFF, 0x00, 0x00), QColor(0x66, 0x00, 0x00), Qt::black);
    // Colours alone draw nothing; the background appears only once it is enabled.
    button->setBackgroundColors(colors);

    // Disabling what is not there changes nothing.
    QApplication::processEvents();
    {
        // The block ends the counting before the pictures are taken, since rendering one can paint
        // the button too.
        PaintCounter counter(button);
        button->setBackgroundEnabled(false);
        QTest::qWait(50);
        EXPECT_FALSE(button->backgroundEnabled());
        EXPECT_EQ(counter.paints, 0);
    }
    EXPECT_NE(QColor(test_support::widgetPicture(*button).pixel(1, 1)), QColor(0x11, 0x11, 0x11));

    button->setBackgroundEnabled(true);
    EXPECT_TRUE(button->backgroundEnabled());
    EXPECT_EQ(QColor(test_support::widgetPicture(*button).pixel(1, 1)), QColor(0x11, 0x11, 0x11));

    // Half way to the hover colour, enabling again must not make a new colour that starts over.
    enter(button);
    // Stops inside the transition, where red lies between 0x11 (17) and 0x88 (136).
    stepAt(m_now + 150);
    QColor const halfway = QColor(test_support::widgetPicture(*button).pixel(1, 1));
    EXPECT_GT(halfway.red(), 0x11);
    EXPECT_LT(halfway.red(), 0x88);
    button->setBackgroundEnabled(true);
    // The clock has not moved since the last picture, so any other value means that the transition
    // was restarted or skipped.
    EXPECT_EQ(QColor(test_support::widgetPicture(*button).pixel(1, 1)), halfway);
    finishTransitions();
    EXPECT_EQ(QColor(test_support::widgetPicture(*button).pixel(1, 1)), QColor(0x88, 0x88, 0x88));
    test_support::keepWidgetPicture(*button, QStringLiteral("flat_button_background_hover"));

    // The state id picks the other colour set; the icon falls back to its look of id 1.
    button->setActivatedStateID(1);
    finishTransitions();
    // The pointer never left, so the hover colour of id 1 applies. The colour is checked both as
    // the button reports it and as it is drawn.
    EXPECT_EQ(button->currentBackgroundColor(), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(QColor(test_support::widgetPicture(*button).pixel(1, 1)), QColor(0xFF, 0x00, 0x00));
    test_support::keepWidgetPicture(*button, QStringLiteral("flat_button_background_state_1_hover"));

    // New colours while enabled are taken at once, without a transition.
    ColorTable other(QColor(0x00, 0x00, 0x99));
    // The button is still hovered with id 1, and a table made from one colour answers with that
    // colour there as well. No finishTransitions() follows, so a transition would leave the old
    // red in the picture.
    button->setBackgroundColors(other);
    EXPECT_EQ(QColor(test_support::widgetPicture(*button).pixel(1, 1)), QColor(0x00, 0x00, 0x99));

    button->setBackgroundEnabled(false);
    EXPECT_FALSE(button->backgroundEnabled());
    EXPECT_NE(QColor(test_support::widgetPicture(*button).pixel(1, 1)), QColor(0x00, 0x00, 0x99));
}

// The callback reports changes, not calls.
TEST_F(HeaderViews, TheSameStateIdIsNoChange)
{
    CocoaFlatButton button;
    button.setIconPath(playIcon);
    int stateChanges = 0;
    button.setStateChanged([&] { ++stateChanges; });
    // 0 is the id a new button starts with.
    button.setActivatedStateID(0);
    EXPECT_EQ(stateChanges, 0);
    button.setActivatedStateID(1);
    button.setActivatedStateID(1);
    EXPECT_EQ(stateChanges, 1);
    EXPECT_EQ(button.activatedStateID(), 1);
}

// The icon keeps its recommended size, centred; a centre on half a pixel takes the whole pixel on both sides.
TEST_F(HeaderViews, TheIconFrameIsCentredOnWholePixels)
{
    struct Case
    {
        QSize bounds;
        QRect frame;
    };
    // For a width of 41 the icon runs from 8.5 to 32.5; the left edge goes down to 8 and the right
    // one up to 33, which makes it 25 wide. In a width of 20 it is not shrunk but starts at (20 -
    // 24) / 2 = -2 and hangs over on both sides.
    Case const cases[] = {
        {QSize(40, 40), QRect(8, 8, 24, 24)},
        {QSize(41, 40), QRect(8, 8, 25, 24)},
        {QSize(24, 24), QRect(0, 0, 24, 24)},
        {QSize(20, 30), QRect(-2, 3, 24, 24)},
    };
    CocoaFlatButton button;
    CocoaSVGView view;
    button.setIconPath(playIcon);
    view.setIconPath(playIcon);
    // Button and icon view must place their icons alike, so both go through the same cases.
    // Neither is in a layout, so resize() is enough.
    for (Case const& c : cases) {
        button.resize(c.bounds);
        view.resize(c.bounds);
        EXPECT_EQ(button.iconViewFrame(), c.frame) << c.bounds.width() << "x" << c.bounds.height();
        EXPECT_EQ(view.iconViewFrame(), c.frame) << c.bounds.width() << "x" << c.bounds.height();
    }
}

TEST_F(HeaderViews, RasterOptionsAreKeptAndRedrawTheButton)
{
    CocoaFlatButton* const button = inWindow<CocoaFlatButton>(QSize(32, 32));
    button->setIconPath(playIcon);
    // Clears the paints left from showing the window and setting the icon, so the count below
    // belongs to the new options.
    QApplication::processEvents();
    PaintCounter counter(button);
    ui::common::SVGRasterOptions options;
    options.scaleX = 2.0;
    options.scaleY = 2.0;
    button->setSvgRasterOptions(options);
    EXPECT_EQ(button->svgRasterOptions(), options);
    // Returns as soon as a paint has arrived and gives up after 2000 ms, which copes with a slow
    // machine better than a fixed pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000));
    test_support::keepWidgetPicture(*button, QStringLiteral("flat_button_raster_2x"));
}

// The icon view gets its state from its caller through transTo(), where the button follows the
// mouse. It must work before it has an icon and must not swallow presses meant for the widget
// under it.
TEST_F(HeaderViews, TheIconViewShowsItsIconAndLetsClicksThrough)
{
    CocoaSVGView* const view = inWindow<CocoaSVGView>(QSize(32, 32));
    EXPECT_EQ(view->recommendedSize(), QSize(0, 0));
    // Without an icon a state change is nothing.
    view->transTo(State(1, VisualState::hover));

    view->setTheme(primaryTheme());
    view->setIconPath(playIcon);
    // Setting the same path again must leave the icon as it is.
    view->setIconPath(playIcon);
    EXPECT_EQ(view->iconPath(), playIcon);
    EXPECT_EQ(view->recommendedSize(), QSize(24, 24));
    EXPECT_EQ(view->fittingSize(), QSize(24, 24));
    finishTransitions();
    EXPECT_EQ(iconCentre(*view), QColor(255, 0, 0));
    test_support::keepWidgetPicture(*view, QStringLiteral("svg_view_normal"));

    view->transTo(State(0, VisualState::hover));
    finishTransitions();
    EXPECT_EQ(iconCentre(*view), QColor(0, 0, 255));
    test_support::keepWidgetPicture(*view, QStringLiteral("svg_view_hover"));

    // A press on the view reaches the widget under it.
    struct PressRecorder : QObject
    {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The comparison adds 1 for a press and 0 for other events.
            presses += event->type() == QEvent::MouseButtonPress;
            // False lets the event go on to the window as if nobody were watching.
            return false;
        }
    } recorder;
    // The filter sits on the window and not on the view, so it sees a press only if the view let
    // it through; a count of 1 also rules out a second delivery.
    host->installEventFilter(&recorder);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
    EXPECT_EQ(recorder.presses, 1);
    host->removeEventFilter(&recorder);
}

// The message widget that tooltip balloons show.
TEST_F(HeaderViews, TheTooltipMessageIsSmallWhiteTextWithRoomAround)
{
    // The widget comes without a parent, so the caller owns it and must delete it or give it to a
    // parent.
    std::unique_ptr<ui::controls::PlainText> const message(ui::controls::tooltip::createMessageWidget());
    EXPECT_EQ(message->parentWidget(), nullptr);
    expectSameFace(message->font(), ui::fonts::mediumPx(11));
    EXPECT_EQ(message->textColor(), QColor(Qt::white));
    EXPECT_EQ(message->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(message->contentsMargins(), QMargins(10, 7, 10, 6));
    EXPECT_TRUE(message->text().isEmpty());

    message->setText(QStringLiteral("Stream key copied"));
    QFontMetrics const metrics(message->font());
    QSize const hint = message->sizeHint();
    // The 20 are the left and right margins, 10 + 10; the 13 below are the top and bottom ones, 7
    // + 6. These are lower bounds, so the hint may be larger.
    EXPECT_GE(hint.width(), metrics.horizontalAdvance(message->text()) + 20);
    EXPECT_GE(hint.height(), metrics.height() + 13);
}

// Adds nothing to the fixture; it gives the tooltip tests a suite name of their own.
class TooltipedViews : public HeaderViews
{
};

TEST_F(TooltipedViews, WithoutAMessageNothingIsShown)
{
    CocoaTooltipedView* const view = inWindow<CocoaTooltipedView>(QSize(40, 24));
    EXPECT_TRUE(view->tooltipMessage().isEmpty());
    // Before a message these have nothing to act on.
    view->setWordWrap(true);
    view->setFixedWidth(100);
    // setFixedWidth() on this view is meant for the message and not for the view itself, so the
    // view keeps its 40 pixels.
    EXPECT_EQ(view->size(), QSize(40, 24));
    enter(view);
    EXPECT_EQ(view->balloonWindow(), nullptr);
    leave(view);

    // An empty message is no message either.
    view->setTooltipMessage(QString());
    enter(view);
    EXPECT_EQ(view->balloonWindow(), nullptr);
}

TEST_F(TooltipedViews, HoverShowsTheThemedBalloonUnderTheViewAndLeavingHidesIt)
{
    CocoaTooltipedView* const view = inWindow<CocoaTooltipedView>(QSize(40, 24));
    view->setTooltipMessage(QStringLiteral("Recording"));
    EXPECT_EQ(view->tooltipMessage(), QStringLiteral("Recording"));

    enter(view);
    QWidget* const balloon = view->balloonWindow();
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->isVisible());
    // The balloon is a window of its own with its geometry in screen coordinates, so the view's
    // rectangle is mapped there before the two are compared.
    QRect const anchor(view->mapToGlobal(QPoint(0, 0)), view->size());
    QRect const placed = balloon->geometry();
    // QRect::bottom() is the last row inside the rectangle: top + 23 for a view 24 high.
    EXPECT_GE(placed.top(), anchor.bottom());
    // QRect::center() is cut to whole pixels, so rectangles of odd and even width can be centred
    // on each other and still differ by one.
    EXPECT_LE(std::abs(placed.center().x() - anchor.center().x()), 1);
    // A balloon that took mouse events could draw the pointer away from the view, and the leave
    // event would hide it again.
    EXPECT_TRUE(balloon->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Without a theme of its own the view takes the application's current one.
    std::shared_ptr<ui::common::theme::Theme> const current = application->themeManager()->currentTheme();
    auto* const message = balloon->findChild<ui::controls::PlainText*>();
    ASSERT_NE(message, nullptr);
    // State() is the default state; the message takes the theme's accent colour for it.
    EXPECT_EQ(message->textColor(), current->textAccent().color(State()));
    expectSameFace(message->font(), current->textFont());
    QApplication::processEvents();
    test_support::keepWidgetPicture(*balloon, QStringLiteral("tooltiped_view_balloon_current_theme"));

    leave(view);
    EXPECT_FALSE(balloon->isVisible());

    // In and out again reuses the one balloon.
    for (int i = 0; i < 3; ++i) {
        enter(view);
        EXPECT_EQ(view->balloonWindow(), balloon);
        EXPECT_TRUE(balloon->isVisible());
        leave(view);
        EXPECT_FALSE(balloon->isVisible());
    }
}

// A theme given to the view takes precedence over the application's current one, for the body of
// the balloon as well as for the text and its font.
TEST_F(TooltipedViews, AKeptThemeColoursTheBalloonAndItsText)
{
    CocoaTooltipedView* const view = inWindow<CocoaTooltipedView>(QSize(40, 24));
    view->setTheme(primaryTheme());
    view->setTooltipMessage(QStringLiteral("Live"));
    // Shows the balloon directly, without an enter event.
    view->tryShowTooltip();
    QWidget* const balloon = view->balloonWindow();
    ASSERT_NE(balloon, nullptr);
    auto* const message = balloon->findChild<ui::controls::PlainText*>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->textColor(), QColor(0xFF, 0xCC, 0x00));
    expectSameFace(message->font(), ui::fonts::boldPx(15));
    QApplication::processEvents();
    // One picture serves both the colour check and the kept file.
    QImage const image = test_support::widgetPicture(*balloon);
    // The balloon's body, in a corner of the message's margin, is the theme's header colour.
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, 2)), QColor(0x20, 0x40, 0x60));
    test_support::keepPicture(image, QStringLiteral("tooltiped_view_balloon_kept_theme"));
    view->hideTooltip();
    EXPECT_FALSE(balloon->isVisible());
}

TEST_F(TooltipedViews, TheBalloonPointsAtTheDelegatesRectangle)
{
    CocoaTooltipedView* const view = inWindow<CocoaTooltipedView>(QSize(200, 30));
    view->setTooltipMessage(QStringLiteral("CPU 12%"));
    // Without a delegate the anchor is the whole view.
    EXPECT_EQ(view->anchorSubrect(), QRectF(0, 0, 200, 30));
    view->setAnchorRectDelegate([] { return QRectF(150, 5, 40, 20); });
    EXPECT_EQ(view->anchorSubrect(), QRectF(150, 5, 40, 20));
    enter(view);
    QWidget* const balloon = view->balloonWindow();
    ASSERT_NE(balloon, nullptr);
    // The delegate answers in the view's own coordinates. Its rectangle is centred near x = 170,
    // while the view's middle is near 100, so a balloon placed under the whole view would fail
    // here.
    QRect const anchor(view->mapToGlobal(QPoint(150, 5)), QSize(40, 20));
    EXPECT_GE(balloon->geometry().top(), anchor.bottom());
    EXPECT_LE(std::abs(balloon->geometry().center().x() - anchor.center().x()), 1);
}

TEST_F(TooltipedViews, AnEmptyAnchorOrAViewInNoWindowShowsNothing)
{
    {
        CocoaTooltipedView* const view = inWindow<CocoaTooltipedView>(QSize(40, 24));
        view->setTooltipMessage(QStringLiteral("Muted"));
        // A width of 0 makes the rectangle empty, even though its height is 8.
        view->setAnchorRectDelegate([] { return QRectF(10, 10, 0, 8); });
        enter(view);
        EXPECT_EQ(view->balloonWindow(), nullptr);
        // Less than half a pixel wide rounds to nothing too.
        view->setAnchorRectDelegate([] { return QRectF(10.2, 10, 0.2, 8); });
        // The edges at 10.2 and 10.4 both round to 10, which leaves a width of 0.
        view->tryShowTooltip();
        EXPECT_EQ(view->balloonWindow(), nullptr);
    }
    {
        // Made but never shown: its window has no native window the pointer could be over.
        QWidget parent;
        // The parent gives the view a window but is never shown, so the missing balloon is due to
        // the window alone; the message and the size are in order.
        auto* const view = new CocoaTooltipedView(&parent);
        view->resize(40, 24);
        view->setTooltipMessage(QStringLiteral("Muted"));
        view->tryShowTooltip();
        EXPECT_EQ(view->balloonWindow(), nullptr);
    }
}

TEST_F(TooltipedViews, AFixedWidthWrapsALongMessageOntoMoreLines)
{
    CocoaTooltipedView* const view = inWindow<CocoaTooltipedView>(QSize(40, 24));
    view->setTooltipMessage(QStringLiteral("The stream is being sent to three destinations at once"));
    view->tryShowTooltip();
    QWidget* const balloon = view->balloonWindow();
    ASSERT_NE(balloon, nullptr);
    // Measured before wrapping is switched on, as the reference for the comparisons below. The
    // balloon pointer stays good across hideTooltip(), because the same balloon is shown again.
    int const oneLineHeight = balloon->height();
    int const oneLineWidth = balloon->width();
    view->hideTooltip();

    view->setWordWrap(true);
    view->setFixedWidth(120);
    view->tryShowTooltip();
    // The 120 pixels go to the balloon; the view keeps its own size.
    EXPECT_EQ(view->size(), QSize(40, 24));
    EXPECT_EQ(balloon->width(), 120);
    // Proves that the message on one line was wider than 120, so there was something to wrap.
    EXPECT_LT(balloon->width(), oneLineWidth);
    EXPECT_GT(balloon->height(), oneLineHeight);
    QApplication::processEvents();
    test_support::keepWidgetPicture(*balloon, QStringLiteral("tooltiped_view_balloon_wrapped"));
}

// Covers both owners a message can have: the balloon once it has been shown, and the view while it
// has not.
TEST_F(TooltipedViews, TheBalloonAndMessageGoWithTheView)
{
    // A QPointer turns null when its object is deleted, so the pointers can be tested after the
    // window is gone.
    QPointer<QWidget> balloon;
    QPointer<ui::controls::PlainText> message;
    {
        CocoaTooltipedView* const view = inWindow<CocoaTooltipedView>(QSize(40, 24));
        view->setTooltipMessage(QStringLiteral("Saved"));
        view->tryShowTooltip();
        balloon = view->balloonWindow();
        ASSERT_TRUE(balloon);
        message = balloon->findChild<ui::controls::PlainText*>();
        ASSERT_TRUE(message);
        // Deletes the window, and with it the view, while its balloon is still showing.
        host.reset();
    }
    EXPECT_FALSE(balloon);
    EXPECT_FALSE(message);

    // A message that was never shown goes too: until a balloon takes it, it is a widget without parent.
    auto const messages = [] {
        int count = 0;
        // topLevelWidgets() lists widgets without a parent even when they are hidden, which is how
        // a message that was never shown can be found.
        for (QWidget* const widget : QApplication::topLevelWidgets())
            count += qobject_cast<ui::controls::PlainText*>(widget) != nullptr;
        return count;
    };
    // Counted first and compared as a difference, so that messages left from elsewhere do not
    // matter.
    int const before = messages();
    auto view = std::make_unique<CocoaTooltipedView>();
    view->setTooltipMessage(QStringLiteral("Never shown"));
    EXPECT_EQ(messages(), before + 1);
    view.reset();
    EXPECT_EQ(messages(), before);
}

} // namespace
