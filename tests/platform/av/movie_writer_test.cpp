/*
 * Feeds made-up pictures and sound to MovieWriter and judges the resulting files from outside, by
 * probing and decoding them. The frame makers and smallMovie share the constants below, and
 * writeClip keeps sound and picture in step for the tests that need a whole clip. Tests that read
 * a movie back hold the writer in an inner block, so it is destroyed before the file is opened.
 * Each test works in a temporary folder of its own.
 */
#include "platform/av/movie_writer.h"
#include "tests/support/movie_probe.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using platform::av::MovieSettings;
using platform::av::MovieWriter;
namespace movie = test_support::movie;

// Both the buffers and the settings take their size from these. writeVideo gets only a pointer and
// a row length, so nothing in the call would show a buffer that is too small.
constexpr int width = 320;
constexpr int height = 240;
// Not passed on in smallMovie: the rate of pictures exists only in the times given to writeVideo.
constexpr int fps = 30;
// Not passed on either, so the tone, the block sizes and the probed rate all rest on the writer's
// default being the same.
constexpr int sampleRate = 44100;

// A frame with a bar that moves with the frame number, so that the encoder has something to do.
std::vector<std::uint8_t> movingFrame(int index)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            // The bar is 39 pixels wide and moves 7 a frame: in frame 10 it covers x = 51 to 89.
            // The remainder brings it back to the left edge, as in frame 46, where its centre is
            // at 2.
            bool const bar = std::abs(x - (index * 7) % width) < 20;
            // Byte order is blue, green, red, alpha. Values of x past 255 wrap in the cast, which
            // only adds an edge to the background.
            p[0] = static_cast<std::uint8_t>(bar ? 255 : y);
            p[1] = static_cast<std::uint8_t>(bar ? 255 : x);
            p[2] = static_cast<std::uint8_t>(bar ? 255 : 60);
            p[3] = 255;
        }
    }
    return pixels;
}

// 1 kHz, interleaved stereo, continuing from `firstFrame`.
std::vector<float> tone(std::uint64_t firstFrame, std::uint32_t frames)
{
    // The phase comes from the absolute frame position, so blocks made one after another join
    // without a jump.
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        float const value =
            0.5f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(firstFrame + i) / sampleRate));
        samples[2 * i] = value;
        samples[2 * i + 1] = value;
    }
    return samples;
}

// Writes `seconds` of picture and, when the settings have it, sound in 20 ms blocks as the mixer sends them.
void writeClip(MovieWriter& writer, MovieSettings const& settings, double seconds)
{
    // Two seconds give 60 pictures. A failed ASSERT in here leaves only this function, and the
    // calling test goes on.
    int const frameCount = static_cast<int>(seconds * fps);
    std::uint64_t soundFrames = 0;
    for (int i = 0; i < frameCount; ++i) {
        std::vector<std::uint8_t> const frame = movingFrame(i);
        // Times are in milliseconds, rounded down: 0, 33, 66, 100.
        ASSERT_TRUE(writer.writeVideo(frame.data(), width * 4, i * 1000 / fps)) << writer.errorText();
        if (settings.audio) {
            // Sound is sent until it covers the end of the current picture. After picture 0, 1470
            // frames are due and two blocks of 882 give 1764, so sound leads by less than one
            // block. At two seconds it comes out even: 88200 frames in 100 blocks.
            std::uint64_t const due = static_cast<std::uint64_t>(i + 1) * sampleRate / fps;
            while (soundFrames < due) {
                std::vector<float> const block = tone(soundFrames, 882);
                ASSERT_TRUE(writer.writeAudio(block.data(), 882)) << writer.errorText();
                soundFrames += 882;
            }
        }
    }
    // Expects the count of frames handed in, not of what the encoder made of them.
    EXPECT_EQ(writer.audioFramesWritten(), settings.audio ? soundFrames : 0u);
}

// Fields not set here keep their defaults. The test of the unfinished movie counts on sound being
// on by default.
MovieSettings smallMovie()
{
    MovieSettings settings;
    settings.width = width;
    settings.height = height;
    settings.videoBitRate = 1000000;
    return settings;
}

struct SoundMode
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    char const* name;
    bool audio;
    double quality;
};

// Empty because it only carries the parameter to the test.
class PlatformMovieWriterModes : public ::testing::TestWithParam<SoundMode>
{
};

