// The call control bar on a real engine's call line to B: what each behaviour mode shows as the pointer comes and
// goes, the hang-up button while B's call connects, hang-up and mute through the bar, and the loading dots.

#include "tests/support/test_main.h"
#include "tests/ui/im/video_preview/call_widgets_fixture.h"

#include <QTest>

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

using core::facade::CallView;
using ui::im::video_call::ControlPanel;

class ControlPanelOnEngine : public CallWidgetsFixture
{
protected:
    void TearDown() override
    {
        panel.reset();
        view.reset();
        CallWidgetsFixture::TearDown();
    }

    // A shown bar of 640 by 360 points in the mode, acting on the view (none: without a handler).
    void showBar(bool withHangup, ControlPanel::BehaviorMode mode, CallView* handler)
    {
        panel = std::make_unique<ControlPanel>(withHangup);
        panel->setMode(mode);
        panel->setHandler(handler);
        panel->resize(QSize(640, 360) * ratio());
        test_support::moveCursorAway();
        showTopLevel(panel.get());
        settle();
    }

    void pointerOver(bool over)
    {
        if (over)
            test_support::moveCursorTo(panel.get(), QPoint(panel->width() / 3, panel->height() / 2));
        else
            test_support::moveCursorAway();
    }

    std::unique_ptr<CallView> view;
    std::unique_ptr<ControlPanel> panel;
};

TEST_F(ControlPanelOnEngine, EachModeShowsTheButtonsAsThePointerComesAndGoes)
{
    ASSERT_TRUE(signIn());
    view = calls().attach(kB);
    ASSERT_TRUE(view);
    ASSERT_TRUE(placeCallToB());
    ASSERT_TRUE(reaches(*view, CallView::Connecting));

    struct Case
    {
        char const* what;
        ControlPanel::BehaviorMode mode;
        bool over;
        bool top;
        bool bottom;
    } const cases[] = {
        {"always visible, pointer away", ControlPanel::AlwaysVisible, false, true, true},
        {"always visible, pointer over", ControlPanel::AlwaysVisible, true, true, true},
        {"on hover, pointer away", ControlPanel::ShowOnHover, false, false, false},
        {"on hover, pointer over", ControlPanel::ShowOnHover, true, true, true},
        {"auto-hide, pointer away", ControlPanel::AutoHide, false, true, true},
        {"auto-hide, pointer over", ControlPanel::AutoHide, true, true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        showBar(true, c.mode, view.get());
        pointerOver(c.over);
        EXPECT_EQ(shownAfterRoll(panel.get(), "topFrame"), c.top);
        EXPECT_EQ(shownAfterRoll(panel.get(), "bottomFrame"), c.bottom);
        EXPECT_FALSE(button(panel.get(), "hangupButton")->isHidden());
        // A connecting call never hides the bar, however long the pointer rests.
        EXPECT_FALSE(hideTimer(panel.get())->isActive());
        EXPECT_EQ(panel->cursor().shape(), Qt::ArrowCursor);
    }

    // On hover: the pointer leaving rolls both in again, coming back rolls them out.
    showBar(true, ControlPanel::ShowOnHover, view.get());
    pointerOver(true);
    ASSERT_TRUE(shownAfterRoll(panel.get(), "topFrame"));
    pointerOver(false);
    EXPECT_FALSE(shownAfterRoll(panel.get(), "topFrame"));
    EXPECT_FALSE(shownAfterRoll(panel.get(), "bottomFrame"));
    pointerOver(true);
    EXPECT_TRUE(shownAfterRoll(panel.get(), "topFrame"));
    EXPECT_TRUE(shownAfterRoll(panel.get(), "bottomFrame"));

    // The call over, the hang-up button goes even while the pointer rests on the bar.
    ASSERT_TRUE(endCallOfB());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !view->isRunning(); }));
    EXPECT_TRUE(shownAfterRoll(panel.get(), "topFrame"));
    EXPECT_FALSE(shownAfterRoll(panel.get(), "bottomFrame"));
}

TEST_F(ControlPanelOnEngine, TheHangUpButtonIsOfferedOnlyForARunningCall)
{
    ASSERT_TRUE(signIn());
    view = calls().attach(kB);
    ASSERT_TRUE(view);

    // No handler: the hang-up button itself is hidden; a line without a call: offered nowhere.
    showBar(true, ControlPanel::AlwaysVisible, nullptr);
    EXPECT_TRUE(button(panel.get(), "hangupButton")->isHidden());
    EXPECT_TRUE(shownAfterRoll(panel.get(), "topFrame"));
    panel->setHandler(view.get());
    EXPECT_FALSE(button(panel.get(), "hangupButton")->isHidden());
    EXPECT_FALSE(shownAfterRoll(panel.get(), "bottomFrame"));

    // The call placed, the bar follows it without the pointer moving.
    ASSERT_TRUE(placeCallToB());
    ASSERT_TRUE(reaches(*view, CallView::Connecting));
    EXPECT_TRUE(shownAfterRoll(panel.get(), "bottomFrame"));

    // Taken off the line, the bar hides the button again.
    panel->setHandler(nullptr);
    EXPECT_TRUE(button(panel.get(), "hangupButton")->isHidden());
}

