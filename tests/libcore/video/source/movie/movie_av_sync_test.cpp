// Picture and sound of a movie stay together through the real engine: a movie with a white flash and a 1 kHz beep
// at every whole second (25 fps, 48 kHz mono AAC, so its sound is resampled and made stereo on the way) plays in a
// layer of the live box, the mixer playing to a private sound server, while the engine's recorder, a consumer of the
// sample sender, records the composed frames and the mixed sound. In the recording each flash has its beep within 40
// ms.

#include "core/core/core.h"
#include "core/video/recorder/recorder.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/source.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/engine_root.h"
#include "tests/support/movie_probe.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>

VZ_USE_TEST_MAIN(gui_application);

namespace movie_av_sync_test {

namespace files = test_support::movie_files;
namespace probe = test_support::movie;

constexpr int kGenerousMs = 20000;

// Where the composed picture turns bright: above the middle of the darkest and brightest pictures, after being
// below it. The layer need not cover the frame, so a fixed level would not do.
std::vector<double> brightTurns(std::vector<probe::FrameInfo> const& frames)
{
    if (frames.empty())
        return {};
    auto const [low, high] = std::minmax_element(
        frames.begin(), frames.end(), [](auto const& a, auto const& b) { return a.brightness < b.brightness; });
    double const level = (low->brightness + high->brightness) / 2.0;
    std::vector<double> times;
    bool bright = false;
    for (probe::FrameInfo const& frame : frames) {
        bool const now = frame.brightness > level;
        if (now && !bright)
            times.push_back(frame.time);
        bright = now;
    }
    return times;
}

TEST(MovieSourceEngine, FlashesAndBeepsAgreeInTheComposedOutput)
{
    std::signal(SIGPIPE, SIG_IGN);
    test_support::TempFolder folder;
    files::MovieSpec spec;
    spec.seconds = 10.0;
    spec.fps = 25;
    spec.flashes = true;
    spec.audio = files::Audio::Beeps;
    spec.audioRate = 48000;
    spec.audioChannels = 1;
    QString const moviePath = QString::fromStdString((folder.path() / "flashes.mp4").string());
    files::makeNumberedMovie(moviePath, spec);

    // The mixer is paced by a real playback device: a private sound server with its test speakers.
    test_support::PulseStack sound;
    test_support::Root r;
    r.root->settings()->video()->setResolutionEnabled(core::video::resolution::Type::P240, true);
    r.video()->setResolutionType(core::video::resolution::Type::P240);
    core::settings::Recordings* const recordings = r.root->settings()->recordings();
    recordings->setFolder(QString::fromStdString((folder.path() / "recordings").string()));
    QDir().mkpath(recordings->folder());
    recordings->setType(core::settings::RecordingType::Mp4);
    core::video::Recorder* const recorder = r.root->recorder();
    QSignalSpy files(recorder, &core::video::Recorder::filesCreated);
    recorder->start();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return recorder->state() == core::media::recorder::State::Recording; }, kGenerousMs));

    core::video::box::ICollection* const collection = r.video()->boxCollection();
    core::video::box::IBox* const live = collection->boxByID(collection->liveBoxID());
    ASSERT_TRUE(live);
    auto const layer = live->activeLayer();
    ASSERT_TRUE(layer);
    layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
    ASSERT_TRUE(layer->player()->playlist()->pushSource(
        QSharedPointer<core::video::source::info::MovieInfo>::create(moviePath)));
    layer->player()->play();

    // Until the movie has played out (its position reaches 1), plus a moment for the last frames to be written.
    bool const ended = QTest::qWaitFor(
        [&] {
            auto const source = layer->player()->currentSource();
            return source && source->type() == core::video::source::info::Type::Movie && source->position() >= 1.0f;
        },
        25000);
    QTest::qWait(300);
    recorder->stop();
    ASSERT_TRUE(files.wait(kGenerousMs));
    EXPECT_TRUE(ended) << "the movie did not play to its end";
    QString const recorded = files.front().front().toStringList().value(0);
    ASSERT_FALSE(recorded.isEmpty());

    std::vector<double> const flashes = brightTurns(probe::frames(recorded));
    std::vector<double> const beeps = probe::beepTimes(probe::sound(recorded));
    QString times;
    for (std::size_t i = 0; i < std::max(flashes.size(), beeps.size()); ++i)
        times += QStringLiteral("flash %1 s, beep %2 s\n")
                     .arg(i < flashes.size() ? flashes[i] : -1.0, 0, 'f', 3)
                     .arg(i < beeps.size() ? beeps[i] : -1.0, 0, 'f', 3);
    SCOPED_TRACE(times.toStdString());
    EXPECT_EQ(flashes.size(), 10u);
    EXPECT_EQ(beeps.size(), 10u);
    for (double const flash : flashes) {
        double nearest = 1e9;
        for (double const beep : beeps)
            if (std::fabs(beep - flash) < std::fabs(nearest - flash))
                nearest = beep;
        EXPECT_NEAR(nearest, flash, 0.040) << "the flash at " << flash << " s";
    }
    if (flashes.size() > 2) {
        QString const pictures = qEnvironmentVariable("VZ_TEST_PICTURES");
        QDir().mkpath(pictures);
        EXPECT_TRUE(probe::savePicture(recorded, flashes[2] + 0.01, pictures + QStringLiteral("/movie_flash.png")));
    }
}

} // namespace movie_av_sync_test
