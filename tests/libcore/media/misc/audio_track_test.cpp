#include "libcore/media/misc/mac/audio_reader.h"
#include "libcore/media/misc/mac/audio_track.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace audio_track_tests {

using core::media::misc::mac::AudioReader;
using core::media::misc::mac::AudioTrack;
namespace files = test_support::audio_files;
using namespace std::chrono_literals;

template <typename Condition> bool waitFor(Condition condition, std::chrono::milliseconds limit = 10s)
{
    auto const end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Reads `frames` stereo frames, waiting for the reading thread where it has not decoded them yet.
std::vector<float> readFrames(AudioTrack& track, unsigned int frames)
{
    std::vector<float> out(std::size_t(frames) * 2);
    unsigned int done = 0;
    waitFor([&] {
        done += track.read(out.data() + std::size_t(done) * 2, frames - done);
        return done == frames;
    });
    out.resize(std::size_t(done) * 2);
    return out;
}

class AudioTrackTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new test_support::TempFolder;
        twoTones = QString::fromStdString((folder->path() / "two.mp3").string());
        video = QString::fromStdString((folder->path() / "video.mp4").string());
        // 500 Hz for the first 3 s, 1500 Hz for the next 3 s.
        files::makeTwoTones(twoTones, 500, 1500, 3.0, 44100, {"-b:a", "192k"});
        files::make(video, {"-f", "lavfi", "-i", "testsrc=d=1:s=64x48"});
        // Hostile files: random bytes named as an mp3, and an m4a cut in half (its index comes last).
        QString const good = QString::fromStdString((folder->path() / "good.m4a").string());
        files::makeTone(good, 1000, 2.0, 44100, 2, {"-c:a", "aac"});
        files::writeHead(good, QString::fromStdString((folder->path() / "half.m4a").string()), QFile(good).size() / 2);
        files::writeRandom(QString::fromStdString((folder->path() / "noise.mp3").string()), 50000);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    static test_support::TempFolder* folder;
    static QString twoTones;
    static QString video;
};

test_support::TempFolder* AudioTrackTest::folder = nullptr;
QString AudioTrackTest::twoTones;
QString AudioTrackTest::video;

// A track is creating until its reader has opened the file, then created with the file's duration; it reads the
// first tone from the start.
TEST_F(AudioTrackTest, OpensAndReadsFromTheStart)
{
    AudioTrack track(twoTones, 0, 2, 44100);
    EXPECT_EQ(track.channels(), 2u);
    EXPECT_EQ(track.sampleRate(), 44100u);
    EXPECT_TRUE(track.isCreating() || track.isCreated());
    ASSERT_TRUE(waitFor([&] { return track.isCreated(); }));
    EXPECT_FALSE(track.isCreating());
    EXPECT_EQ(track.error(), 0);
    EXPECT_NEAR(track.duration(), files::probeDuration(twoTones) * 1000, 1);
    std::vector<float> const samples = readFrames(track, 44100);
    ASSERT_EQ(samples.size(), 88200u);
    EXPECT_NEAR(files::dominantFrequency(samples, 2, 0, 44100), 500, 2);
    EXPECT_NEAR(double(track.position()), 1000, 30);
    EXPECT_GE(track.bufferedPosition(), track.position());
    EXPECT_GT(track.bufferedSampleCount(), 0u);
}

// A seek replaces the reader: the track is creating again, what was buffered is gone, and reading goes on from
// the new place, which holds the second tone.
TEST_F(AudioTrackTest, SeekReadsFromTheNewPlace)
{
    AudioTrack track(twoTones, 0, 2, 44100);
    ASSERT_TRUE(waitFor([&] { return track.isBufferFull(); }));
    track.setPosition(4000);
    EXPECT_TRUE(track.isCreating() || track.isCreated());
    EXPECT_LE(track.bufferedSampleCount(), 44100u * 2) << "nothing of the old place is kept";
    ASSERT_TRUE(waitFor([&] { return track.isCreated(); }));
    EXPECT_GE(track.position(), 3970u);
    std::vector<float> const samples = readFrames(track, 22050);
    ASSERT_EQ(samples.size(), 44100u);
    EXPECT_NEAR(files::dominantFrequency(samples, 2, 1, 44100), 1500, 2);
    EXPECT_NEAR(double(track.position()), 4500, 35);

    track.setPosition(500);
    ASSERT_TRUE(waitFor([&] { return track.isCreated(); }));
    std::vector<float> const back = readFrames(track, 22050);
    EXPECT_NEAR(files::dominantFrequency(back, 2, 0, 44100), 500, 2);
}

