/*
 * Runs a web-video source against test servers, checking its state, picture, sound, position and
 * error text. A test first tells the servers how to answer, then builds the source, which starts
 * out loading, and, unless loading itself is under test, waits for it to settle before looking
 * further. Sound is pulled by hand through readAudio, and those reads also move the picture on, so
 * a test that wants a frame has to read sound first. The last test goes through the factory
 * instead of the constructor and compares picture sizes to see which stream was chosen.
 */
#include "libcore/video/source/youtube_source.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/source/factory.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/youtube_info.h"
#include "libcore/video/source/movie_source.h"
#include "tests/libcore/media/youtube/web_video_servers.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace youtube_source_test {

using core::video::source::Source;
using core::video::source::Youtube;
using core::video::source::info::YoutubeInfo;
using web_video_servers::Streams;
using web_video_servers::WebVideoServers;

// Sound frames per second. A frame is two interleaved floats, so a 20 ms block is 44100 / 50 = 882
// frames, or 1764 floats.
constexpr unsigned int kRate = 44100;

// Marks every text of one context, and only of that one, so a test sees which context a text was looked up in.
class ContextMarker : public QTranslator
{
public:
    // Only the pointer is kept, so the string must outlive the marker; the tests pass literals.
    explicit ContextMarker(char const* context) : m_context(context) {}
    // No translation file is loaded, so the base class would report an empty translator, for which
    // installTranslator returns false.
    bool isEmpty() const override { return false; }
    QString translate(char const* context, char const* sourceText, char const* = nullptr, int = -1) const override
    {
        // A null string tells Qt that this translator has no entry, so it asks the next one and in
        // the end falls back to the source text.
        if (qstrcmp(context, m_context) != 0)
            return {};
        return QStringLiteral("[%1] %2").arg(QLatin1String(context), QString::fromUtf8(sourceText));
    }

private:
    char const* m_context;
};

// The quality is cast without a range check, so a test can also pass a number outside the known
// ones, such as 7.
QSharedPointer<YoutubeInfo> webVideoInfo(int quality = 1)
{
    return QSharedPointer<YoutubeInfo>::create(QString::fromUtf8(web_video_servers::kPageUrl),
                                               QStringLiteral("A web video"),
                                               static_cast<YoutubeInfo::Quality>(quality));
}

