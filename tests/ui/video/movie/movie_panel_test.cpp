#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/slider.h"
#include "ui/video/movie/control_panel.h"

#include <QSignalSpy>
#include <QStringList>

#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using ui::video::movie::ControlPanel;

// The panel over a stand-in for the movie control, at 72 DPI where a design unit is a pixel.
class MoviePanelTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        layer = std::make_unique<QWidget>();
        panel = new ControlPanel(application->themeManager()->vezmoraDarkTheme(), layer.get());
    }

    void TearDown() override
    {
        layer.reset();
        ThemedWidgets::TearDown();
    }

    void layOut(int width, int height, bool playlist)
    {
        layer->resize(width, height);
        panel->setIsPlaylistMode(playlist);
        panel->updatePrevNextButtonsState();
        panel->updatePosition();
    }

    // The containers the panel shows, in row order.
    QStringList shown() const
    {
        QStringList names;
        for (char const* const name : {"previous", "play", "next", "volume", "volume_slider", "time", "repeat"}) {
            auto* const box = panel->findChild<QWidget*>(QString::fromLatin1(name));
            if (box && box->isVisibleTo(panel))
                names << QString::fromLatin1(name);
        }
        return names;
    }

    bool progressShown() const { return panel->findChild<QWidget*>(QStringLiteral("progress"))->isVisibleTo(panel); }

    std::unique_ptr<QWidget> layer;
    ControlPanel* panel = nullptr;
};

// Which controls each width leaves room for: the available width is the layer's less 3 units on each side.
TEST_F(MoviePanelTest, TheControlsShownFollowTheAvailableWidth)
{
    struct Case
    {
        int available;
        bool playlist;
        bool sliderOpen;
        char const* shown;
    };
    std::vector<Case> const cases{
        {20, false, false, "play"},
        {40, false, true, "play"},
        {60, false, true, "play volume"},
        {100, false, false, "play volume"},
        {100, false, true, "play volume volume_slider"},
        {120, false, false, "play volume"},
        {140, false, false, "play volume time"},
        {169, false, false, "play volume time"},
        {170, false, false, "play volume time repeat"},
        {170, false, true, "play volume volume_slider time repeat"},
        {224, false, false, "play volume time repeat"},
        {40, true, true, "play"},
        {60, true, true, "play volume"},
        {100, true, true, "play volume volume_slider"},
        {109, true, false, "play volume"},
        {120, true, false, "previous play next volume"},
        {120, true, true, "play volume volume_slider"},
        {143, true, false, "previous play next volume"},
        {144, true, true, "previous play next volume volume_slider"},
        {170, true, false, "previous play next volume"},
        {189, true, false, "previous play next volume"},
        {190, true, false, "previous play next volume time"},
        {224, true, false, "previous play next volume time repeat"},
    };
    for (Case const& c : cases) {
        panel->setVolumeBarVisibility(c.sliderOpen);
        layOut(c.available + 6, 100, c.playlist);
        EXPECT_EQ(shown().join(QLatin1Char(' ')), QString::fromLatin1(c.shown))
            << c.available << (c.playlist ? " in a playlist" : " alone") << (c.sliderOpen ? ", slider open" : "");
        EXPECT_EQ(panel->width(), std::max(c.available, 30)) << c.available;
        EXPECT_EQ(panel->x(), (c.available + 6 - panel->width()) / 2) << c.available;
    }
}

// The seek bar goes on a layer lower than 76 units, and the panel shrinks to 32 units; it stands 3 units above
// the layer's bottom.
TEST_F(MoviePanelTest, ALowLayerDropsTheSeekBar)
{
    struct Case
    {
        int height;
        bool progress;
        int panelHeight;
    };
    for (Case const c : {Case{120, true, 44}, Case{76, true, 44}, Case{75, false, 32}, Case{56, false, 32}}) {
        layOut(200, c.height, false);
        EXPECT_EQ(progressShown(), c.progress) << c.height;
        EXPECT_EQ(panel->height(), c.panelHeight) << c.height;
        EXPECT_EQ(panel->y(), c.height - c.panelHeight - 3) << c.height;
    }
}

// The time as current over total: minutes and seconds below an hour, hours beyond; the hours keep counting past a
// day instead of starting again at 0.
TEST_F(MoviePanelTest, TheTimeLabel)
{
    EXPECT_EQ(panel->timeText(), QStringLiteral("00:00:00/00:00:00")) << "before any player";
    struct Case
    {
        unsigned int duration;
        float position;
        char const* text;
    };
    std::vector<Case> const cases{
        {3725000, 0.5f, "31:02/1:02:05"},
        {125000, 0.0f, "00:00/02:05"},
        {125000, 1.0f, "02:05/02:05"},
        {3599999, 1.0f, "59:59/59:59"},
        {3600000, 0.5f, "30:00/1:00:00"},
        {90000000, 0.5f, "12:30:00/25:00:00"},
        {4000000000u, 1.0f, "1111:06:40/1111:06:40"},
        {0, 0.5f, "00:00/00:00"},
    };
    for (Case const& c : cases) {
        panel->setActivatedSourceDuration(c.duration);
        panel->setPlaybackPosition(c.position);
        panel->updateTimeLabel();
        EXPECT_EQ(panel->timeText(), QString::fromLatin1(c.text)) << c.duration << " at " << c.position;
    }
}

// The repeat button shows the looping mode and its tool tip names what the next click selects.
TEST_F(MoviePanelTest, TheRepeatButtonNamesTheNextMode)
{
    auto* const repeat = panel->findChild<QWidget*>(QStringLiteral("repeat"))->findChild<ui::controls::IconedButton*>();
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(panel->repeatToolTip(), QStringLiteral("Repeat")) << "before any player";
    struct Case
    {
        int mode;
        int state;
        char const* tip;
    };
    for (Case const c : {Case{1, 1, "Item Repeat"}, Case{2, 2, "Don't repeat"}, Case{0, 0, "Repeat"}, Case{7, 0, ""}}) {
        panel->setLoopingMode(c.mode);
        panel->updateRepeatButtonState();
        EXPECT_EQ(repeat->currentState().id(), c.state) << c.mode;
        EXPECT_EQ(panel->repeatToolTip(), QString::fromLatin1(c.tip)) << c.mode;
    }
}

// Muting shows the slider at zero and the volume button off; the player's volumes the panel is given move the
// slider without being reported back as the user's, so that its steps never round the player's volume.
TEST_F(MoviePanelTest, TheVolumeView)
{
    auto* const slider = panel->findChild<ui::controls::Slider*>();
    auto* const button = panel->findChild<QWidget*>(QStringLiteral("volume"))->findChild<ui::controls::IconedButton*>();
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(button, nullptr);
    QSignalSpy reported(panel, &ControlPanel::volumeChanged);
    panel->setVolume(0.5f);
    EXPECT_NEAR(slider->valueF(), 0.5, 0.011);
    EXPECT_EQ(button->currentState().id(), 1);
    panel->setIsMuted(true);
    EXPECT_TRUE(panel->getIsMuted());
    EXPECT_EQ(slider->value(), slider->minimum());
    EXPECT_EQ(button->currentState().id(), 0);
    panel->setIsMuted(false);
    EXPECT_NEAR(slider->valueF(), 0.5, 0.011);
    EXPECT_EQ(reported.count(), 0);

    slider->setValue(slider->maximum());
    EXPECT_EQ(reported.count(), 1) << "the user's move";
    EXPECT_FLOAT_EQ(panel->getVolumeSliderValue(), 1.0f);
}

} // namespace