TEST_F(ControlPanelOnEngine, TheChatsBarHasNoHangUpButtonAndKeepsItsButtons)
{
    ASSERT_TRUE(signIn());
    view = calls().attach(kB);
    ASSERT_TRUE(placeCallToB());
    showBar(false, ControlPanel::AlwaysVisible, view.get());
    EXPECT_EQ(button(panel.get(), "hangupButton"), nullptr);
    EXPECT_EQ(frame(panel.get(), "bottomFrame"), nullptr);
    for (bool const over : {true, false, true}) {
        pointerOver(over);
        EXPECT_TRUE(shownAfterRoll(panel.get(), "topFrame")) << over;
        EXPECT_TRUE(button(panel.get(), "fullscreenButton")->isVisible());
        EXPECT_TRUE(button(panel.get(), "muteButton")->isVisible());
    }
}

TEST_F(ControlPanelOnEngine, HangUpRollsTheButtonAwayAtOnceAndEndsTheCall)
{
    ASSERT_TRUE(signIn());
    view = calls().attach(kB);
    ASSERT_TRUE(placeCallToB());
    ASSERT_TRUE(reaches(*view, CallView::Connecting));
    showBar(true, ControlPanel::ShowOnHover, view.get());
    pointerOver(true);
    ASSERT_TRUE(shownAfterRoll(panel.get(), "bottomFrame"));

    std::vector<int> states;
    QObject::connect(view.get(), &CallView::stateChanged, [&](int state, int) { states.push_back(state); });
    ui::containers::RollFrame* const bottom = frame(panel.get(), "bottomFrame");
    test_support::pointerClick(button(panel.get(), "hangupButton"));
    // Before the line's report comes: the button is on its way in.
    EXPECT_TRUE(states.empty());
    EXPECT_FALSE(bottom->isRolledOut());
    EXPECT_TRUE(bottom->isRolling() || bottom->isRolledIn());

    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return messaging().callState(kB) == core::facade::Messaging::CallFinished; }));
    EXPECT_FALSE(view->isRunning());
    EXPECT_FALSE(shownAfterRoll(panel.get(), "bottomFrame"));
}

TEST_F(ControlPanelOnEngine, MuteTwiceTogglesTwiceAndTheButtonFollowsTheLine)
{
    ASSERT_TRUE(signIn());
    view = calls().attach(kB);
    ASSERT_TRUE(view);
    ASSERT_FALSE(view->isMuted());
    showBar(false, ControlPanel::AlwaysVisible, view.get());
    ui::controls::IconedButton* const mute = button(panel.get(), "muteButton");
    EXPECT_EQ(mute->activatedStateId(), 0);

    test_support::pointerClick(mute);
    EXPECT_TRUE(view->isMuted());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return mute->activatedStateId() == 1; }));

    // Two presses before any report arrives: each reads the line as it is then.
    test_support::pointerClick(mute);
    EXPECT_FALSE(view->isMuted());
    test_support::pointerClick(mute);
    EXPECT_TRUE(view->isMuted());
    settle();
    EXPECT_EQ(mute->activatedStateId(), 1);

    // Muted elsewhere (another viewer of the line), the bar shows it too.
    std::unique_ptr<CallView> other = calls().attach(kB);
    other->setMuted(false);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return mute->activatedStateId() == 0; }));

    // A bar given a muted line starts muted.
    other->setMuted(true);
    showBar(false, ControlPanel::AlwaysVisible, view.get());
    EXPECT_EQ(button(panel.get(), "muteButton")->activatedStateId(), 1);
    view->setMuted(false);
}

TEST_F(ControlPanelOnEngine, TheFullScreenButtonAsksAndShowsTheWayBackInFullScreen)
{
    showBar(false, ControlPanel::AlwaysVisible, nullptr);
    int asked = 0;
    QObject::connect(panel.get(), &ControlPanel::fullscreenClicked, [&] { ++asked; });
    ui::controls::IconedButton* const fullscreen = button(panel.get(), "fullscreenButton");
    test_support::pointerClick(fullscreen);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(fullscreen->activatedStateId(), 0);
    panel->setMode(ControlPanel::AutoHide);
    EXPECT_EQ(fullscreen->activatedStateId(), 1);
    EXPECT_TRUE(panel->hasMouseTracking());
    panel->setMode(ControlPanel::ShowOnHover);
    EXPECT_EQ(fullscreen->activatedStateId(), 0);
    EXPECT_FALSE(panel->hasMouseTracking());
    // Without a handler mute does nothing.
    test_support::pointerClick(button(panel.get(), "muteButton"));
    EXPECT_EQ(button(panel.get(), "muteButton")->activatedStateId(), 0);
}

TEST_F(ControlPanelOnEngine, TheLoadingDotsLieInTheMiddleWhileAsked)
{
    showBar(false, ControlPanel::AlwaysVisible, nullptr);
    panel->setStyleSheet(QStringLiteral("background: transparent"));
    QImage const without = test_support::paintedAlone(*panel);
    panel->showLoadingAnimation(true);
    EXPECT_TRUE(panel->isLoadingAnimationShown());
    QImage const with = test_support::paintedAlone(*panel);
    // The dots: a row in the middle, nothing of them in the corners.
    QPoint const middle(panel->width() / 2, panel->height() / 2);
    int changedInMiddle = 0;
    for (int x = middle.x() - 40; x <= middle.x() + 40; ++x)
        changedInMiddle += with.pixel(x, middle.y()) != without.pixel(x, middle.y()) ? 1 : 0;
    EXPECT_GT(changedInMiddle, 20);
    EXPECT_EQ(with.pixel(2, panel->height() - 3), without.pixel(2, panel->height() - 3));
    panel->showLoadingAnimation(false);
    EXPECT_EQ(test_support::paintedAlone(*panel), without);
}

} // namespace
} // namespace im_test
