#include "libcore/media/image_sample.h"
#include "libcore/video/source/info/movie_info.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/layer_controls/controls_fixture.h"
#include "ui/controls/iconed_button.h"
#include "ui/tools/common/progress_slider.h"
#include "ui/video/movie/control_panel.h"
#include "ui/video/movie/movie_control.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using controls_fixture::LayerPtr;
using ui::video::MovieControl;

// Frames of this movie are flat grey, 6 luma steps darker per frame from 235: the grey of the composed frame tells
// which frame the layer shows, in the full or the limited range, whichever the first frame reads in.
constexpr int movieFrames = 30;
constexpr int movieRate = 2;

// A movie plays as the sound device pulls its mix: the engine gets a sound server of the test's own.
class MovieControlTest : public controls_fixture::LiveControlsTest
{
protected:
    void SetUp() override
    {
        sound = std::make_unique<test_support::PulseStack>(test_support::PulseStack::Server::PulseAudio);
        LiveControlsTest::SetUp();
    }

    void TearDown() override
    {
        LiveControlsTest::TearDown();
        sound.reset();
    }

    QString writeRampMovie()
    {
        QString const path = folder.filePath(QStringLiteral("ramp.mp4"));
        test_support::runProgram(test_support::ffmpegProgram(),
                                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                  QStringLiteral("nullsrc=s=64x48:r=%1:d=%2,geq=lum='235-N*6':cb=128:cr=128")
                                      .arg(movieRate)
                                      .arg(movieFrames / movieRate),
                                  "-pix_fmt", "yuv420p", "-c:v", "libx264", "-g", "1", path});
        EXPECT_TRUE(QFileInfo::exists(path));
        return path;
    }

    // The layer plays the file, over the whole picture.
    bool playFile(LayerPtr const& layer, QString const& path)
    {
        auto const info = QSharedPointer<core::video::source::info::MovieInfo>::create(path);
        core::video::player::Player& player = *layer->player();
        return test_support::showSource(
            player, info, [&] { return player.currentSource() && player.currentSource()->info() == info; }, 40,
            std::chrono::milliseconds(20));
    }

    MovieControl* movieControl() const { return controlsOf<MovieControl>().value(0); }

    // The grey at the centre of the composed live frame; -1 without a frame.
    int centreGrey() const
    {
        auto const frame = video()->currentLiveFrame();
        if (!frame || frame->image().isNull())
            return -1;
        QImage const& image = frame->image();
        return qGreen(image.pixel(image.width() / 2, image.height() / 2));
    }

    // The grey the frames keep for a while, once they stand still.
    int steadyGrey()
    {
        int last = -2;
        int same = 0;
        test_support::eventuallyRunningEvents(
            [&] {
                QTest::qWait(60);
                int const now = centreGrey();
                same = now == last ? same + 1 : 0;
                last = now;
                return same >= 4;
            },
            5000);
        return last;
    }

    // The frame the layer shows, by the grey the first frame read in: 235 in the full range, 255 in the limited
    // one.
    double frameShown() const
    {
        bool const limited = firstGrey > 245;
        return ((limited ? 255.0 : 235.0) - centreGrey()) / (limited ? 6.0 * 255 / 219 : 6.0);
    }

    bool changing(int within = 3000) const
    {
        int const first = centreGrey();
        return test_support::eventuallyRunningEvents([&] { return centreGrey() != first; }, within);
    }

    QTemporaryDir folder;
    int firstGrey = 0;
    std::unique_ptr<test_support::PulseStack> sound;
};

// Over a playing movie the control covers the layer; the pointer on the layer shows the panel and its leaving
// hides it. Play/pause stops the movie's frames and lets them go on; a click at half the bar shows the frame at half
// the duration, within 2 frames.
TEST_F(MovieControlTest, ThePanelDrivesThePlayingMovie)
{
    LayerPtr const layer = addLayer(QRectF(0, 0, 1, 1));
    ASSERT_TRUE(playFile(layer, writeRampMovie()));
    layer->player()->setLoopingMode(core::video::player::IPlayer::One);
    layer->player()->play();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return centreGrey() > 200; }));
    firstGrey = centreGrey();
    MovieControl* const control = movieControl();
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return control->isVisible(); }));
    EXPECT_EQ(control->geometry(), manager->rect());
    ui::video::movie::ControlPanel* const panel = control->panel();
    EXPECT_FALSE(panel->isVisible()) << "not before the pointer comes";

    ASSERT_TRUE(pointerAt(QPointF(0.5, 0.3)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return panel->isVisible(); }, 3000));
    EXPECT_EQ(panel->geometry(), QRect(3, 360 - 44 - 3, 640 - 6, 44));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        return panel->timeText().endsWith(QStringLiteral("/00:15"));
    })) << panel->timeText().toStdString();

    auto* const play = panel->findChild<QWidget*>(QStringLiteral("play"))->findChild<ui::controls::IconedButton*>();
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(changing()) << "the movie plays";
    EXPECT_EQ(play->currentState().id(), 1) << "shows pause";
    ASSERT_TRUE(pointerTo(play->mapToGlobal(play->rect().center())));
    ASSERT_TRUE(test_support::runXdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return layer->player()->isPaused(); }, 3000));
    EXPECT_EQ(play->currentState().id(), 0) << "shows play";
    int const held = steadyGrey();
    EXPECT_FALSE(changing(1200)) << "the frames stand still at " << held;
    ASSERT_TRUE(test_support::runXdotool({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !layer->player()->isPaused(); }, 3000));
    EXPECT_TRUE(changing()) << "the frames go on";

    // A click at half the bar while the movie plays shows the frame at half the duration, within 2 frames.
    auto* const bar = panel->getProgressSlider().data();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(pointerTo(bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() / 2))));
    ASSERT_TRUE(test_support::runXdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            double const at = layers().playbackPosition(idAt(0)).value_or(0);
            return at > 0.45 && at < 0.55;
        },
        3000))
        << layers().playbackPosition(idAt(0)).value_or(-1);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return frameShown() > 8; }, 3000)) << frameShown();
    EXPECT_NEAR(frameShown(), movieFrames * 0.5, 2.0) << "grey " << centreGrey() << ", first " << firstGrey;
    EXPECT_TRUE(panel->timeText().startsWith(QStringLiteral("00:07/")) ||
                panel->timeText().startsWith(QStringLiteral("00:08/")))
        << panel->timeText().toStdString();

    ASSERT_TRUE(pointerAt(QPointF(0.5, 0.3)));
    park();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !panel->isVisible(); }, 3000))
        << "the pointer left the layer";
}