TEST_P(PlatformMovieWriterModes, WritesAMovieThatProbesAndDecodesClean)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str() + "/clip.mp4");
    MovieSettings settings = smallMovie();
    settings.audio = GetParam().audio;
    settings.audioQuality = GetParam().quality;
    {
        MovieWriter writer(path.toStdString(), settings);
        ASSERT_EQ(writer.status(), MovieWriter::Status::Ok) << writer.errorText();
        writeClip(writer, settings, 2.0);
        ASSERT_TRUE(writer.finish()) << writer.errorText();
        // The time 5000 lies after the last picture, so a refusal cannot be put down to time
        // running backwards.
        EXPECT_FALSE(writer.writeVideo(movingFrame(0).data(), width * 4, 5000)) << "written after the end";
    }

    movie::MovieInfo const info = movie::probe(path);
    ASSERT_TRUE(info.readable) << info.error.toStdString();
    // The probe names this family of containers with a list that starts with "mov", for MP4 as
    // well.
    EXPECT_TRUE(info.formatName.startsWith("mov")) << info.formatName.toStdString();
    EXPECT_NEAR(info.duration, 2.0, 0.1);
    EXPECT_EQ(info.video.codec, "h264");
    EXPECT_EQ(info.video.profile, "High");
    EXPECT_EQ(info.video.width, width);
    EXPECT_EQ(info.video.height, height);
    EXPECT_EQ(info.audio.present, settings.audio);
    if (settings.audio) {
        EXPECT_EQ(info.audio.codec, "aac");
        EXPECT_EQ(info.audio.profile, "LC");
        EXPECT_EQ(info.audio.sampleRate, sampleRate);
        EXPECT_EQ(info.audio.channels, 2);
        // AAC codes 1024 samples at a time, about 23 ms, so the length need not come out at
        // exactly two seconds.
        EXPECT_NEAR(info.audio.duration, 2.0, 0.1);
    }
    EXPECT_EQ(movie::decodeErrors(path), "");

    std::vector<movie::FrameInfo> const frames = movie::frames(path);
    // 2 s at 30 a second: no picture was lost or doubled on the way.
    EXPECT_EQ(frames.size(), 60u);
    // At most 30 pictures between key frames, which is one second here.
    EXPECT_LE(movie::longestKeyFrameDistance(frames), 30);
}

INSTANTIATE_TEST_SUITE_P(Sound, PlatformMovieWriterModes,
                         ::testing::Values(SoundMode{"ConstantRate", true, 0.0}, SoundMode{"Quality", true, 1.0},
                                           SoundMode{"None", false, 0.0}),
                         [](auto const& info) { return std::string(info.param.name); });

// Whatever is at the path, a file, a link or a folder, stays as it was.
TEST(PlatformMovieWriter, LeavesWhatIsAtThePathAlone)
{
    // Sets up three occupied paths, and the writer must refuse each with the same status.
    test_support::TempFolder folder;
    std::string const file = folder.str() + "/taken.mp4";
    {
        QFile taken(QString::fromStdString(file));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("someone else's");
    }
    // The target is never created, so the link dangles: a check that follows links would find the
    // path free, and opening it would create the target. The last check of the test looks for just
    // that.
    std::string const link = folder.str() + "/link.mp4";
    std::string const linkTarget = folder.str() + "/target.mp4";
    ASSERT_EQ(::symlink(linkTarget.c_str(), link.c_str()), 0);
    std::string const subfolder = folder.str() + "/folder.mp4";
    ASSERT_EQ(::mkdir(subfolder.c_str(), 0755), 0);

    for (std::string const& path : {file, link, subfolder}) {
        MovieWriter writer(path, smallMovie());
        EXPECT_EQ(writer.status(), MovieWriter::Status::FileExists) << path;
        // A writer that never opened must turn calls down with false rather than fail in some
        // other way.
        EXPECT_FALSE(writer.writeVideo(movingFrame(0).data(), width * 4, 0)) << path;
        EXPECT_FALSE(writer.finish()) << path;
    }
    QFile taken(QString::fromStdString(file));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("someone else's"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(linkTarget))) << "the link was followed";
}

TEST(PlatformMovieWriter, RefusesPathsThatNameNoFile)
{
    test_support::TempFolder folder;
    std::string const plainFile = folder.str() + "/plain";
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(QString::fromStdString(plainFile)).open(QIODevice::WriteOnly);
    struct Case
    {
        std::string path;
        MovieWriter::Status status;
    } const cases[] = {
        {"", MovieWriter::Status::BadPath},
        {folder.str() + "/missing/clip.mp4", MovieWriter::Status::BadPath},
        {plainFile + "/clip.mp4", MovieWriter::Status::BadPath},
        {"/proc/clip.mp4", MovieWriter::Status::BadPath},
    };
    for (Case const& c : cases) {
        MovieWriter writer(c.path, smallMovie());
        EXPECT_EQ(writer.status(), c.status) << c.path << ": " << writer.errorText();
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.path))) << c.path;
    }
    // An encoder that cannot start: the file it had created is taken away again.
    MovieSettings odd = smallMovie();
    // 4:2:0 video halves the width for its colour planes, which 321 does not allow. The path
    // itself is good, so the status is Failed and not BadPath.
    odd.width = 321;
    std::string const oddPath = folder.str() + "/odd.mp4";
    MovieWriter writer(oddPath, odd);
    EXPECT_EQ(writer.status(), MovieWriter::Status::Failed);
    EXPECT_FALSE(writer.errorText().empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(oddPath)));
}