// Seeks that follow each other before any reader has opened: the last one wins, and the track does not wait on
// the readers it drops.
TEST_F(AudioTrackTest, SeeksInARowEndAtTheLastOne)
{
    AudioTrack track(twoTones, 0, 2, 44100);
    auto const start = std::chrono::steady_clock::now();
    for (unsigned int position : {100u, 5000u, 200u, 3500u, 1200u, 4200u}) {
        track.setPosition(position);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    ASSERT_TRUE(waitFor([&] { return track.isCreated(); }));
    ASSERT_TRUE(waitFor([&] { return track.bufferedSampleCount() > 0; }));
    EXPECT_NEAR(double(track.position()), 4200, 30);
    std::vector<float> const samples = readFrames(track, 8820);
    EXPECT_NEAR(files::dominantFrequency(samples, 2, 0, 44100), 1500, 4);
}

// Read to its end, the track's position is its duration and reads give nothing more.
TEST_F(AudioTrackTest, EndOfTheFile)
{
    AudioTrack track(twoTones, 5500, 2, 44100);
    ASSERT_TRUE(waitFor([&] { return track.isCreated(); }));
    std::vector<float> block(882 * 2);
    unsigned int total = 0;
    ASSERT_TRUE(waitFor([&] {
        unsigned int const got = track.read(block.data(), 882);
        total += got;
        return got == 0 && track.position() == track.duration();
    }));
    EXPECT_NEAR(double(total), (track.duration() - 5500) * 44.1, 44.1 * 50);
    EXPECT_EQ(track.read(block.data(), 882), 0u);
}

struct FailureCase
{
    char const* name;
    int error;
};

class AudioTrackFailures : public AudioTrackTest, public testing::WithParamInterface<FailureCase>
{
};

// A track that cannot be read fails with the reader's error: neither creating nor created, reading nothing; a
// seek does not bring it back.
TEST_P(AudioTrackFailures, FailWithTheReadersError)
{
    FailureCase const& c = GetParam();
    QString path;
    if (QString(c.name) == "video") {
        path = video;
    } else if (c.name[0]) {
        path = QString::fromStdString((folder->path() / c.name).string());
    }
    AudioTrack track(path, 0, 2, 44100);
    ASSERT_TRUE(waitFor([&] { return track.error() != 0; }));
    EXPECT_EQ(track.error(), c.error);
    EXPECT_FALSE(track.isCreating());
    EXPECT_FALSE(track.isCreated());
    EXPECT_EQ(track.duration(), 0u);
    float samples[2] = {5, 5};
    EXPECT_EQ(track.read(samples, 1), 0u);
    EXPECT_EQ(samples[0], 5.0f);
    track.setPosition(100);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(track.isCreated());
    EXPECT_EQ(track.error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(Files, AudioTrackFailures,
                         testing::Values(FailureCase{"video", 8}, FailureCase{"missing.mp3", 12}, FailureCase{"", 10},
                                         FailureCase{"half.m4a", 12}, FailureCase{"noise.mp3", 12}),
                         [](testing::TestParamInfo<FailureCase> const& info) {
                             std::string name = info.param.name;
                             return name.empty() ? std::string("no_path") : name.substr(0, name.find('.'));
                         });

// A file that fails in the middle: the track is created and delivers the first part, then carries the decoding
// error, and reads give nothing more.
TEST_F(AudioTrackTest, FailureWhileReadingReachesTheTrack)
{
    QString const path = QString::fromStdString((folder->path() / "spoilt.m4a").string());
    files::makeTone(path, 1000, 4.0, 44100, 2, {"-c:a", "aac", "-movflags", "+faststart"});
    files::overwriteWithNoise(path, QFile(path).size() / 2);
    AudioTrack track(path, 0, 2, 44100);
    ASSERT_TRUE(waitFor([&] { return track.isCreated(); }));
    EXPECT_EQ(track.duration(), 4000u);
    std::vector<float> block(882 * 2);
    std::vector<float> all;
    ASSERT_TRUE(waitFor([&] {
        unsigned int const got = track.read(block.data(), 882);
        all.insert(all.end(), block.begin(), block.begin() + got * 2);
        return got == 0 && track.error() != 0;
    }));
    EXPECT_EQ(track.error(), 11);
    EXPECT_FALSE(track.isCreating());
    EXPECT_NEAR(double(all.size() / 2) / 44100, 2.0, 0.3);
    EXPECT_NEAR(files::dominantFrequency(all, 2, 0, 44100), 1000, 2);
}

// A track made from an open reader reads from it first and seeks on its path later.
TEST_F(AudioTrackTest, AdoptsAnOpenReader)
{
    auto opened = std::make_shared<AudioReader>(twoTones, 3500, 2, 44100);
    ASSERT_EQ(opened->error(), 0);
    AudioTrack track(opened);
    ASSERT_TRUE(waitFor([&] { return track.isCreated(); }));
    EXPECT_NEAR(files::dominantFrequency(readFrames(track, 8820), 2, 0, 44100), 1500, 4);
    track.setPosition(1000);
    ASSERT_TRUE(waitFor([&] { return track.isCreated(); }));
    EXPECT_NEAR(files::dominantFrequency(readFrames(track, 8820), 2, 0, 44100), 500, 4);
}

// The audio thread reads, the user seeks and at last destroys the track, all at the same time: no frame of a
// dropped reader turns up after a seek has returned, and the destruction returns promptly.
TEST_F(AudioTrackTest, ReadSeekAndDestroyFromSeveralThreads)
{
    for (int round = 0; round < 3; ++round) {
        auto track = std::make_unique<AudioTrack>(twoTones, 0, 2, 44100);
        std::atomic<bool> stop{false};
        std::atomic<unsigned int> frames{0};
        std::thread audio([&] {
            std::vector<float> block(882 * 2);
            while (!stop) {
                frames += track->read(block.data(), 882);
                (void)track->position();
                (void)track->isBufferFull();
                std::this_thread::sleep_for(1ms);
            }
        });
        for (int i = 0; i < 20; ++i) {
            track->setPosition(static_cast<unsigned int>((i * 733) % 5800));
            std::this_thread::sleep_for(std::chrono::milliseconds(i % 4 * 5));
        }
        // After the last seek everything read comes from its place: the second tone.
        track->setPosition(4000);
        ASSERT_TRUE(waitFor([&] { return track->isCreated() && track->bufferedSampleCount() > 0; }));
        stop = true;
        audio.join();
        std::vector<float> const samples = readFrames(*track, 8820);
        EXPECT_NEAR(files::dominantFrequency(samples, 2, 0, 44100), 1500, 4);
        EXPECT_GT(frames.load(), 0u);

        auto const start = std::chrono::steady_clock::now();
        track.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    }
}

} // namespace audio_track_tests