// A movie that does not open, and a layer that plays no movie, keep the control hidden; one that plays a movie
// again shows it.
TEST_F(MovieControlTest, AMovieThatFailsKeepsTheControlHidden)
{
    LayerPtr const layer = addLayer(QRectF(0, 0, 1, 1));
    MovieControl* const control = movieControl();
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->isVisible()) << "a colour";

    QString const broken = folder.filePath(QStringLiteral("broken.mp4"));
    ASSERT_TRUE(test_support::writeFile(broken, test_support::randomBytes(4096)));
    ASSERT_TRUE(playFile(layer, broken));
    ASSERT_EQ(layer->player()->currentSource()->state(), core::video::source::Source::Failed);
    settle(100);
    EXPECT_TRUE(layers().activeSourceFailed(idAt(0)));
    EXPECT_FALSE(control->isVisible()) << "a movie that failed";
    ASSERT_TRUE(pointerAt(QPointF(0.5, 0.5)));
    EXPECT_FALSE(control->panel()->isVisible());

    ASSERT_TRUE(playFile(layer, writeRampMovie()));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return control->isVisible(); }));
    EXPECT_FALSE(layers().activeSourceFailed(idAt(0)));
}

// A layer of 56 units or lower never shows the panel; a layer under 76 units shows it without the seek bar.
TEST_F(MovieControlTest, ALowLayerShowsNoPanelOrOneWithoutTheBar)
{
    LayerPtr const layer = addLayer(QRectF(0, 0, 1, 1));
    ASSERT_TRUE(playFile(layer, writeRampMovie()));
    MovieControl* const control = movieControl();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return control->isVisible(); }));
    ASSERT_TRUE(layers().setGeometry(idAt(0), QRectF(0, 0, 1, 56.5 / 360)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return control->height() == 56; }))
        << control->height() << " " << layer->geometry().height() * 360 << " " << layer->isLocked();
    ASSERT_TRUE(pointerAt(QPointF(0.5, 20.0 / 360)));
    settle(200);
    EXPECT_FALSE(control->panel()->isVisible());
    park();

    ASSERT_TRUE(layers().setGeometry(idAt(0), QRectF(0, 0, 1, 70.5 / 360)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return control->height() == 70; }));
    ASSERT_TRUE(pointerAt(QPointF(0.5, 20.0 / 360)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return control->panel()->isVisible(); }, 3000));
    EXPECT_EQ(control->panel()->height(), 32);
    EXPECT_FALSE(control->panel()->findChild<QWidget*>(QStringLiteral("progress"))->isVisibleTo(control->panel()));
}

// The control over a movie layer takes only its panel's clicks: a drag on the rest of the layer still moves the layer.
TEST_F(MovieControlTest, AMovieLayerStillFollowsADrag)
{
    LayerPtr const layer = addLayer(QRectF(0, 0, 1, 1));
    ASSERT_TRUE(playFile(layer, writeRampMovie()));
    MovieControl* const control = movieControl();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return control->isVisible(); }));
    ASSERT_TRUE(layers().setGeometry(idAt(0), QRectF(0.25, 0.25, 0.5, 0.5)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return control->geometry() == QRect(160, 90, 320, 180); }));
    QRectF const start = layer->geometry();
    QPoint const from = globalAt(QPointF(0.5, 0.4));
    QStringList arguments{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                          QStringLiteral("sleep"),     QStringLiteral("0.1"),     QStringLiteral("mousedown"),
                          QStringLiteral("1")};
    for (int step = 1; step <= 8; ++step)
        arguments << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
                  << QString::number(from.x() + 10 * step) << QString::number(from.y());
    arguments << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mouseup") << QStringLiteral("1");
    ASSERT_TRUE(test_support::runXdotoolRunningEvents(arguments));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return layer->geometry().x() > start.x() + 0.05; }, 3000))
        << layer->geometry().x();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return control->x() > 160 + 30; }, 3000))
        << "the control follows its layer";
}

} // namespace