// The colour of a picture as a player shows it: the first picture decoded by ffmpeg, which converts to RGB by the
// matrix the stream is tagged with, as its centre pixel's R, G, B.
std::vector<int> shownColour(QString const& path)
{
    // An empty result stands for every failure: no start, no end within 30 s, an error code or too
    // few bytes.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                             QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                             QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                             QStringLiteral("-")});
    bool const done = ffmpeg.waitForFinished(30000);
    if (!done) {
        ffmpeg.kill();
        ffmpeg.waitForFinished();
        return {};
    }
    QByteArray const rgb = ffmpeg.readAllStandardOutput();
    // Three bytes a pixel without row padding: (120 * 320 + 160) * 3 = 115680.
    std::size_t const centre = (static_cast<std::size_t>(height / 2) * width + width / 2) * 3;
    if (ffmpeg.exitCode() != 0 || static_cast<std::size_t>(rgb.size()) < centre + 3) {
        return {};
    }
    // Goes through uint8_t because char may be signed: a red of 230 would otherwise come back as
    // -26.
    return {static_cast<std::uint8_t>(rgb[static_cast<int>(centre)]),
            static_cast<std::uint8_t>(rgb[static_cast<int>(centre + 1)]),
            static_cast<std::uint8_t>(rgb[static_cast<int>(centre + 2)])};
}

// A picture of one colour comes back as that colour from a player that honours the stream's colour tags: the
// matrix the frames are converted with and the one the stream names are the same.
TEST(PlatformMovieWriter, ColoursComeBackAsTheyWentIn)
{
    // Strong colours shift visibly when two different matrices are mixed. Grey is the same under
    // any of them, so it shows errors of brightness or range instead.
    struct Colour
    {
        char const* name;
        int r, g, b;
    } const colours[] = {
        {"orange", 230, 120, 30}, {"teal", 20, 150, 140},  {"red", 200, 30, 40},
        {"blue", 40, 60, 210},    {"grey", 128, 128, 128},
    };
    test_support::TempFolder folder;
    MovieSettings settings = smallMovie();
    settings.audio = false;
    for (Colour const& colour : colours) {
        // Adds the colour's name to any failure inside the loop.
        SCOPED_TRACE(colour.name);
        QString const path = QString::fromStdString(folder.str() + "/" + colour.name + ".mp4");
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 4);
        for (std::size_t i = 0; i < frame.size(); i += 4) {
            frame[i] = static_cast<std::uint8_t>(colour.b);
            frame[i + 1] = static_cast<std::uint8_t>(colour.g);
            frame[i + 2] = static_cast<std::uint8_t>(colour.r);
            frame[i + 3] = 255;
        }
        {
            MovieWriter writer(path.toStdString(), settings);
            ASSERT_EQ(writer.status(), MovieWriter::Status::Ok) << writer.errorText();
            for (int i = 0; i < 5; ++i) {
                ASSERT_TRUE(writer.writeVideo(frame.data(), width * 4, i * 1000 / fps)) << writer.errorText();
            }
            ASSERT_TRUE(writer.finish()) << writer.errorText();
        }
        std::vector<int> const shown = shownColour(path);
        // Must stop the test here, since the lines below index three elements.
        ASSERT_EQ(shown.size(), 3u) << "ffmpeg could not decode the movie";
        // The tolerance of 4 leaves room for rounding in the conversion to YUV and back, and for
        // lossy coding.
        EXPECT_NEAR(shown[0], colour.r, 4);
        EXPECT_NEAR(shown[1], colour.g, 4);
        EXPECT_NEAR(shown[2], colour.b, 4);
    }
}

// A writer that goes without its end, as in a crash: the fragments written so far play.
TEST(PlatformMovieWriter, UnfinishedMoviePlaysUpToItsLastFragment)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str() + "/cut.mp4");
    MovieSettings const settings = smallMovie();
    {
        // The writer goes out of scope without a call to finish(), which stands in for the crash.
        MovieWriter writer(path.toStdString(), settings);
        ASSERT_EQ(writer.status(), MovieWriter::Status::Ok) << writer.errorText();
        writeClip(writer, settings, 3.0);
    }
    movie::MovieInfo const info = movie::probe(path);
    ASSERT_TRUE(info.readable) << info.error.toStdString();
    std::vector<movie::FrameInfo> const frames = movie::frames(path);
    // back() below needs at least one frame.
    ASSERT_FALSE(frames.empty());
    // Three seconds went in; the fragments still on their way (a quarter of a second, the encoder's few frames and
    // the last picture, which waits for the next) are lost.
    EXPECT_GE(frames.back().time, 2.0);
    EXPECT_TRUE(info.audio.present);
    EXPECT_GE(movie::sound(path).samples.size(), static_cast<std::size_t>(2 * sampleRate));
}

} // namespace
