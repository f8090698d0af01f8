// The reading thread on the OpenGL back-end, Mesa under the test's own X server: pictures are uploaded and
// converted into pooled textures on the render task thread, and queued there.

#include "libcore/media/misc/mac/async_video_reader.h"
#include "libcore/media/misc/mac/video_reader.h"
#include "libcore/media/misc/mac/video_track.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "tests/libcore/video/core_test_support.h"
#include "tests/libcore/video/gl/gl_transfer_environment.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"

#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace async_video_reader_gl_tests {

using core::media::ImageSample;
using core::media::IVideoSample;
using core::media::misc::mac::AsyncVideoReader;
using core::media::misc::mac::AsyncVideoReaderCallback;
using core::media::misc::mac::VideoReader;
using core::media::misc::mac::VideoTrack;
namespace movies = test_support::movie_files;
using namespace std::chrono_literals;

// Notes the threads that queue pictures.
struct ThreadNoting : AsyncVideoReaderCallback
{
    void onTrackStarted() override { ++started; }
    void onTrackError() override { ++errors; }
    void onBufferUpdated() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(QThread::currentThread()->objectName().toStdString());
        ++updates;
    }
    std::set<std::string> queuingThreads()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return threads;
    }
    std::atomic<int> started{0};
    std::atomic<int> errors{0};
    std::atomic<int> updates{0};
    std::mutex mutex;
    std::set<std::string> threads;
};

// Mean difference of the colour channels of two pictures of one size, 0 to 255.
double meanDifference(QImage const& a, QImage const& b)
{
    QImage const x = a.convertToFormat(QImage::Format_RGB32);
    QImage const y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        auto const* const p = reinterpret_cast<QRgb const*>(x.constScanLine(row));
        auto const* const q = reinterpret_cast<QRgb const*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

// Every picture of a short H.264 movie arrives converted, in order, each ending where the next begins and the
// last at the duration, also when the user held every texture of the pool for a while; the converted texture
// shows what the CPU path shows.
TEST(AsyncVideoReaderGlTest, ConvertsOnTheRenderTaskThread)
{
    test_support::TempFolder folder;
    QString const movie = QString::fromStdString((folder.path() / "movie.mp4").string());
    movies::MovieSpec spec;
    spec.seconds = 1.2;
    spec.cornerMarker = true;
    movies::makeNumberedMovie(movie, spec);

    video_core_test::Engine engine(core::video::RenderType::OpenGL);
    engine.init();
    ASSERT_EQ(engine.core->renderType(), core::video::RenderType::OpenGL) << "no OpenGL here";
    ASSERT_TRUE(engine.core->uiContext() && engine.core->uiContext()->isGpuAccelerated());

    struct Times
    {
        long long start;
        long long end;
        core::media::VideoSampleType type;
        QSize size;
    };
    std::vector<Times> times;
    std::vector<std::shared_ptr<IVideoSample>> held;
    ThreadNoting callback;
    auto popAll = [&](AsyncVideoReader& reader, bool keep) {
        while (std::shared_ptr<IVideoSample> sample = reader.popNextSample()) {
            times.push_back(
                {sample->startTime().count(), sample->endTime().count(), sample->m_sampleType, sample->size()});
            if (keep || held.empty()) {
                held.push_back(std::move(sample));
            }
        }
    };
    {
        AsyncVideoReader reader(movie, 0, &callback, engine.core.get());
        // Holding every popped texture empties the pool of 18: reading pauses, nothing is dropped meanwhile.
        int last = -1;
        ASSERT_TRUE(video_core_test::waitFor(
            [&] {
                popAll(reader, true);
                bool const still = int(times.size()) == last && last > 0;
                last = int(times.size());
                std::this_thread::sleep_for(100ms);
                return still;
            },
            20000));
        EXPECT_LE(held.size(), 18u);
        EXPECT_GE(held.size(), 16u);
        EXPECT_LT(reader.position(), reader.duration());
        // Letting them go (but the first) lets reading go on to the end.
        held.resize(1);
        ASSERT_TRUE(video_core_test::waitFor(
            [&] {
                popAll(reader, false);
                return reader.position() == reader.duration();
            },
            20000))
            << times.size() << " pictures";
        EXPECT_EQ(reader.position(), 1200u);
        EXPECT_EQ(callback.errors.load(), 0);
    }
    EXPECT_EQ(callback.queuingThreads(), std::set<std::string>{"Task Manager Thread"});
    std::string starts;
    for (Times const& t : times) {
        starts += std::to_string(t.start) + " ";
    }
    ASSERT_EQ(times.size(), 30u) << starts;
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(times[i].type, core::media::VideoSampleType::Texture);
        EXPECT_EQ(times[i].size, QSize(320, 240));
        EXPECT_EQ(times[i].start, (long long)i * 40);
        long long const next = i + 1 < times.size() ? times[i + 1].start : 1200;
        EXPECT_EQ(times[i].end, next) << i;
    }

    VideoReader cpu(movie, 0, false);
    std::shared_ptr<IVideoSample> const first = cpu.readNextSample();
    ASSERT_TRUE(first);
    QImage const expected = static_cast<ImageSample&>(*first).image().copy();

    engine.core->uiContext()->makeCurrent();
    auto* const texture =
        static_cast<core::gl::Texture*>(static_cast<core::media::TextureSample&>(*held.front()).texture());
    ASSERT_NE(texture, nullptr);
    QImage const converted = gl_transfer_test::readBack(*texture).convertToFormat(QImage::Format_RGB32);
    engine.core->uiContext()->doneCurrent();
    test_support::keepPicture(converted, "async_video_reader_gl_converted");
    test_support::keepPicture(expected, "async_video_reader_gl_cpu");
    ASSERT_EQ(converted.size(), expected.size());
    EXPECT_EQ(movies::frameNumber(converted), 0);
    EXPECT_EQ(movies::markerCorner(converted), movies::markerCorner(expected));
    EXPECT_LT(meanDifference(converted, expected), 8.0);

    held.clear();
}