// Each call gives a new canvas of the same size and format, so comparing a drawn canvas with a
// fresh one comes down to the pixels.
QImage whiteCanvas()
{
    QImage image(QSize(160, 120), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The source drawn onto a white canvas.
QImage drawnOnce(Source& source, QRect* painted = nullptr)
{
    QImage image = whiteCanvas();
    core::video::helpers::Painter painter(&image);
    source.draw(&painter, QRectF(0, 0, 160, 120), nullptr, painted);
    return image;
}

// Waits for loading to end, not for the wanted state, so a source that fails where Ready was
// expected is reported at once and not after the whole timeout. If loading never ends, the state
// is still Loading and a test asking for Ready or Failed gets false.
bool settlesIn(Source const& source, int state, int timeoutMs = 15000)
{
    test_support::eventually([&] { return source.state() != Source::Loading; }, timeoutMs);
    return source.state() == state;
}

std::vector<float> readSound(Source& source, unsigned int frames)
{
    // Filled with a value readAudio never leaves behind, so a short fill shows.
    std::vector<float> buffer(std::size_t(frames) * 2, 7.0f);
    source.readAudio(buffer.data(), frames);
    return buffer;
}

// The start is an index into the floats, not a frame number: a caller that counts frames passes
// twice the count. An empty range counts as silent.
bool silent(std::vector<float> const& sound, std::size_t from = 0)
{
    return std::all_of(sound.begin() + std::ptrdiff_t(from), sound.end(), [](float v) { return v == 0.0f; });
}

// Reads 20 ms blocks as a mixer would until the tone is heard; false when it never is.
bool hearsTheTone(Source& source, int timeoutMs = 10000)
{
    // Each poll uses up the next 882 frames, so waiting here also moves the playback and the
    // current picture on.
    return test_support::eventually(
        [&] {
            std::vector<float> const block = readSound(source, kRate / 50);
            // The level is taken over the whole block, so a stray sample is not mistaken for the
            // tone: a single 1.0 among 882 zeros gives about 0.03, well under 0.1.
            return test_support::audio_files::rms(block.data(), kRate / 50, 2, 0) > 0.1;
        },
        timeoutMs);
}

class WebVideoLayer : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so answers set in one do not reach the next.
    // As a member it also outlives the sources, which are locals of the test bodies.
    WebVideoServers servers;
};

TEST_F(WebVideoLayer, FailedVideoShowsNoiseAndItsErrorTranslatedInTheWebVideoContext)
{
    servers.useResolverPath("/html");
    Youtube source(nullptr, webVideoInfo(), 3);
    ASSERT_TRUE(settlesIn(source, Source::Failed));
    EXPECT_EQ(source.errorMessage(), QStringLiteral("Invalid source media."));

    QRect painted;
    QImage const noise = drawnOnce(source, &painted);
    EXPECT_NE(noise, whiteCanvas()) << "noise is drawn over the layer";
    test_support::keepPicture(noise, QStringLiteral("web_video_failed_noise"));

    ContextMarker movieContext("Movie");
    ContextMarker webVideoContext("Youtube");
    QCoreApplication::installTranslator(&movieContext);
    // The message is looked up when it is asked for, not when the load fails: the same failed
    // source changes its text as translators are installed.
    EXPECT_EQ(source.errorMessage(), QStringLiteral("Invalid source media.")) << "not the movie kind's context";
    QCoreApplication::installTranslator(&webVideoContext);
    EXPECT_EQ(source.errorMessage(), QStringLiteral("[Youtube] Invalid source media."));

    QImage overlay(QSize(320, 120), QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::black);
    {
        // The inner scope ends the painting before the picture is compared and kept.
        QPainter painter(&overlay);
        source.drawForUser(&painter, QRectF(0, 0, 320, 120));
    }
    QImage black(overlay.size(), overlay.format());
    black.fill(Qt::black);
    EXPECT_NE(overlay, black) << "the text is drawn";
    test_support::keepPicture(overlay, QStringLiteral("web_video_failed_text"));
    QCoreApplication::removeTranslator(&webVideoContext);
    QCoreApplication::removeTranslator(&movieContext);
}

TEST_F(WebVideoLayer, LoadingVideoDrawsNothingIsSilentAndHasPositionZero)
{
    // The checks below mean something only while the source is still loading, and this resolver
    // path holds it there.
    servers.useResolverPath("/sleep");
    Youtube source(nullptr, webVideoInfo(), 3);
    EXPECT_EQ(source.state(), Source::Loading);
    EXPECT_EQ(drawnOnce(source), whiteCanvas()) << "no noise and no picture while loading";
    EXPECT_TRUE(source.errorMessage().isEmpty());
    // The buffer starts out at 7.0, so this shows that zeros are really written while there is no
    // sound yet.
    EXPECT_TRUE(silent(readSound(source, 512)));
    EXPECT_EQ(source.duration(), 0u);
    EXPECT_EQ(source.position(), 0.0f);
    // A seek during loading leaves no trace in the position, which stays at 0.
    source.setPosition(0.5f);
    EXPECT_EQ(source.position(), 0.0f);
    EXPECT_EQ(source.currentFrame(), nullptr);
    EXPECT_EQ(source.frameSize(), QSize(-1, -1));
    EXPECT_FALSE(source.hasAudio());
}

TEST_F(WebVideoLayer, ThePictureShownIsTheOneHeardAndPauseKeepsItInSilence)
{
    servers.answer({{18, servers.streamUrl(Streams::kStandard)}});
    Youtube source(nullptr, webVideoInfo(), 3);
    ASSERT_TRUE(settlesIn(source, Source::Ready));
    EXPECT_TRUE(source.hasAudio());
    EXPECT_EQ(source.frameSize(), QSize(320, 240));
    EXPECT_EQ(drawnOnce(source), whiteCanvas()) << "nothing is shown before a frame is heard";
    source.play();
    EXPECT_FALSE(source.isPaused());
    ASSERT_TRUE(hearsTheTone(source));

    // Reading on moves the picture on: the mixer is the clock.
    std::shared_ptr<core::media::IVideoSample> const first = source.currentFrame();
    // The shared pointer keeps this frame alive after the source has moved on, so its start time
    // can still be compared below.
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(test_support::eventually([&] {
        readSound(source, kRate / 50);
        auto const now = source.currentFrame();
        return now && now->startTime() > first->startTime();
    }));
    QImage const shown = drawnOnce(source);
    EXPECT_NE(shown, whiteCanvas());
    test_support::keepPicture(shown, QStringLiteral("web_video_playing"));

    // The layer's crop picks the part of the picture that is drawn.
    source.setCroppedRect(QRectF(0.5, 0.0, 0.5, 0.5));
    EXPECT_EQ(source.croppedRect(), QRectF(0.5, 0.0, 0.5, 0.5));
    QImage croppedCanvas = whiteCanvas();
    QSizeF drawnSize;
    {
        core::video::helpers::Painter painter(&croppedCanvas);
        source.draw(&painter, QRectF(0, 0, 160, 120), &drawnSize, nullptr);
    }
    // The crop is the top right quarter, 160 x 120 of the 320 x 240 picture. It has the shape of
    // the target, so it fills the whole 160 x 120.
    EXPECT_EQ(drawnSize, QSizeF(160, 120));
    test_support::keepPicture(croppedCanvas, QStringLiteral("web_video_playing_cropped"));

    source.pause();
    EXPECT_TRUE(source.isPaused());
    std::shared_ptr<core::media::IVideoSample> const atPause = source.currentFrame();
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(silent(readSound(source, kRate / 50))) << "read " << i;
        // Pointers are compared: the very same frame must stay current. The sleeps let about 200
        // ms of real time pass, so a picture that followed the wall clock would show up here.
        EXPECT_EQ(source.currentFrame(), atPause);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    source.play();
    EXPECT_TRUE(hearsTheTone(source));
}

TEST_F(WebVideoLayer, FramesRunningOutPartWayGiveTheCopiedPartThenSilence)
{
    servers.answer({{18, servers.streamUrl(Streams::kStandard)}});
    Youtube source(nullptr, webVideoInfo(), 3);
    ASSERT_TRUE(settlesIn(source, Source::Ready));
    source.play();
    ASSERT_TRUE(hearsTheTone(source));
    // Nothing is read during this pause, which gives the player time to get some frames ready.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // Far more than the player can have ready: the stream runs in real time.
    unsigned int const frames = 2 * kRate;
    std::vector<float> const sound = readSound(source, frames);
    std::size_t heard = 0;
    // This stops at the first frame where both samples are zero, which may be a mere zero
    // crossing, so the count is only required to be above 0.
    while (heard < frames && std::fabs(sound[heard * 2]) + std::fabs(sound[heard * 2 + 1]) > 0.0f)
        ++heard;
    // The tone crosses zero now and then; what counts is where the sound ends for good.
    std::size_t end = frames;
    // With end frames kept, the last one sits at end * 2 - 2 and end * 2 - 1; for end = 88200
    // those are the floats 176398 and 176399.
    while (end > 0 && sound[end * 2 - 2] == 0.0f && sound[end * 2 - 1] == 0.0f)
        --end;
    EXPECT_GT(end, kRate / 100) << "the frames at hand are copied";
    // The sound must stop before frame 88200 - 22050 = 66150. Had the rest been left unwritten,
    // the 7.0 filler would keep end at 88200 and fail this.
    EXPECT_LT(end, std::size_t(frames) - kRate / 2) << "the rest is silence";
    // Measured over the copied part alone, since the silence behind it would pull the level down.
    EXPECT_GT(test_support::audio_files::rms(sound.data(), end, 2, 0), 0.2);
    EXPECT_TRUE(silent(sound, end * 2));
    EXPECT_GT(heard, 0u);
}

TEST_F(WebVideoLayer, PositionIsAFractionOfTheDuration)
{
    servers.answer({{18, servers.streamUrl(Streams::kLong)}});
    Youtube source(nullptr, webVideoInfo(), 3);
    ASSERT_TRUE(settlesIn(source, Source::Ready));
    unsigned int const duration = source.duration();
    ASSERT_NEAR(duration, 60000u, 200u);
    source.setPosition(0.5f);
    // The seek goes to the truncated half of the duration: 30 000 ms of a 60 000 ms video.
    EXPECT_NEAR(source.position() * float(duration), float(duration / 2), 1.0f);
    source.setPosition(0.0f);
    EXPECT_EQ(source.position(), 0.0f);
    // Fractions outside the video are held to its ends.
    source.setPosition(1.5f);
    EXPECT_NEAR(source.position(), 1.0f, 0.001f);
    source.setPosition(-0.25f);
    EXPECT_EQ(source.position(), 0.0f);
}

TEST_F(WebVideoLayer, FactoryMakesTheWebVideoAndMovieKindsAndMapsTheQuality)
{
    // The three streams differ in picture size, so the frame size alone tells which one a quality
    // led to.
    servers.answer({{22, servers.streamUrl(Streams::kHigh)},
                    {18, servers.streamUrl(Streams::kStandard)},
                    {5, servers.streamUrl(Streams::kLong)}});
    struct Case
    {
        int quality;
        QSize size;
    };
    // 0, 1 and 2 are low, standard and high; anything else is taken as high.
    Case const cases[] = {{0, QSize(160, 120)}, {1, QSize(320, 240)}, {2, QSize(640, 360)}, {7, QSize(640, 360)}};
    for (auto const& c : cases) {
        SCOPED_TRACE("quality " + std::to_string(c.quality));
        QSharedPointer<Source> const source = core::video::source::create(nullptr, webVideoInfo(c.quality), 5);
        // Stops the test on a null or wrongly typed source before it is dereferenced below.
        ASSERT_TRUE(source.dynamicCast<Youtube>());
        EXPECT_EQ(source->id(), 5);
        ASSERT_TRUE(settlesIn(*source, Source::Ready));
        EXPECT_EQ(source->frameSize(), c.size);
    }

    auto const movieInfo = QSharedPointer<core::video::source::info::MovieInfo>::create(
        QString::fromStdString((servers.nginx.root() / "sd.mp4").string()));
    QSharedPointer<Source> const movie = core::video::source::create(nullptr, movieInfo, 6);
    EXPECT_TRUE(movie.dynamicCast<core::video::source::Movie>());
    EXPECT_EQ(movie->type(), core::video::source::info::Type::Movie);
}

} // namespace youtube_source_test
