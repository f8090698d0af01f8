#include "libcore/video/source/info/movie_info.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/layer_controls/controls_fixture.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/slider.h"
#include "ui/video/movie/control_panel.h"
#include "ui/video/movie/control_panel_presenter.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

using controls_fixture::LayerPtr;
using ui::video::movie::ControlPanel;
using ui::video::movie::ControlPanelPresenter;

// The presenter between a panel and a layer whose playlist holds two movie items (never opened: the player's
// state is what counts here), on the real engine, the panel in a stand-in layer 126 units wide.
class MoviePresenterTest : public controls_fixture::LiveControlsTest
{
protected:
    void SetUp() override
    {
        LiveControlsTest::SetUp();
        layer = addLayer(QRectF(0, 0, 1, 1));
        core::video::player::Player& player = *layer->player();
        player.playlist()->clear();
        for (char const* const name : {"one.mp4", "two.mp4"})
            player.playlist()->pushSource(QSharedPointer<core::video::source::info::MovieInfo>::create(
                QStringLiteral("/nonexistent/") + QLatin1String(name)));
        settle();
        stage = std::make_unique<QWidget>();
        stage->resize(126, 100);
        panel = new ControlPanel(application->themeManager()->vezmoraDarkTheme(), stage.get());
        presenter = std::make_unique<ControlPanelPresenter>(nullptr, QPointer<ui::video::movie::IControlPanel>(panel));
        presenter->setLayer(&layers(), idAt(0));
        panel->updatePosition();
    }

    void TearDown() override
    {
        presenter.reset();
        stage.reset();
        layer.reset();
        LiveControlsTest::TearDown();
    }

    bool shown(char const* name) const
    {
        return panel->findChild<QWidget*>(QString::fromLatin1(name))->isVisibleTo(panel);
    }
    ui::controls::IconedButton* button(char const* name) const
    {
        return panel->findChild<QWidget*>(QString::fromLatin1(name))->findChild<ui::controls::IconedButton*>();
    }

    LayerPtr layer;
    std::unique_ptr<QWidget> stage;
    ControlPanel* panel = nullptr;
    std::unique_ptr<ControlPanelPresenter> presenter;
};

// At 120 units previous and next show until the volume button is hovered, when the slider takes their place; the
// pointer leaving the panel brings them back; the playlist losing its second item hides them at once.
TEST_F(MoviePresenterTest, PreviousAndNextFollowThePlaylistAndTheVolumeSlider)
{
    EXPECT_TRUE(presenter->isPlaylistMode());
    EXPECT_TRUE(shown("previous"));
    EXPECT_TRUE(shown("next"));
    presenter->onHoveredVolumeButton(true);
    EXPECT_TRUE(shown("volume_slider"));
    EXPECT_FALSE(shown("previous"));
    EXPECT_FALSE(shown("next"));
    presenter->onMouseLeavedWidget();
    EXPECT_FALSE(shown("volume_slider"));
    EXPECT_TRUE(shown("previous"));

    core::video::player::PlayList& list = *layer->player()->playlist();
    list.deleteItem(list.orderedIdentifiers().back());
    settle();
    EXPECT_FALSE(presenter->isPlaylistMode());
    EXPECT_FALSE(shown("previous"));
    EXPECT_FALSE(shown("next"));
}

// Play while paused starts the player and the button shows pause; repeat steps off, playlist, item and back, the
// tool tip naming the next step; the player's own changes show as well.
TEST_F(MoviePresenterTest, PlayAndRepeatDriveThePlayer)
{
    core::video::player::Player& player = *layer->player();
    player.pause();
    settle();
    EXPECT_EQ(button("play")->currentState().id(), 0);
    presenter->onPlayButtonClicked();
    EXPECT_FALSE(player.isPaused());
    EXPECT_EQ(button("play")->currentState().id(), 1);
    presenter->onPlayButtonClicked();
    EXPECT_TRUE(player.isPaused());

    player.setLoopingMode(core::video::player::IPlayer::Off);
    settle();
    EXPECT_EQ(panel->repeatToolTip(), QStringLiteral("Repeat"));
    struct Step
    {
        core::video::player::IPlayer::LoopingMode mode;
        int state;
        char const* tip;
    };
    for (Step const step : {Step{core::video::player::IPlayer::All, 1, "Item Repeat"},
                            Step{core::video::player::IPlayer::One, 2, "Don't repeat"},
                            Step{core::video::player::IPlayer::Off, 0, "Repeat"}}) {
        presenter->onRepeatButtonClicked();
        EXPECT_EQ(player.loopingMode(), step.mode);
        EXPECT_EQ(button("repeat")->currentState().id(), step.state);
        EXPECT_EQ(panel->repeatToolTip(), QString::fromLatin1(step.tip));
    }
    player.setLoopingMode(core::video::player::IPlayer::One);
    settle();
    EXPECT_EQ(button("repeat")->currentState().id(), 2) << "a change made elsewhere";
}

// Muting shows the slider at zero and leaves the player's volume; moving the slider while muted unmutes and sets the
// new volume; a volume set elsewhere moves the slider without changing the player's volume again.
TEST_F(MoviePresenterTest, TheVolumeButtonAndSlider)
{
    core::video::player::Player& player = *layer->player();
    player.unmute();
    player.setVolume(0.6f);
    settle();
    auto* const slider = panel->findChild<ui::controls::Slider*>();
    ASSERT_NE(slider, nullptr);
    EXPECT_NEAR(slider->valueF(), 0.6, 0.011);
    EXPECT_FLOAT_EQ(player.volume(), 0.6f) << "the slider's steps did not round it";

    presenter->onVolumeButtonClicked();
    EXPECT_TRUE(player.isMuted());
    EXPECT_EQ(slider->value(), slider->minimum());
    EXPECT_FLOAT_EQ(player.volume(), 0.6f);
    EXPECT_EQ(button("volume")->currentState().id(), 0);

    slider->setValue(slider->maximum() / 3);
    EXPECT_FALSE(player.isMuted());
    EXPECT_NEAR(player.volume(), slider->valueF(), 0.001);
    EXPECT_EQ(button("volume")->currentState().id(), 1);

    presenter->onVolumeButtonClicked();
    presenter->onVolumeButtonClicked();
    EXPECT_FALSE(player.isMuted());
}

// Once the layer is gone the panel keeps what it showed and its buttons drive nothing.
TEST_F(MoviePresenterTest, ALayerGoneDrivesNothing)
{
    QString const before = panel->timeText();
    int const id = idAt(0);
    addLayer(QRectF(0, 0, 0.5, 0.5));
    ASSERT_TRUE(layers().removeLayer(id));
    layer.reset();
    settle();
    EXPECT_EQ(presenter->layer(), 0);
    EXPECT_FALSE(presenter->isPlaylistMode());
    presenter->onPlayButtonClicked();
    presenter->onNextButtonClicked();
    presenter->onRepeatButtonClicked();
    presenter->onVolumeButtonClicked();
    presenter->onVolumeControlChanged();
    EXPECT_EQ(panel->timeText(), before);
}

} // namespace
