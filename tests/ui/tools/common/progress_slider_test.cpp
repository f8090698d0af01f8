/*
 * Checks the seek bar by itself, then joined to a layer's player through its presenter.
 * ProgressSliderTest shows a 200-pixel slider in a host window, so pixel x stands for the fraction
 * x / 200, and its helpers press, release and hover on the centre row. ProgressSliderPresenterTest
 * adds a real layer, where control runs both ways: a press seeks the player, and a position the
 * player reports moves the bar. Checks on that exchange call settle first.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/common/tool_widgets_fixture.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/tools/common/progress_slider.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace tool_widgets {

using ui::tools::common::ProgressSlider;
using ui::tools::common::ProgressSliderPresenter;

// At 72 DPI a design point is a pixel: the bar is 18 high with its 2-pixel track on row 9.
class ProgressSliderTest : public ToolWidgetsTest
{
protected:
    void SetUp() override
    {
        ToolWidgetsTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(240, 60);
        slider = new ProgressSlider(host.get());
        slider->setGeometry(20, 30, 200, slider->sizeHint().height());
        showTopLevel(host.get());
    }

    void TearDown() override
    {
        // Deletes the slider too, and any presenter parented to the host, before the base fixture
        // is torn down.
        host.reset();
        ToolWidgetsTest::TearDown();
    }

    void press(int x, Qt::MouseButton button = Qt::LeftButton)
    {
        // The cursor goes to the same point as the event, so that the two agree.
        test_support::moveCursorTo(slider, QPoint(x, 9));
        QTest::mousePress(slider, button, Qt::NoModifier, QPoint(x, 9));
    }

    void release(int x, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(slider, button, Qt::NoModifier, QPoint(x, 9));
    }

    // A move with no button held, as the pointer passes over the bar.
    void hover(int x)
    {
        test_support::moveCursorTo(slider, QPoint(x, 9));
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 9), slider->mapToGlobal(QPoint(x, 9)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        QApplication::processEvents();
    }

    QColor accent() const
    {
        return application->themeManager()->currentTheme()->accent().color(
            ui::common::State(0, ui::common::VisualState::normal));
    }

    // Compares channel by channel and ignores alpha: with the default tolerance a red of 100
    // matches 124 but not 125.
    static bool near(QColor const& a, QColor const& b, int tolerance = 24)
    {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    }

    // How many pixels of the row carry the accent colour.
    int accentPixels(QImage const& image, int row) const
    {
        // The row is counted in image pixels, which are the widget's own only at a device pixel
        // ratio of 1.
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, row), accent()))
                ++count;
        return count;
    }

    std::unique_ptr<QWidget> host;
    // Owned by the host as its child; a test that deletes it early sets this to null.
    ProgressSlider* slider = nullptr;
};

TEST_F(ProgressSliderTest, APressSetsTheFractionOfItsPixelAndOnlyADragPastTheEndReachesOne)
{
    QSignalSpy moved(slider, &ProgressSlider::sliderMoved);
    QSignalSpy released(slider, &ProgressSlider::sliderReleased);
    struct Case
    {
        int x;
        double progress;
    };
    // The divisor is the width, not the last pixel's index, so a press on the last pixel, 199,
    // gives 0.995 and 1.0 needs an x of 200 or more.
    for (Case const& c : {Case{0, 0.0}, Case{199, 199.0 / 200.0}, Case{50, 0.25}}) {
        press(c.x);
        EXPECT_TRUE(slider->isPressed());
        EXPECT_DOUBLE_EQ(slider->progress(), c.progress) << c.x;
        release(c.x);
        EXPECT_FALSE(slider->isPressed());
    }
    // One report per press; the releases add none to sliderMoved.
    EXPECT_EQ(moved.count(), 3);
    EXPECT_EQ(released.count(), 3);

    // Past either end the drag keeps reporting, clamped.
    press(100);
    // Drops the report of the press at 100, so that only the drags are counted.
    moved.clear();
    for (auto const& [x, progress] : {std::pair{260, 1.0}, std::pair{400, 1.0}, std::pair{-30, 0.0}}) {
        test_support::dragTo(slider, QPoint(x, 9));
        EXPECT_DOUBLE_EQ(slider->progress(), progress) << x;
    }
    // The drag from 260 to 400 leaves the progress at 1.0 and is reported all the same, which
    // makes three reports and not two.
    EXPECT_EQ(moved.count(), 3);
    release(-30);
    // This spy was not cleared: three releases from the loop and this one.
    EXPECT_EQ(released.count(), 4);
}

TEST_F(ProgressSliderTest, RightAndMiddleButtonsNeitherMoveNorReport)
{
    // A press at 20 would give 0.1, so a button wrongly accepted would show in the progress as
    // well as in the signals.
    slider->setProgress(0.5);
    QSignalSpy moved(slider, &ProgressSlider::sliderMoved);
    QSignalSpy released(slider, &ProgressSlider::sliderReleased);
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        press(20, button);
        EXPECT_FALSE(slider->isPressed());
        release(20, button);
    }
    EXPECT_DOUBLE_EQ(slider->progress(), 0.5);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(released.count(), 0);
}

TEST_F(ProgressSliderTest, SetProgressClampsAndReportsNothing)
{
    QSignalSpy moved(slider, &ProgressSlider::sliderMoved);
    for (auto const& [given, kept] : {std::pair{-0.5, 0.0}, std::pair{0.3, 0.3}, std::pair{7.0, 1.0}}) {
        slider->setProgress(given);
        EXPECT_DOUBLE_EQ(slider->progress(), kept) << given;
    }
    EXPECT_EQ(moved.count(), 0);
    // A width of -1 states no preferred width and leaves it to the layout; only the height is
    // fixed by the hint.
    EXPECT_EQ(slider->sizeHint(), QSize(-1, 18));
    EXPECT_EQ(slider->minimumSizeHint(), QSize(-1, 18));
}

TEST_F(ProgressSliderTest, TheTrackLiesOnTheCentreLineAndTheAccentCoversTheProgressOnly)
{
    slider->setProgress(0.5);
    QImage const half = slider->grab().toImage();
    ASSERT_EQ(half.height(), 18);
    // The accent reaches about half the width on the centre row, and nothing of the bar lies on the outer rows.
    int const onCentre = accentPixels(half, 9);
    // Half of 200 pixels is 100; the bounds leave room for blended pixels at the ends of the bar.
    EXPECT_GE(onCentre, 95);
    EXPECT_LE(onCentre, 101);
    // Pixel 150 lies past the progress end at 100, so it must show the bare track.
    EXPECT_FALSE(near(half.pixelColor(150, 9), accent()));
    EXPECT_EQ(accentPixels(half, 2), 0);
    EXPECT_EQ(accentPixels(half, 15), 0);
    EXPECT_NE(half.pixelColor(150, 9), half.pixelColor(150, 2)) << "no track on the centre row";

    // No progress, and a progress under one pixel long, draw no accent at all.
    for (double progress : {0.0, 0.004}) {
        // 0.004 of 200 pixels is 0.8, just short of a whole pixel.
        slider->setProgress(progress);
        EXPECT_EQ(accentPixels(slider->grab().toImage(), 9), 0) << progress;
    }
}

TEST_F(ProgressSliderTest, TheBalloonShowsTheFunctionsTextAndHidesOnAnEmptyTextOrOnLeaving)
{
    hover(100);
    EXPECT_TRUE(visibleBalloonText().isEmpty()) << "no function, no balloon";

    // Gives the fraction with two decimals, and an empty text above 0.8: pixel 100 reads 0.50,
    // while pixel 190 is 0.95 and gets none.
    slider->setTooltipFunc(
        [](double position) { return position > 0.8 ? QString() : QString::number(position, 'f', 2); });
    hover(100);
    EXPECT_EQ(visibleBalloonText(), QStringLiteral("0.50"));
    hover(20);
    EXPECT_EQ(visibleBalloonText(), QStringLiteral("0.10"));
    hover(190);
    EXPECT_TRUE(visibleBalloonText().isEmpty()) << "an empty text hides it under the pointer";

    hover(40);
    ASSERT_EQ(visibleBalloonText(), QStringLiteral("0.20"));
    // The event is sent by hand, since the cursor itself still stands over the bar.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(slider, &leave);
    EXPECT_TRUE(visibleBalloonText().isEmpty());

    hover(40);
    // The balloon must go at once, without waiting for another move; the hover after it shows that
    // an empty function brings none back.
    slider->setTooltipFunc({});
    EXPECT_TRUE(visibleBalloonText().isEmpty()) << "a new function hides the shown balloon";
    hover(60);
    EXPECT_TRUE(visibleBalloonText().isEmpty());
}

// The presenter over a real layer, through the layers' facade, showing a colour source of a set display time.
class ProgressSliderPresenterTest : public ProgressSliderTest
{
protected:
    void SetUp() override
    {
        // The base comes first, because the presenter needs the slider and the host it makes.
        ProgressSliderTest::SetUp();
        layer = newLayer();
        ASSERT_TRUE(layer);
        player = layer->player();
        presenter = new ProgressSliderPresenter(slider, host.get());
    }

    void TearDown() override
    {
        // The test's hold on the layer ends while the presenter still exists; the presenter goes
        // later, with the host.
        layer.reset();
        ProgressSliderTest::TearDown();
    }

    QSharedPointer<core::video::layer::ILayer> layer;
    // Taken from the layer, so it is not to be used once the layer is gone.
    core::video::player::Player* player = nullptr;
    ProgressSliderPresenter* presenter = nullptr;
};

TEST_F(ProgressSliderPresenterTest, TheTimeTextCountsMinutesPastAnHourAndHasNoHourField)
{
    presenter->setLayer(&layers(), layerId(layer));
    struct Case
    {
        int seconds;
        double position;
        char const* text;
    };
    // Fractions of a second are dropped: half of 91 seconds is 45.5 and reads 00:45. Minutes run
    // on past 59, so 7500 seconds read 125:00.
    for (Case const& c : {Case{91, 0.5, "00:45"}, Case{91, 0.0, "00:00"}, Case{6000, 1.0, "100:00"},
                          Case{7500, 1.0, "125:00"}, Case{3599, 1.0, "59:59"}}) {
        // The source changes after the layer was set, so the text must follow the player's present
        // duration and not one kept from setLayer.
        showColour(*player, Seconds(c.seconds));
        EXPECT_EQ(presenter->tooltipFromPos(c.position), QString::fromLatin1(c.text)) << c.seconds;
    }
    // The balloon under the pointer reads the same.
    showColour(*player, Seconds(6000));
    // Pixel 199 is 0.995 of 6000 seconds, which is 5970 seconds or 99:30.
    hover(199);
    EXPECT_EQ(visibleBalloonText(), QStringLiteral("99:30"));
    presenter->setLayer(nullptr, 0);
    EXPECT_TRUE(presenter->tooltipFromPos(0.5).isEmpty());
}

TEST_F(ProgressSliderPresenterTest, ALayerSetAfterNoneGetsTheTimeBalloonAgain)
{
    showColour(*player, Seconds(600));
    presenter->setLayer(&layers(), layerId(layer));
    hover(100);
    ASSERT_EQ(visibleBalloonText(), QStringLiteral("05:00"));

    // Detaching must also silence the balloon, and setting the same layer again must bring it
    // back.
    presenter->setLayer(nullptr, 0);
    hover(120);
    EXPECT_TRUE(visibleBalloonText().isEmpty());

    presenter->setLayer(&layers(), layerId(layer));
    hover(100);
    EXPECT_EQ(visibleBalloonText(), QStringLiteral("05:00"));
}

TEST_F(ProgressSliderPresenterTest, AGoneLayerLeavesNoBalloonAndNoCrash)
{
    presenter->setLayer(&layers(), layerId(layer));
    showColour(*player, Seconds(600));
    box->removeLayer(layer);
    // The test's own pointer would keep the layer alive after its removal from the box, so it is
    // dropped before the wait.
    layer.reset();
    ASSERT_TRUE(waitFor([&] { return presenter->layer() == 0; }));
    hover(100);
    EXPECT_TRUE(visibleBalloonText().isEmpty());
    // With no layer left to seek, a click has only to pass without harm.
    press(50);
    release(50);
    settle();
}

TEST_F(ProgressSliderPresenterTest, AClickSeeksThePlayerAndTheReleaseTakesThePlayersPosition)
{
    showColour(*player, Seconds(600));
    presenter->setLayer(&layers(), layerId(layer));
    QSignalSpy positions(player, &core::video::player::IPlayer::playbackPositionChanged);
    press(50);
    settle();
    EXPECT_NEAR(player->playbackPosition(), 0.25, 1e-3);
    // The button is still down from the press at 50, so this is a drag; the release comes only
    // further down.
    test_support::dragTo(slider, QPoint(150, 9));
    settle();
    EXPECT_NEAR(player->playbackPosition(), 0.75, 1e-3);
    // At least two, one for the press and one for the drag, as the player may report more often.
    EXPECT_GE(positions.count(), 2);

    // A position report while the handle is held still moves the bar; the release takes the player's word.
    player->setPlaybackPosition(0.6f);
    settle();
    EXPECT_NEAR(slider->progress(), 0.6, 1e-3);
    // Moves the bar away from the player's 0.6. Neither this 0.9 nor the release point's 150 / 200
    // = 0.75 would pass the last check, so only the player's position can.
    slider->setProgress(0.9);
    release(150);
    settle();
    EXPECT_NEAR(slider->progress(), player->playbackPosition(), 1e-3);
    EXPECT_LT(slider->progress(), 0.7);
}

TEST_F(ProgressSliderPresenterTest, PresenterAndSliderMayGoInEitherOrder)
{
    presenter->setLayer(&layers(), layerId(layer));
    // The presenter outlives its slider here: the position change that follows must not reach the
    // deleted bar, and the time text still comes from the layer.
    delete slider;
    slider = nullptr;
    player->setPlaybackPosition(0.3f);
    settle();
    EXPECT_FALSE(presenter->tooltipFromPos(0.5).isEmpty());

    auto* const other = new ProgressSlider(host.get());
    auto* const second = new ProgressSliderPresenter(other, host.get());
    second->setLayer(&layers(), layerId(layer));
    // Now the other order: the slider stays and its presenter goes before the player moves.
    delete second;
    player->setPlaybackPosition(0.7f);
    settle();
    EXPECT_DOUBLE_EQ(other->progress(), 0.0) << "a deleted presenter no longer moves the bar";
}

} // namespace tool_widgets