// Seeks while pictures are being converted replace the reader with its conversions in flight: nothing of the old
// readers reaches the track afterwards, and the pictures after the last seek start where it asked, converted.
TEST(AsyncVideoReaderGlTest, SeeksWhileConverting)
{
    test_support::TempFolder folder;
    QString const movie = QString::fromStdString((folder.path() / "seek.mp4").string());
    movies::MovieSpec spec;
    spec.seconds = 3;
    movies::makeNumberedMovie(movie, spec);

    video_core_test::Engine engine(core::video::RenderType::OpenGL);
    engine.init();
    ASSERT_EQ(engine.core->renderType(), core::video::RenderType::OpenGL) << "no OpenGL here";
    {
        VideoTrack track(movie, 0, engine.core.get());
        unsigned int current = 0;
        for (unsigned int position : {400u, 1600u, 200u, 2400u, 1000u}) {
            // Some pictures of the current reader converted and queued, more on their way.
            ASSERT_TRUE(video_core_test::waitFor([&] { return track.bufferedPosition() >= current + 120; }, 20000));
            current = position;
            // A picture taken and held across the seek, as a layer still shows one.
            std::shared_ptr<IVideoSample> const shown = track.popNextSample();
            track.setPosition(position);
            EXPECT_TRUE(track.isCreating() || track.isCreated());
        }
        std::vector<long long> starts;
        ASSERT_TRUE(video_core_test::waitFor(
            [&] {
                while (std::shared_ptr<IVideoSample> sample = track.popNextSample()) {
                    EXPECT_EQ(sample->m_sampleType, core::media::VideoSampleType::Texture);
                    starts.push_back(sample->startTime().count());
                }
                return track.position() == 3000u;
            },
            20000));
        ASSERT_FALSE(starts.empty());
        EXPECT_EQ(starts.front(), 1000);
        EXPECT_EQ(starts.size(), 50u);
        EXPECT_EQ(track.error(), 0);
    }
}

} // namespace async_video_reader_gl_tests
