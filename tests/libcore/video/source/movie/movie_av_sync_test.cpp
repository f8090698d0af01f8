// Picture and sound of a movie stay together through the real engine: a movie with a white flash and a 1 kHz beep
// at every whole second (25 fps, 48 kHz mono AAC, so its sound is resampled and made stereo on the way) plays in a
// layer of the live box, the mixer playing to a private sound server. The composed frames and the mixed blocks are
// taken as the engine hands them out (its video and audio renderers, called right after the sample sender's
// consumers, with the recorder as a consumer so that frames are composed): each flash comes within 40 ms of its beep.
//
// Both are timed on the machine's steady clock as they come out. The recording itself places its sound by the count
// of samples and its pictures by the steady clock, so a sound device whose clock runs a little apart from the machine's
// shows there as a slow drift that is not the movie's.

#include "core/core/core.h"
#include "core/video/recorder/recorder.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/i_custom_audio_render.h"
#include "libcore/media/image_sample.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/i_custom_video_render.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/source.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/engine_root.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <mutex>
#include <utility>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace movie_av_sync_test {

namespace files = test_support::movie_files;

constexpr int kGenerousMs = 20000;

double steadyNowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The mean of the red, green and blue bytes over a sparse grid of the picture.
double meanBrightness(QImage const& image)
{
    if (image.isNull())
        return 0;
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 4) {
        QRgb const* row = reinterpret_cast<QRgb const*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 4) {
            sum += qRed(row[x]) + qGreen(row[x]) + qBlue(row[x]);
            ++count;
        }
    }
    return count ? sum / (3.0 * count) : 0;
}

// Takes every composed frame and every mixed block as they come out of the engines, with the steady time they came.
class OutputTaker : public core::video::ICustomVideoRender, public core::audio::ICustomAudioRender
{
public:
    bool render(std::shared_ptr<core::media::ImageSample> const& frame) override
    {
        double const now = steadyNowMs();
        double const brightness = frame ? meanBrightness(frame->image()) : 0;
        std::lock_guard<std::mutex> lock(m_lock);
        if (brightness > 200 && m_lastBrightness <= 200) {
            m_flashes.push_back(now);
            if (m_flashes.size() == 3)
                m_flashPicture = frame->image().copy();
        }
        m_lastBrightness = brightness;
        return true;
    }
    bool isActive() const override { return true; }

    void render(float const* samples, unsigned int frames, long long) override
    {
        double const now = steadyNowMs();
        std::lock_guard<std::mutex> lock(m_lock);
        for (unsigned int i = 0; i < frames; ++i) {
            float const level = std::fabs(samples[2 * i]);
            // A beep starts after at least 100 ms of silence.
            if (level > 0.05f) {
                if (m_quietFrames > 4410)
                    m_beeps.push_back(now + i * 1000.0 / 44100.0);
                m_quietFrames = 0;
            } else {
                ++m_quietFrames;
            }
        }
    }
    bool isActive() override { return true; }

    std::vector<double> flashes() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_flashes;
    }
    std::vector<double> beeps() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_beeps;
    }
    QImage flashPicture() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_flashPicture;
    }

private:
    mutable std::mutex m_lock;
    double m_lastBrightness = 0;
    unsigned long m_quietFrames = 0;
    std::vector<double> m_flashes;
    std::vector<double> m_beeps;
    QImage m_flashPicture;
};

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
    // A flash shows in the first frame composed after the mixer reached its sound: at 60 frames a second that
    // frame comes within 17 ms, so what is measured is the movie's pacing rather than the frame rate's step.
    r.root->settings()->video()->setFps(60);
    core::settings::Recordings* const recordings = r.root->settings()->recordings();
    recordings->setFolder(QString::fromStdString((folder.path() / "recordings").string()));
    QDir().mkpath(recordings->folder());
    recordings->setType(core::settings::RecordingType::Mp4);
    core::video::Recorder* const recorder = r.root->recorder();
    QSignalSpy files(recorder, &core::video::Recorder::filesCreated);
    // The playback device fills its buffer at once when its stream starts, pulling that much sound in a burst; the
    // movie starts once the mixer runs at the device's pace.
    QTest::qWait(1500);
    recorder->start();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return recorder->state() == core::media::recorder::State::Recording; }, kGenerousMs));

    OutputTaker taker;
    r.video()->registerRenderer(&taker);
    r.root->audioCore()->registerRenderer(&taker);

    core::video::box::ICollection* const collection = r.video()->boxCollection();
    core::video::box::IBox* const live = collection->boxByID(collection->liveBoxID());
    ASSERT_TRUE(live);
    auto const layer = live->activeLayer();
    ASSERT_TRUE(layer);
    layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
    ASSERT_TRUE(layer->player()->playlist()->pushSource(
        QSharedPointer<core::video::source::info::MovieInfo>::create(moviePath)));
    layer->player()->play();

    // Until the movie has played out (its position reaches 1), plus a moment for the last frames to come out.
    bool const ended = QTest::qWaitFor(
        [&] {
            auto const source = layer->player()->currentSource();
            return source && source->type() == core::video::source::info::Type::Movie && source->position() >= 1.0f;
        },
        25000);
    QTest::qWait(300);
    r.video()->deleteRenderer(&taker);
    r.root->audioCore()->deleteRenderer(&taker);
    recorder->stop();
    ASSERT_TRUE(files.wait(kGenerousMs));
    EXPECT_TRUE(ended) << "the movie did not play to its end";

    std::vector<double> const flashes = taker.flashes();
    std::vector<double> const beeps = taker.beeps();
    double const origin = !beeps.empty() ? beeps.front() : !flashes.empty() ? flashes.front() : 0;
    QString times;
    for (std::size_t i = 0; i < std::max(flashes.size(), beeps.size()); ++i)
        times += QStringLiteral("flash %1 ms, beep %2 ms\n")
                     .arg(i < flashes.size() ? flashes[i] - origin : -1.0, 0, 'f', 1)
                     .arg(i < beeps.size() ? beeps[i] - origin : -1.0, 0, 'f', 1);
    SCOPED_TRACE(times.toStdString());
    // The first flash may come while the layer still fades the movie in, and the end may add a beep of the
    // next pass: at least nine of the ten each way.
    EXPECT_GE(flashes.size(), 9u);
    EXPECT_GE(beeps.size(), 9u);
    for (double const flash : flashes) {
        double nearest = 1e18;
        for (double const beep : beeps)
            if (std::fabs(beep - flash) < std::fabs(nearest - flash))
                nearest = beep;
        EXPECT_NEAR(nearest, flash, 40.0) << "the flash at " << flash - origin << " ms";
    }
    QImage const picture = taker.flashPicture();
    if (!picture.isNull()) {
        QString const pictures = qEnvironmentVariable("VZ_TEST_PICTURES");
        QDir().mkpath(pictures);
        EXPECT_TRUE(picture.save(pictures + QStringLiteral("/movie_flash.png")));
    }
}

} // namespace movie_av_sync_test
