// The movie facade on real files: opening, failures, and the sound that each picture carries.

#include "libcore/media/audio_frame.h"
#include "libcore/media/frame.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/movie/file_impl.h"
#include "libcore/media/movie/movie.h"
#include "tests/libcore/media/movie/movie_test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>

namespace movie_tests {

using core::media::Frame;
using core::media::misc::mac::FileImpl;
using core::media::movie::Movie;
using namespace movie_test_support;

// Stereo frames at 44,100 Hz for a picture's length, in 64 bits on a length that cannot go below 0.
TEST(MovieAudioFrames, PerPictureLength)
{
    struct Case
    {
        long long start, end;
        unsigned int frames;
    } const cases[] = {
        {0, 40, 1764},
        {40, 73, 1455},
        {1000, 1000, 0},
        // A picture that ends before it starts carries nothing, not a wrapped count.
        {2000, 1960, 0},
        // Milliseconds times the rate past 32 bits: no overflow on the way, the count held at the top.
        {0, 100000000, std::numeric_limits<unsigned int>::max()},
        {0, 1000000, 44100000},
    };
    for (Case const& c : cases)
        EXPECT_EQ(FileImpl::audioFramesFor(c.start, c.end), c.frames) << c.start << ".." << c.end;
}

// Pops every picture, waiting for decoding; the frames in order.
std::vector<std::shared_ptr<Frame>> popAll(Movie& movie)
{
    std::vector<std::shared_ptr<Frame>> frames;
    for (;;) {
        std::shared_ptr<Frame> frame;
        waitUntil([&] {
            frame = movie.popBufferedFrame();
            return frame || (movie.duration() > 0 && movie.position() >= movie.duration());
        });
        if (!frame)
            return frames;
        frames.push_back(frame);
    }
}

// Each picture carries exactly its own length of sound; without a sound track the same sizes, silent.
TEST(Movie, EveryPictureCarriesItsLengthOfSound)
{
    struct Case
    {
        char const* name;
        int fps;
        files::Audio audio;
        unsigned int typical;
    } const cases[] = {
        {"tone25.mp4", 25, files::Audio::Tone, 1764},
        {"tone30.mp4", 30, files::Audio::Tone, 1455},
        {"silent25.mp4", 25, files::Audio::None, 1764},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        files::MovieSpec spec = spec25(1.0, c.audio);
        spec.fps = c.fps;
        Movie movie(nullptr, movieFile(c.name, spec));
        ASSERT_TRUE(waitOpened(movie));
        EXPECT_EQ(movie.state(), Movie::Ready);
        EXPECT_EQ(movie.error(), 0);
        EXPECT_EQ(movie.frameSize(), QSize(320, 240));
        EXPECT_NEAR(double(movie.duration()), 1000.0, 50.0);
        EXPECT_EQ(movie.hasAudio(), c.audio != files::Audio::None);

        std::vector<std::shared_ptr<Frame>> const frames = popAll(movie);
        ASSERT_EQ(int(frames.size()), files::frameCount(spec));
        int typical = 0;
        double loudest = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            auto const& frame = frames[i];
            ASSERT_TRUE(frame->videoSample);
            ASSERT_TRUE(frame->audioFrame());
            EXPECT_EQ(frame->videoFrame(), nullptr);
            EXPECT_EQ(pictureNumber(frame->videoSample), int(i));
            core::media::AudioFrame const& audio = *frame->audioFrame();
            EXPECT_EQ(audio.channels(), 2u);
            EXPECT_EQ(audio.sampleRate(), 44100u);
            EXPECT_EQ(audio.sampleCount(), FileImpl::audioFramesFor(frame->videoSample->startTime().count(),
                                                                    frame->videoSample->endTime().count()));
            EXPECT_EQ(audio.timeStamp(), std::uint32_t(frame->videoSample->startTime().count()));
            typical += audio.sampleCount() == c.typical;
            for (std::uint32_t s = 0; s < audio.sampleCount() * 2; ++s)
                loudest = std::max(loudest, double(std::abs(audio.data()[s])));
        }
        EXPECT_GE(typical, int(frames.size()) / 2);
        if (c.audio == files::Audio::None)
            EXPECT_EQ(loudest, 0.0);
        else
            EXPECT_GT(loudest, 0.3);
        // At the end the position is the duration and nothing more comes.
        EXPECT_EQ(movie.position(), movie.duration());
        EXPECT_FALSE(movie.popBufferedFrame());
    }
}

// Through the facade alone: in a movie of 48 kHz mono AAC (resampled and made stereo on the way) with a white flash
// and a beep at every whole second, each beep starts within the sound of its flash picture, not a picture later.
TEST(Movie, EachFlashPictureCarriesTheStartOfItsBeep)
{
    files::MovieSpec spec = spec25(4.0, files::Audio::Beeps);
    spec.flashes = true;
    spec.audioRate = 48000;
    spec.audioChannels = 1;
    Movie movie(nullptr, movieFile("flash_beeps.mp4", spec));
    ASSERT_TRUE(waitOpened(movie));
    ASSERT_TRUE(movie.hasAudio());
    std::vector<std::shared_ptr<Frame>> const frames = popAll(movie);
    ASSERT_EQ(int(frames.size()), files::frameCount(spec));

    std::vector<float> sound;
    std::vector<double> flashes;
    for (auto const& frame : frames) {
        auto const* image = dynamic_cast<core::media::ImageSample const*>(frame->videoSample.get());
        ASSERT_TRUE(image);
        if (files::isFlash(image->image()))
            flashes.push_back(double(sound.size() / 2) / 44100.0);
        core::media::AudioFrame const& audio = *frame->audioFrame();
        sound.insert(sound.end(), audio.data(), audio.data() + std::size_t(audio.sampleCount()) * 2);
    }
    std::vector<double> const beeps = files::beepOnsets(sound, 2, 44100);
    ASSERT_EQ(flashes.size(), 4u);
    ASSERT_EQ(beeps.size(), 4u);
    for (std::size_t i = 0; i < flashes.size(); ++i)
        EXPECT_NEAR(beeps[i], flashes[i], 0.020) << "second " << i;
}

// A seek to where the video already stands does not reopen the tracks; another one does, frame-exact.
TEST(Movie, SeekingReopensOnlyForANewPosition)
{
    files::MovieSpec spec = spec25(4.0);
    spec.keyInterval = 50;
    Movie movie(nullptr, movieFile("keys2s.mp4", spec));
    ASSERT_TRUE(waitOpened(movie));
    unsigned int const here = movie.position();
    movie.setPosition(here);
    EXPECT_EQ(movie.state(), Movie::Ready);

    movie.setPosition(2360);
    std::shared_ptr<Frame> first;
    ASSERT_TRUE(waitUntil([&] { return bool(first = movie.popBufferedFrame()); }));
    EXPECT_EQ(pictureNumber(first->videoSample), 59);
    EXPECT_EQ(movie.state(), Movie::Ready);
}

// Failures: the movie reports failed with the video's error and hands out nothing.
TEST(Movie, FilesThatDoNotPlay)
{
    QString const text = folderPath("notes.mp4");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("these are notes, not a movie\n");
    }
    struct Case
    {
        QString path;
        int error;
    } const cases[] = {
        {folderPath("missing.mp4"), 10},
        {QString(), 10},
        {text, 13},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Movie movie(nullptr, c.path);
        ASSERT_TRUE(waitOpened(movie));
        EXPECT_EQ(movie.state(), Movie::Failed);
        EXPECT_EQ(movie.error(), c.error);
        EXPECT_FALSE(movie.popBufferedFrame());
    }
}

} // namespace movie_tests
