/*
 * Tests the decoder on local files by making movies with ffmpeg whose pictures carry their own
 * number, decoding them and reading the numbers back. This checks order, times, seeking, pixel
 * layouts, rotation and the choice of streams against known values. Further cases feed it damaged,
 * cut and hostile files and expect a certain error, bounded memory or playback around the damage.
 * Most cases go through readAll() or nextPicture(), then numberOf(), which needs BGRA pictures.
 * The last two cases check the fixture helpers themselves, since the other results rest on them.
 */
#include "platform/av/media_decoder.h"

#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/page_faults.h"
#include "tests/support/peak_memory.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTransform>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace media_decoder_test {

using platform::av::MediaDecoder;
using platform::media::PixelBuffer;
namespace media_error = platform::av::media_error;
namespace movies = test_support::movie_files;
namespace pixel_format = platform::media::pixel_format;

QString inFolder(test_support::TempFolder const& folder, char const* name)
{
    return QString::fromStdString((folder.path() / name).string());
}

// A BGRA picture as an image of its own.
QImage imageOf(MediaDecoder::Picture const& picture)
{
    // The picture must have a sample: numberOf() checks that first, and other callers have
    // asserted it or the picture came from a successful read.
    PixelBuffer* pixels = picture.sample->pixelBuffer();
    // Any other layout, or a failed lock, gives a null image.
    if (!pixels || pixels->pixelFormat() != pixel_format::BGRA ||
        !pixels->lockBaseAddress(PixelBuffer::LockMode::ReadOnly)) {
        return {};
    }
    // Format_ARGB32 is a 32-bit word with alpha on top, which on a little-endian machine lies in
    // memory as B, G, R, A.
    QImage const view(pixels->baseAddress(), pixels->width(), pixels->height(), int(pixels->bytesPerRow()),
                      QImage::Format_ARGB32);
    // A deep copy, made while the lock is held: the view only points into the buffer, and the
    // image has to outlive both lock and picture.
    QImage copy = view.copy();
    pixels->unlockBaseAddress(PixelBuffer::LockMode::ReadOnly);
    return copy;
}

// Everything read from a decoder, in order within each kind; how pictures and sound were
// interleaved is not kept. `last` tells what stopped the reading: End, Error, or Picture when the
// wanted number was reached.
struct Decoded
{
    std::vector<MediaDecoder::Picture> pictures;
    std::vector<MediaDecoder::Sound> sounds;
    MediaDecoder::Result last = MediaDecoder::Result::End;
};

// Reads until the end, an error or `maxPictures` pictures. All the pictures stay alive in the
// result, so the decoder cannot reuse their memory meanwhile; the steady state test has its own
// loop for that reason.
Decoded readAll(MediaDecoder& decoder, std::size_t maxPictures = 100000)
{
    Decoded decoded;
    for (int guard = 0; guard < 200000; ++guard) {
        MediaDecoder::Picture picture;
        MediaDecoder::Sound sound;
        MediaDecoder::Result const result = decoder.read(picture, sound);
        if (result == MediaDecoder::Result::Picture) {
            decoded.pictures.push_back(picture);
            if (decoded.pictures.size() >= maxPictures) {
                decoded.last = result;
                break;
            }
        } else if (result == MediaDecoder::Result::Sound) {
            decoded.sounds.push_back(std::move(sound));
        } else {
            decoded.last = result;
            break;
        }
    }
    return decoded;
}

// The next picture, skipping sound; an empty picture at the end.
MediaDecoder::Picture nextPicture(MediaDecoder& decoder)
{
    // Sound met on the way is dropped, so a test that needs both kinds must read by itself. The
    // end and an error both give the empty picture and can only be told apart by error().
    for (int guard = 0; guard < 10000; ++guard) {
        MediaDecoder::Picture picture;
        MediaDecoder::Sound sound;
        MediaDecoder::Result const result = decoder.read(picture, sound);
        if (result == MediaDecoder::Result::Picture) {
            return picture;
        }
        if (result != MediaDecoder::Result::Sound) {
            break;
        }
    }
    return {};
}

MediaDecoder::Sound nextSound(MediaDecoder& decoder)
{
    for (int guard = 0; guard < 10000; ++guard) {
        MediaDecoder::Picture picture;
        MediaDecoder::Sound sound;
        MediaDecoder::Result const result = decoder.read(picture, sound);
        if (result == MediaDecoder::Result::Sound) {
            return sound;
        }
        if (result != MediaDecoder::Result::Picture) {
            break;
        }
    }
    return {};
}

// Three kinds of answer: the number drawn, -1 from frameNumber() when none can be read, and -2
// when there is no picture at all.
int numberOf(MediaDecoder::Picture const& picture)
{
    return picture.sample ? movies::frameNumber(imageOf(picture)) : -2;
}

MediaDecoder::Options withFormat(platform::media::FourCC format)
{
    MediaDecoder::Options options;
    options.pixelFormat = format;
    return options;
}

// The movies of the file suite, made once.
class MediaDecoderFile : public ::testing::Test
{
protected:
    // gtest calls this once for each suite built on the class, the parameterised ones included, so
    // each suite makes its own folder and movies. The specs stay in static members because tests
    // compute expected times from them.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<test_support::TempFolder>();
        plainSpec.seconds = 2;
        plainSpec.audio = movies::Audio::Tone;
        // One channel at 44100, unlike the 48000 of the seek movie, so a decoder with a fixed
        // output format would be noticed.
        plainSpec.audioRate = 44100;
        plainSpec.audioChannels = 1;
        movies::makeNumberedMovie(path("plain.mp4"), plainSpec);
        seekSpec.seconds = 4;
        // 50 pictures at 25 a second put the key frames at 0 s and 2 s, which the seek targets are
        // chosen around.
        seekSpec.keyInterval = 50;
        seekSpec.audio = movies::Audio::Beeps;
        movies::makeNumberedMovie(path("seek.mp4"), seekSpec);
    }
    // Reset here and not left to static destruction, so the folder goes with its suite.
    static void TearDownTestSuite() { folder.reset(); }

    static QString path(char const* name) { return inFolder(*folder, name); }
    static std::string stdPath(char const* name) { return path(name).toStdString(); }

    static std::unique_ptr<test_support::TempFolder> folder;
    static movies::MovieSpec plainSpec;
    static movies::MovieSpec seekSpec;
};

std::unique_ptr<test_support::TempFolder> MediaDecoderFile::folder;
movies::MovieSpec MediaDecoderFile::plainSpec;
movies::MovieSpec MediaDecoderFile::seekSpec;

TEST_F(MediaDecoderFile, TellsTheStreamsAndReadsEveryPictureInOrderWithItsTime)
{
    MediaDecoder decoder(stdPath("plain.mp4"), {});
    ASSERT_EQ(decoder.error(), media_error::none);
    EXPECT_TRUE(decoder.hasVideo());
    EXPECT_TRUE(decoder.hasAudio());
    EXPECT_TRUE(decoder.isH264());
    EXPECT_TRUE(decoder.canSeek());
    EXPECT_EQ(decoder.width(), 320);
    EXPECT_EQ(decoder.height(), 240);
    EXPECT_EQ(decoder.rotation(), 0);
    // 25 pictures a second: 1000000 / 25 = 40000 microseconds.
    EXPECT_EQ(decoder.minFrameDurationUs(), 40000);
    EXPECT_NEAR(double(decoder.durationUs()), 2e6, 1e5);
    EXPECT_EQ(decoder.audioSampleRate(), 44100u);
    EXPECT_EQ(decoder.audioChannels(), 1u);

    Decoded const decoded = readAll(decoder);
    EXPECT_EQ(decoded.last, MediaDecoder::Result::End);
    ASSERT_EQ(decoded.pictures.size(), 50u);
    for (std::size_t n = 0; n < decoded.pictures.size(); ++n) {
        MediaDecoder::Picture const& picture = decoded.pictures[n];
        EXPECT_EQ(numberOf(picture), int(n));
        EXPECT_EQ(picture.timeUs, std::int64_t(n) * 40000);
        EXPECT_EQ(picture.durationUs, 40000);
        ASSERT_TRUE(picture.sample);
        // The sample repeats the picture's time on a scale of 1000000 a second, so its value is
        // the same number of microseconds.
        EXPECT_EQ(picture.sample->presentationTimeStamp().value, picture.timeUs);
        EXPECT_EQ(picture.sample->presentationTimeStamp().timescale, 1000000);
        EXPECT_EQ(picture.sample->pixelBuffer()->pixelFormat(), pixel_format::BGRA);
    }
    test_support::keepPicture(imageOf(decoded.pictures[7]), "media_decoder_picture_7");

    // Sound: one block after the other without gaps, s16 at the track's own rate, a tone at half scale.
    ASSERT_FALSE(decoded.sounds.empty());
    std::int64_t frames = 0;
    double sumSquares = 0;
    for (MediaDecoder::Sound const& sound : decoded.sounds) {
        EXPECT_EQ(sound.channels, 1u);
        EXPECT_EQ(sound.sampleRate, 44100u);
        // The samples are interleaved: a block holds one value per channel for each of its frames.
        EXPECT_EQ(sound.samples.size(), std::size_t(sound.frameCount) * sound.channels);
        // A block must start where the frames before it end: after 44100 frames that is 1000000.
        // The 100 microseconds allowed are between four and five frames, so a lost block would
        // show.
        EXPECT_NEAR(double(sound.timeUs), frames * 1e6 / 44100, 100);
        frames += sound.frameCount;
        for (std::int16_t value : sound.samples) {
            // Summing the values over frames alone is right here because the track has one
            // channel.
            sumSquares += double(value) * value;
        }
    }
    // Room for 2205 frames, or 50 ms, since an encoder may pad the track.
    EXPECT_NEAR(double(frames), 2 * 44100.0, 44100 * 0.05);
    // A sine of half scale: rms of 0.5 / sqrt 2 of full scale.
    EXPECT_NEAR(std::sqrt(sumSquares / double(frames)) / 32768.0, 0.354, 0.03);
}

struct SeekCase
{
    std::int64_t timeUs;
    int expectedPicture;
};

// Takes the movies from the file fixture and the target from the parameter interface. Only the
// file fixture brings ::testing::Test, so there is a single test base.
class MediaDecoderSeek : public MediaDecoderFile, public ::testing::WithParamInterface<SeekCase>
{
};

// 25 pictures a second, key frames 2 s apart: every target but the key frames' needs decoding from before it.
TEST_P(MediaDecoderSeek, GivesThePictureShowingAtTheTimeFirstAndSoundFromIt)
{
    SeekCase const c = GetParam();
    MediaDecoder decoder(stdPath("seek.mp4"), {});
    ASSERT_EQ(decoder.error(), media_error::none);
    // Read a little first, so the seek starts from the middle of decoding.
    nextPicture(decoder);
    nextPicture(decoder);
    ASSERT_TRUE(decoder.seek(c.timeUs));
    MediaDecoder::Picture picture;
    MediaDecoder::Sound sound;
    bool gotPicture = false;
    bool gotSound = false;
    // Takes the first picture and the first sound, in whichever order they come. The last check
    // needs that first sound to arrive before a second picture, since a picture read while waiting
    // for sound is passed over and the next number would be one too high.
    for (int i = 0; i < 1000 && !(gotPicture && gotSound); ++i) {
        MediaDecoder::Picture p;
        MediaDecoder::Sound s;
        MediaDecoder::Result const result = decoder.read(p, s);
        if (result == MediaDecoder::Result::Picture && !gotPicture) {
            picture = p;
            gotPicture = true;
        } else if (result == MediaDecoder::Result::Sound && !gotSound) {
            sound = std::move(s);
            gotSound = true;
        } else if (result != MediaDecoder::Result::Picture && result != MediaDecoder::Result::Sound) {
            break;
        }
    }
    ASSERT_TRUE(gotPicture);
    EXPECT_EQ(numberOf(picture), c.expectedPicture);
    // The picture keeps its own start time and not the target: a seek to 2370000 gives picture 59
    // with time 2360000.
    EXPECT_EQ(picture.timeUs, movies::frameTimeUs(seekSpec, c.expectedPicture));
    ASSERT_TRUE(gotSound);
    // 25 microseconds is little more than one frame at 48000 a second (20.8), so the sound has to
    // be trimmed to the target and may not start at the packet around it.
    EXPECT_NEAR(double(sound.timeUs), double(c.timeUs), 25);
    // The pictures run on in order after it.
    EXPECT_EQ(numberOf(nextPicture(decoder)), c.expectedPicture + 1);
}

// A target at 25 pictures a second falls in picture timeUs / 40000, rounded down: 2360000 gives
// exactly 59 and 2370000 gives 59.25, so 59 too. 2000000 is the key frame 50, and one microsecond
// less is still 49, which has to be decoded from the key frame at 0.
INSTANTIATE_TEST_SUITE_P(Targets, MediaDecoderSeek,
                         ::testing::Values(SeekCase{2360000, 59}, SeekCase{2370000, 59}, SeekCase{2000000, 50},
                                           SeekCase{1999999, 49}, SeekCase{0, 0}, SeekCase{40000, 1}, SeekCase{1000, 0},
                                           SeekCase{3900000, 97}));

TEST_F(MediaDecoderFile, SeekingBackAndPastTheEnd)
{
    MediaDecoder decoder(stdPath("seek.mp4"), {});
    ASSERT_EQ(decoder.error(), media_error::none);
    Decoded const all = readAll(decoder);
    ASSERT_EQ(all.last, MediaDecoder::Result::End);
    EXPECT_EQ(all.pictures.size(), 100u);

    // After the end a seek starts reading again.
    ASSERT_TRUE(decoder.seek(1000000));
    EXPECT_EQ(numberOf(nextPicture(decoder)), 25);

    // The movie is 4 s long. A target past the end is no failed seek: it succeeds, and the reading
    // then ends without a picture.
    ASSERT_TRUE(decoder.seek(10000000));
    Decoded const past = readAll(decoder);
    EXPECT_EQ(past.last, MediaDecoder::Result::End);
    EXPECT_TRUE(past.pictures.empty());

    // 99 x 40000, the start of the last picture: it comes once, and after it only sound may follow
    // before the end.
    ASSERT_TRUE(decoder.seek(3960000));
    EXPECT_EQ(numberOf(nextPicture(decoder)), 99);
    MediaDecoder::Picture picture;
    MediaDecoder::Sound sound;
    MediaDecoder::Result result = MediaDecoder::Result::Sound;
    while (result == MediaDecoder::Result::Sound) {
        result = decoder.read(picture, sound);
    }
    EXPECT_EQ(result, MediaDecoder::Result::End);
}

// The three layouts against ffmpeg's own conversion of the first picture.
struct LayoutCase
{
    platform::media::FourCC format;
    char const* ffmpegName;
    // Mean difference per byte that rounding and chroma filters of the two converters may give.
    double tolerance;
};

class MediaDecoderLayout : public MediaDecoderFile, public ::testing::WithParamInterface<LayoutCase>
{
};

// Copies the visible bytes of each row one after the other and leaves out the padding at the row
// ends, because ffmpeg's raw output has none and the two are compared byte by byte.
std::vector<std::uint8_t> packedBytes(PixelBuffer& pixels)
{
    std::vector<std::uint8_t> bytes;
    pixels.lockBaseAddress(PixelBuffer::LockMode::ReadOnly);
    if (!pixels.isPlanar()) {
        // BGRA takes four bytes a pixel; the other packed layout tested here, UYVY, takes two on
        // average.
        std::size_t const row = std::size_t(pixels.width()) * (pixels.pixelFormat() == pixel_format::BGRA ? 4 : 2);
        for (int y = 0; y < pixels.height(); ++y) {
            std::uint8_t const* line = pixels.baseAddress() + std::size_t(y) * pixels.bytesPerRow();
            bytes.insert(bytes.end(), line, line + row);
        }
    } else {
        for (std::size_t plane = 0; plane < pixels.planeCount(); ++plane) {
            // The first plane has one luma byte a sample, the second a pair of chroma bytes. For
            // 320 x 240 that is 76800 + 160 x 120 x 2 = 115200 bytes, luma first, as ffmpeg writes
            // nv12.
            std::size_t const row = std::size_t(pixels.widthOfPlane(plane)) * (plane == 0 ? 1 : 2);
            for (int y = 0; y < pixels.heightOfPlane(plane); ++y) {
                std::uint8_t const* line =
                    pixels.baseAddressOfPlane(plane) + std::size_t(y) * pixels.bytesPerRowOfPlane(plane);
                bytes.insert(bytes.end(), line, line + row);
            }
        }
    }
    pixels.unlockBaseAddress(PixelBuffer::LockMode::ReadOnly);
    return bytes;
}

TEST_P(MediaDecoderLayout, MatchesFfmpegsOwnConversion)
{
    LayoutCase const c = GetParam();
    MediaDecoder decoder(stdPath("plain.mp4"), withFormat(c.format));
    ASSERT_EQ(decoder.error(), media_error::none);
    MediaDecoder::Picture const picture = nextPicture(decoder);
    ASSERT_TRUE(picture.sample);
    PixelBuffer* pixels = picture.sample->pixelBuffer();
    // Checked before the bytes, so that a fall-back to another layout fails here with a clear
    // reason.
    ASSERT_EQ(pixels->pixelFormat(), c.format);
    ASSERT_EQ(pixels->width(), 320);
    ASSERT_EQ(pixels->height(), 240);
    std::vector<std::uint8_t> const ours = packedBytes(*pixels);

    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", path("plain.mp4"), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                            c.ffmpegName, "-"});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    QByteArray const theirs = ffmpeg.readAllStandardOutput();
    // The sizes must agree before the loop, which indexes both arrays with one counter: 307200
    // bytes for BGRA, 153600 for UYVY, 115200 for NV12.
    ASSERT_EQ(std::size_t(theirs.size()), ours.size());
    double difference = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        // Every fourth byte is alpha. It must be fully opaque, and is checked on its own instead
        // of adding to the difference.
        if (c.format == pixel_format::BGRA && i % 4 == 3) {
            EXPECT_EQ(ours[i], 255) << "alpha at " << i;
            continue;
        }
        // The bytes of a QByteArray are char, which may be signed: without the cast 200 could read
        // as -56 and give a false difference.
        difference += std::abs(int(ours[i]) - int(std::uint8_t(theirs[int(i)])));
    }
    EXPECT_LT(difference / double(ours.size()), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Layouts, MediaDecoderLayout,
                         ::testing::Values(LayoutCase{pixel_format::BGRA, "bgra", 3.0},
                                           LayoutCase{pixel_format::NV12, "nv12", 0.5},
                                           LayoutCase{pixel_format::UYVY, "uyvy422", 1.5}));

TEST_F(MediaDecoderFile, ChangesTheLayoutBetweenPicturesAndRefusesOthers)
{
    MediaDecoder decoder(stdPath("plain.mp4"), {});
    ASSERT_EQ(decoder.error(), media_error::none);
    EXPECT_EQ(nextPicture(decoder).sample->pixelBuffer()->pixelFormat(), pixel_format::BGRA);
    // A refused layout must leave the one in force untouched, which the next picture proves.
    EXPECT_FALSE(decoder.setPixelFormat(pixel_format::I420));
    EXPECT_FALSE(decoder.setPixelFormat(pixel_format::YUYV));
    EXPECT_EQ(nextPicture(decoder).sample->pixelBuffer()->pixelFormat(), pixel_format::BGRA);
    // The new layout holds from the next picture read; nothing has to be reopened or sought.
    EXPECT_TRUE(decoder.setPixelFormat(pixel_format::NV12));
    EXPECT_EQ(nextPicture(decoder).sample->pixelBuffer()->pixelFormat(), pixel_format::NV12);
    EXPECT_TRUE(decoder.setPixelFormat(pixel_format::UYVY));
    EXPECT_EQ(nextPicture(decoder).sample->pixelBuffer()->pixelFormat(), pixel_format::UYVY);

    // An unknown layout in the options falls back to BGRA.
    MediaDecoder other(stdPath("plain.mp4"), withFormat(pixel_format::RGB565LE));
    ASSERT_EQ(other.error(), media_error::none);
    EXPECT_EQ(nextPicture(other).sample->pixelBuffer()->pixelFormat(), pixel_format::BGRA);
}

// `degrees` is written into the movie, `turns` is the number of quarter turns the decoder must
// report, and `corner` is where the marker must be afterwards. The marker starts at corner 0 and
// moves on by one with each turn.
struct RotationCase
{
    int degrees;
    int turns;
    int corner;
};

class MediaDecoderRotation : public ::testing::TestWithParam<RotationCase>
{
};

TEST_P(MediaDecoderRotation, TurnsEveryPictureUpright)
{
    RotationCase const c = GetParam();
    test_support::TempFolder folder;
    movies::MovieSpec spec;
    // The sides differ, so a turn that forgot to swap width and height would show in the size.
    spec.width = 320;
    spec.height = 180;
    spec.seconds = 0.4;
    spec.cornerMarker = true;
    spec.rotate = c.degrees;
    QString const file = inFolder(folder, "turned.mp4");
    movies::makeNumberedMovie(file, spec);

    for (platform::media::FourCC format : {pixel_format::BGRA, pixel_format::NV12}) {
        MediaDecoder decoder(file.toStdString(), withFormat(format));
        ASSERT_EQ(decoder.error(), media_error::none);
        EXPECT_EQ(decoder.rotation(), c.turns);
        // An odd number of quarter turns swaps the sides: 320 x 180 becomes 180 x 320 at 90 and
        // 270 degrees but keeps its shape at 180.
        bool const swapped = c.turns % 2 == 1;
        EXPECT_EQ(decoder.width(), swapped ? 180 : 320);
        EXPECT_EQ(decoder.height(), swapped ? 320 : 180);
        Decoded const decoded = readAll(decoder);
        ASSERT_EQ(decoded.pictures.size(), 10u);
        for (std::size_t n = 0; n < decoded.pictures.size(); ++n) {
            PixelBuffer* pixels = decoded.pictures[n].sample->pixelBuffer();
            EXPECT_EQ(pixels->width(), decoder.width());
            EXPECT_EQ(pixels->height(), decoder.height());
            // imageOf() reads BGRA only, so for NV12 the test goes no further than the sizes.
            if (format != pixel_format::BGRA) {
                continue;
            }
            QImage const image = imageOf(decoded.pictures[n]);
            EXPECT_EQ(movies::markerCorner(image), c.corner);
            // Numbers can be read only from an unturned picture, so the turn is undone first:
            // three turns are taken back by -270 degrees.
            QImage const back = image.transformed(QTransform().rotate(-90.0 * c.turns));
            EXPECT_EQ(movies::frameNumber(back), int(n));
            if (n == 0) {
                test_support::keepPicture(image, QStringLiteral("media_decoder_rotated_%1").arg(c.degrees));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(QuarterTurns, MediaDecoderRotation,
                         ::testing::Values(RotationCase{0, 0, 0}, RotationCase{90, 1, 1}, RotationCase{180, 2, 2},
                                           RotationCase{270, 3, 3}));

TEST(MediaDecoderTimes, VariableFrameRateKeepsEachPicturesOwnTimeAndLength)
{
    test_support::TempFolder folder;
    movies::MovieSpec spec;
    spec.fps = 30;
    spec.seconds = 2;
    spec.variableRate = true;
    QString const file = inFolder(folder, "vfr.mp4");
    movies::makeNumberedMovie(file, spec);

    MediaDecoder decoder(file.toStdString(), {});
    ASSERT_EQ(decoder.error(), media_error::none);
    // The shortest picture sets the value: 1000000 / 30 is 33333, though other pictures of this
    // movie last longer.
    EXPECT_NEAR(double(decoder.minFrameDurationUs()), 33333, 2);
    Decoded const decoded = readAll(decoder);
    // With a variable rate the count is not seconds times rate, so the fixture that laid out the
    // pictures tells it.
    ASSERT_EQ(int(decoded.pictures.size()), movies::frameCount(spec));
    for (std::size_t n = 0; n < decoded.pictures.size(); ++n) {
        EXPECT_EQ(numberOf(decoded.pictures[n]), int(n));
        EXPECT_NEAR(double(decoded.pictures[n].timeUs), double(movies::frameTimeUs(spec, int(n))), 2) << n;
        // A picture's length must reach to the start of the next one. The last picture has no next
        // one to measure against, so its length is left unchecked.
        if (n + 1 < decoded.pictures.size()) {
            EXPECT_NEAR(double(decoded.pictures[n].durationUs),
                        double(movies::frameTimeUs(spec, int(n) + 1) - movies::frameTimeUs(spec, int(n))), 2)
                << n;
        }
    }
    // A seek into the slow part lands on the picture showing there.
    ASSERT_TRUE(decoder.seek(450000));
    EXPECT_EQ(numberOf(nextPicture(decoder)), 4);
    ASSERT_TRUE(decoder.seek(1050000));
    EXPECT_EQ(numberOf(nextPicture(decoder)), 11);
}

// Odd sides leave a chroma column and row of half a sample: every layout, both conversion paths and a turn.
TEST(MediaDecoderSizes, OddSidesInEveryLayout)
{
    test_support::TempFolder folder;
    struct Source
    {
        char const* name;
        movies::Codec codec;
        int rotate;
    };
    Source const sources[] = {
        {"odd.avi", movies::Codec::Mpeg4, 0},
        {"odd.mkv", movies::Codec::Mjpeg, 0},
        {"odd.mp4", movies::Codec::Mpeg4, 90},
    };
    for (Source const& source : sources) {
        movies::MovieSpec spec;
        spec.width = 321;
        spec.height = 241;
        // At 25 pictures a second 0.2 s makes the 5 pictures expected below.
        spec.seconds = 0.2;
        spec.codec = source.codec;
        spec.rotate = source.rotate;
        QString const file = inFolder(folder, source.name);
        movies::makeNumberedMovie(file, spec);
        bool const turned = source.rotate != 0;
        for (platform::media::FourCC format : {pixel_format::BGRA, pixel_format::NV12, pixel_format::UYVY}) {
            MediaDecoder decoder(file.toStdString(), withFormat(format));
            ASSERT_EQ(decoder.error(), media_error::none) << source.name;
            // The turned movie swaps its sides, so each odd length takes its turn as width and as
            // height.
            EXPECT_EQ(decoder.width(), turned ? 241 : 321) << source.name;
            EXPECT_EQ(decoder.height(), turned ? 321 : 241) << source.name;
            Decoded const decoded = readAll(decoder);
            ASSERT_EQ(decoded.pictures.size(), 5u) << source.name;
            for (std::size_t n = 0; n < decoded.pictures.size(); ++n) {
                PixelBuffer* pixels = decoded.pictures[n].sample->pixelBuffer();
                EXPECT_EQ(pixels->pixelFormat(), format);
                EXPECT_EQ(pixels->width(), decoder.width());
                EXPECT_EQ(pixels->height(), decoder.height());
                if (format == pixel_format::BGRA) {
                    QImage const image = imageOf(decoded.pictures[n]);
                    // A quarter turn back makes the number readable. The other layouts are held to
                    // format and size only.
                    EXPECT_EQ(movies::frameNumber(turned ? image.transformed(QTransform().rotate(-90)) : image), int(n))
                        << source.name;
                }
            }
        }
    }
}

struct SteadyCase
{
    char const* name;
    platform::media::FourCC format;
};

// gtest finds this operator through the type's namespace and names the case in its messages;
// without it the parameter would be printed as raw bytes.
std::ostream& operator<<(std::ostream& out, SteadyCase const& c)
{
    return out << c.name;
}

class MediaDecoderSteadyState : public MediaDecoderFile, public ::testing::WithParamInterface<SteadyCase>
{
protected:
    // Hides the base fixture's function of the same name, so it has to call that one itself, and
    // first: path() needs the folder made there. The inherited tear-down takes this movie away
    // with the rest.
    static void SetUpTestSuite()
    {
        MediaDecoderFile::SetUpTestSuite();
        movies::MovieSpec spec;
        spec.width = 1280;
        spec.height = 720;
        spec.seconds = 2;
        movies::makeNumberedMovie(path("720p.mp4"), spec);
    }
};

// A player lets each picture go before it asks for the next: in steady state the pictures come from memory kept
// from the earlier ones, not from a fresh and cleared frame each, which faults in every page of it again once the
// allocator gave the last one back to the system. The pictures stay as they were: numbered in order.
TEST_P(MediaDecoderSteadyState, PicturesReuseTheirMemory)
{
    SteadyCase const& c = GetParam();
    MediaDecoder decoder(stdPath("720p.mp4"), withFormat(c.format));
    ASSERT_EQ(decoder.error(), media_error::none);
    // The first ten pictures may touch new memory while the decoder fills its stock of buffers;
    // counting starts after them.
    constexpr int kWarmUp = 10;
    int pictures = 0;
    // Only the decoder's reads are counted, not the test's own look at the pictures.
    long faults = 0;
    std::size_t frameBytes = 0;
    for (int guard = 0; guard < 10000; ++guard) {
        // Declared inside the loop on purpose: the picture is let go at the end of each round,
        // before the next read. Held across the read, its memory could not be reused and the test
        // would measure something else.
        MediaDecoder::Picture picture;
        MediaDecoder::Sound sound;
        long const before = test_support::minorPageFaults();
        MediaDecoder::Result const result = decoder.read(picture, sound);
        // Reads that give sound are counted as well once the warm-up is over, so their cost is
        // part of the average.
        if (pictures >= kWarmUp) {
            faults += test_support::minorPageFaults() - before;
        }
        if (result != MediaDecoder::Result::Picture && result != MediaDecoder::Result::Sound) {
            break;
        }
        if (result != MediaDecoder::Result::Picture) {
            continue;
        }
        ASSERT_TRUE(picture.sample);
        PixelBuffer* const pixels = picture.sample->pixelBuffer();
        ASSERT_EQ(pixels->pixelFormat(), c.format);
        // Every frame has the same size here, so the last value stands for all of them.
        frameBytes = pixels->dataSize();
        if (c.format == pixel_format::BGRA) {
            EXPECT_EQ(numberOf(picture), pictures);
        }
        ++pictures;
    }
    ASSERT_EQ(pictures, 50);
    double const perFrame = double(faults) / (pictures - kWarmUp);
    double const pagesOfAFrame = double(frameBytes) / double(sysconf(_SC_PAGESIZE));
    std::printf("%s: %.1f minor page faults a picture over %d pictures (a frame is %.0f pages)\n", c.name, perFrame,
                pictures - kWarmUp, pagesOfAFrame);
    // Unpadded, a BGRA frame is 1280 x 720 x 4 = 3686400 bytes, or 900 pages of 4096, which allows
    // fewer than 45 faults a picture. A fresh frame each time would cost about 900.
    EXPECT_LT(perFrame, pagesOfAFrame / 20);
}

// The lambda names each case after its layout instead of an index; gtest allows only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Layouts, MediaDecoderSteadyState,
                         testing::Values(SteadyCase{"BGRA", pixel_format::BGRA}, SteadyCase{"NV12", pixel_format::NV12},
                                         SteadyCase{"UYVY", pixel_format::UYVY}),
                         [](testing::TestParamInfo<SteadyCase> const& info) { return std::string(info.param.name); });

// `name` is also the file's name, and its suffix picks the container ffmpeg writes.
struct CodecCase
{
    movies::Codec codec;
    char const* name;
    bool h264;
};

class MediaDecoderCodecs : public ::testing::TestWithParam<CodecCase>
{
};

// Other codecs and containers, and a 4:2:2 10-bit source that takes the general conversion path.
TEST_P(MediaDecoderCodecs, ReadsNumberedPicturesAndSound)
{
    CodecCase const c = GetParam();
    test_support::TempFolder folder;
    movies::MovieSpec spec;
    spec.width = 256;
    spec.height = 144;
    spec.seconds = 1;
    spec.codec = c.codec;
    spec.audio = movies::Audio::Tone;
    spec.audioChannels = 2;
    // An uncommon rate and two channels: both must be reported as they are in the track, whatever
    // the codec of the pictures.
    spec.audioRate = 32000;
    QString const file = inFolder(folder, c.name);
    movies::makeNumberedMovie(file, spec);

    MediaDecoder decoder(file.toStdString(), {});
    ASSERT_EQ(decoder.error(), media_error::none);
    EXPECT_EQ(decoder.isH264(), c.h264);
    EXPECT_EQ(decoder.audioSampleRate(), 32000u);
    EXPECT_EQ(decoder.audioChannels(), 2u);
    Decoded const decoded = readAll(decoder);
    // One second at 25 pictures a second; every codec must also give up the pictures it still
    // holds at the end of the file.
    ASSERT_EQ(decoded.pictures.size(), 25u);
    for (std::size_t n = 0; n < decoded.pictures.size(); ++n) {
        EXPECT_EQ(numberOf(decoded.pictures[n]), int(n));
    }
    EXPECT_FALSE(decoded.sounds.empty());
    for (MediaDecoder::Sound const& sound : decoded.sounds) {
        EXPECT_EQ(sound.channels, 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, MediaDecoderCodecs,
                         ::testing::Values(CodecCase{movies::Codec::Mpeg4, "part2.avi", false},
                                           CodecCase{movies::Codec::Mjpeg, "motion.mkv", false},
                                           CodecCase{movies::Codec::ProRes, "prores.mov", false},
                                           CodecCase{movies::Codec::H264, "h264.mkv", true}));

TEST(MediaDecoderStreams, ChoosesTheStreamsAsked)
{
    test_support::TempFolder folder;
    QString const sound = inFolder(folder, "tone.m4a");
    test_support::audio_files::makeTone(sound, 440, 0.5, 48000, 2);
    QString const silent = inFolder(folder, "silent.mp4");
    movies::MovieSpec spec;
    spec.seconds = 0.2;
    movies::makeNumberedMovie(silent, spec);

    // By default pictures are required and sound is optional: a sound file fails here, while
    // silent movies open with the same options in other cases.
    MediaDecoder::Options videoWanted;
    EXPECT_EQ(MediaDecoder(sound.toStdString(), videoWanted).error(), media_error::noVideoTrack);

    MediaDecoder::Options soundOnly;
    soundOnly.video = false;
    MediaDecoder soundDecoder(sound.toStdString(), soundOnly);
    ASSERT_EQ(soundDecoder.error(), media_error::none);
    EXPECT_FALSE(soundDecoder.hasVideo());
    EXPECT_TRUE(soundDecoder.hasAudio());
    // Without pictures there is no size, and 0 stands for none.
    EXPECT_EQ(soundDecoder.width(), 0);
    Decoded const sounds = readAll(soundDecoder);
    EXPECT_TRUE(sounds.pictures.empty());
    EXPECT_FALSE(sounds.sounds.empty());
    EXPECT_EQ(sounds.last, MediaDecoder::Result::End);

    // Once pictures are turned off, sound becomes the stream that must exist.
    EXPECT_EQ(MediaDecoder(silent.toStdString(), soundOnly).error(), media_error::noAudioTrack);

    MediaDecoder::Options picturesOnly;
    picturesOnly.audio = false;
    MediaDecoder pictures(silent.toStdString(), picturesOnly);
    ASSERT_EQ(pictures.error(), media_error::none);
    EXPECT_FALSE(pictures.hasAudio());
    EXPECT_EQ(readAll(pictures).pictures.size(), 5u);
}

// Bad and hostile inputs, each with the error it must give at opening.
struct BadInput
{
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
    char const* name;
    // Writes the input into the folder and returns its path.
    std::string (*make)(test_support::TempFolder const& folder);
    int expected;
    // A second error that is as right (random bytes may look like a stream of no known picture).
    int alsoRight = -1;
};

// Makes 50 numbered pictures with a key frame every 5. With `faststart` the index lies before the
// pictures, so a file cut or damaged further back still opens; without it the index is at the end
// and goes with the first cut.
std::string madeMovie(test_support::TempFolder const& folder, bool faststart)
{
    QString const file = inFolder(folder, faststart ? "whole-faststart.mp4" : "whole.mp4");
    // Key frames often, so that damage costs a few pictures only.
    movies::MovieSpec spec;
    spec.seconds = 2;
    spec.keyInterval = 5;
    movies::makeNumberedMovie(file, spec);
    if (faststart) {
        QString const moved = inFolder(folder, "moved.mp4");
        // Copies the streams without encoding them again, into a second file, because ffmpeg
        // cannot write over its own input.
        test_support::audio_files::make(moved, {"-i", file, "-c", "copy", "-movflags", "+faststart"});
        return moved.toStdString();
    }
    return file.toStdString();
}

// The file is closed when the function returns, so the caller may open the path at once.
std::string writeText(test_support::TempFolder const& folder, char const* name, QByteArray const& text)
{
    QString const file = inFolder(folder, name);
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(text);
    return file.toStdString();
}

// The lambdas capture nothing, which lets them be stored as plain function pointers. Each runs
// inside its test, in that test's folder, and not when this table is set up.
BadInput const badInputs[] = {
    {"Empty", [](test_support::TempFolder const&) { return std::string(); }, media_error::noUrl},
    {"Missing", [](test_support::TempFolder const& f) { return (f.path() / "nothing.mp4").string(); },
     media_error::noUrl},
    {"Folder", [](test_support::TempFolder const& f) { return f.str(); }, media_error::noAsset},
    {"TextNamedMp4",
     [](test_support::TempFolder const& f) {
         return writeText(f, "letter.mp4", QByteArray("Dear reader,\nthis is no movie at all.\n").repeated(40));
     },
     media_error::formatNotRecognized},
    {"RandomBytes",
     [](test_support::TempFolder const& f) {
         QString const file = inFolder(f, "noise.mp4");
         test_support::audio_files::writeRandom(file, 200000);
         return file.toStdString();
     },
     media_error::formatNotRecognized, media_error::noVideoTrack},
    {"HugeY4mPicture",
     [](test_support::TempFolder const& f) {
         QString const file = inFolder(f, "huge.y4m");
         movies::writeY4mHeader(file, 20000, 20000);
         return file.toStdString();
     },
     media_error::noVideoTrack},
    {"WideY4mPicture",
     [](test_support::TempFolder const& f) {
         QString const file = inFolder(f, "wide.y4m");
         // 9000 x 100 is 900000 pixels, fewer than the 921600 of the 1280 x 720 movie that opens
         // elsewhere, so this one is refused for its width and not for its area.
         movies::writeY4mHeader(file, 9000, 100);
         return file.toStdString();
     },
     media_error::noVideoTrack},
    {"HeaderCut",
     [](test_support::TempFolder const& f) {
         // The index of a movie written without faststart is at its end: the first bytes hold none.
         QString const cut = inFolder(f, "cut.mp4");
         test_support::audio_files::writeHead(QString::fromStdString(madeMovie(f, false)), cut, 4000);
         return cut.toStdString();
     },
     media_error::failedToParse},
    {"IndexCut",
     [](test_support::TempFolder const& f) {
         QString const cut = inFolder(f, "index-cut.mp4");
         // With the index in front, 300 bytes end inside it, so the file starts like a movie but
         // its tracks are incomplete.
         test_support::audio_files::writeHead(QString::fromStdString(madeMovie(f, true)), cut, 300);
         return cut.toStdString();
     },
     // The index cut inside the picture track's entry leaves a track of no known kind behind.
     media_error::failedToParse, media_error::noVideoTrack},
    {"UnknownCodec",
     [](test_support::TempFolder const& f) {
         // A Matroska picture track of a codec no decoder knows: the track's codec name is changed in place.
         QString const made = inFolder(f, "made.mp4");
         movies::MovieSpec spec;
         spec.seconds = 0.2;
         movies::makeNumberedMovie(made, spec);
         QString const file = inFolder(f, "unknown.mkv");
         test_support::audio_files::make(file, {"-i", made, "-c", "copy"});
         QFile movie(file);
         movie.open(QIODevice::ReadWrite);
         QByteArray bytes = movie.readAll();
         // Both names have 15 characters. Matroska stores the length of each element, so a name of
         // another length would break the file's structure and give a parsing error instead.
         bytes.replace("V_MPEG4/ISO/AVC", "V_UNKNOWN/XY/ZZ");
         // readAll() left the position at the end; without going back the changed bytes would be
         // added behind the old ones.
         movie.seek(0);
         movie.write(bytes);
         return file.toStdString();
     },
     media_error::decoderNotFound},
    {"PlaylistNamingOtherFiles",
     [](test_support::TempFolder const& f) {
         return writeText(f, "list.m3u8",
                          "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1:1/a.ts\n#EXTINF:1,\n"
                          "/etc/passwd\n#EXT-X-ENDLIST\n");
     },
     media_error::failedToParse, media_error::noVideoTrack},
};

class MediaDecoderBadInput : public ::testing::TestWithParam<BadInput>
{
};

TEST_P(MediaDecoderBadInput, IsRefusedWithItsError)
{
    BadInput const c = GetParam();
    test_support::TempFolder folder;
    std::string const file = c.make(folder);
    MediaDecoder decoder(file, {});
    // -1 means there is no second answer, so the expected error alone counts then.
    if (c.alsoRight >= 0 && decoder.error() == c.alsoRight) {
        SUCCEED();
    } else {
        EXPECT_EQ(decoder.error(), c.expected);
    }
    // Whatever the error, a refused input leaves an empty decoder: no pictures, no size, and
    // reading and seeking fail instead of touching a half-opened file.
    EXPECT_FALSE(decoder.hasVideo());
    EXPECT_EQ(decoder.width(), 0);
    MediaDecoder::Picture picture;
    MediaDecoder::Sound sound;
    EXPECT_EQ(decoder.read(picture, sound), MediaDecoder::Result::Error);
    EXPECT_FALSE(decoder.seek(0));
}

INSTANTIATE_TEST_SUITE_P(Inputs, MediaDecoderBadInput, ::testing::ValuesIn(badInputs),
                         [](::testing::TestParamInfo<BadInput> const& info) { return std::string(info.param.name); });

TEST(MediaDecoderDamage, UnreadableFileIsNoAsset)
{
    // The permission bits do not stop root, so the file would open and the case would prove
    // nothing.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    test_support::TempFolder folder;
    std::string const file = writeText(folder, "locked.mp4", "secret");
    ::chmod(file.c_str(), 0);
    // The file exists but cannot be opened: that is noAsset, while a path that leads nowhere is
    // noUrl, as the table of bad inputs shows.
    EXPECT_EQ(MediaDecoder(file, {}).error(), media_error::noAsset);
}

TEST(MediaDecoderDamage, CutFilePlaysToTheCutAndEnds)
{
    test_support::TempFolder folder;
    // The index has to be in front, or cutting the file would take it away and nothing could be
    // opened.
    std::string const whole = madeMovie(folder, true);
    QString const cut = inFolder(folder, "half.mp4");
    test_support::audio_files::writeHead(QString::fromStdString(whole), cut,
                                         QFile(QString::fromStdString(whole)).size() / 2);

    MediaDecoder decoder(cut.toStdString(), {});
    ASSERT_EQ(decoder.error(), media_error::none);
    Decoded const decoded = readAll(decoder);
    // How a cut file ends is left open; the pictures before the cut are what has to be right.
    EXPECT_TRUE(decoded.last == MediaDecoder::Result::End || decoded.last == MediaDecoder::Result::Error);
    ASSERT_GT(decoded.pictures.size(), 3u);
    EXPECT_LT(decoded.pictures.size(), 50u);
    for (std::size_t n = 0; n < decoded.pictures.size(); ++n) {
        EXPECT_EQ(numberOf(decoded.pictures[n]), int(n));
    }
    // Still seekable into the part that is there.
    ASSERT_TRUE(decoder.seek(80000));
    // 80000 / 40000 is picture 2, decoded from the key frame at 0, both well before the cut.
    EXPECT_EQ(numberOf(nextPicture(decoder)), 2);
}

// An index whose pictures are not behind it ends before a first picture: that is a file that fails to parse, not an
// empty movie. A seek elsewhere may land past the last picture there is, which stays a plain end, and a file cut
// after its first pictures still plays them and ends as it did.
TEST(MediaDecoderDamage, EndBeforeTheFirstPictureFailsToParse)
{
    test_support::TempFolder folder;
    QString const whole = QString::fromStdString(madeMovie(folder, true));
    qint64 const size = QFile(whole).size();
    QString const tenth = inFolder(folder, "tenth.mp4");
    // A tenth of the file still holds the whole index but no picture that can be shown, so opening
    // succeeds and the trouble appears only when reading.
    test_support::audio_files::writeHead(whole, tenth, size / 10);
    QString const most = inFolder(folder, "most.mp4");
    test_support::audio_files::writeHead(whole, most, size * 6 / 10);
    // A picture track with its header and not one sample, beside a sound track that has them all.
    QString const tone = inFolder(folder, "tone.m4a");
    test_support::audio_files::makeTone(tone, 440, 1.0, 48000, 2, {"-c:a", "aac"});
    QString const silentPictures = inFolder(folder, "no-pictures.mkv");
    // Takes the pictures of one file and the sound of the other, while the filter drops every
    // picture packet. What remains is a track described in the header without content.
    test_support::audio_files::make(silentPictures, {"-i", whole, "-i", tone, "-map", "0:v", "-map", "1:a", "-c",
                                                     "copy", "-bsf:v", "noise=drop=1"});

    struct Case
    {
        char const* name;
        QString path;
        // Before reading; -1 for none.
        std::int64_t seekUs;
        bool failsToParse;
        bool pictures;
    } const cases[] = {
        {"cut at a tenth", tenth, -1, true, false},
        {"cut at a tenth, from a seek to the start", tenth, 0, true, false},
        {"cut at a tenth, from a seek into the cut part", tenth, 1000000, false, false},
        {"picture track without samples", silentPictures, -1, true, false},
        {"cut at six tenths", most, -1, false, true},
        {"cut at six tenths, from a seek past the cut", most, 1800000, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        MediaDecoder decoder(c.path.toStdString(), {});
        ASSERT_EQ(decoder.error(), media_error::none);
        ASSERT_TRUE(decoder.hasVideo());
        // 0 is a real target, not a missing one: a seek to the start must fail to parse just like
        // reading from the start without a seek.
        if (c.seekUs >= 0) {
            ASSERT_TRUE(decoder.seek(c.seekUs));
        }
        Decoded const decoded = readAll(decoder);
        EXPECT_EQ(!decoded.pictures.empty(), c.pictures);
        if (c.failsToParse) {
            EXPECT_EQ(decoded.last, MediaDecoder::Result::Error);
            EXPECT_EQ(decoder.error(), media_error::failedToParse);
            // Until a seek, reading goes on failing.
            MediaDecoder::Picture picture;
            MediaDecoder::Sound sound;
            // The failure must last: a caller that reads once more must not be told of a plain
            // end.
            EXPECT_EQ(decoder.read(picture, sound), MediaDecoder::Result::Error);
        } else {
            // The other cases leave open how the reading stops; it just may not be blamed on the
            // file's structure.
            EXPECT_NE(decoder.error(), media_error::failedToParse);
        }
    }
}

TEST(MediaDecoderDamage, NoiseInTheMiddleIsReadAround)
{
    test_support::TempFolder folder;
    std::string const file = madeMovie(folder, true);
    // A stretch of noise in the middle of the pictures' bytes, the length kept.
    QFile movie(QString::fromStdString(file));
    ASSERT_TRUE(movie.open(QIODevice::ReadWrite));
    qint64 const size = movie.size();
    // The index lies in front, so the middle of the file is picture data and the track's layout
    // stays intact.
    movie.seek(size / 2);
    QByteArray noise(1500, 0);
    for (int i = 0; i < noise.size(); ++i) {
        // A fixed formula instead of random bytes, so each run damages the file in the same way.
        noise[i] = char((i * 7919 + 13) & 0xff);
    }
    movie.write(noise);
    // Closed before the decoder opens the file, so the noise is on disk and not in the buffer.
    movie.close();

    MediaDecoder decoder(file, {});
    ASSERT_EQ(decoder.error(), media_error::none);
    Decoded const decoded = readAll(decoder);
    EXPECT_EQ(decoded.last, MediaDecoder::Result::End);
    // A damaged picture spoils those that build on it up to the next key frame, at most 5 pictures
    // on, so well over 30 of the 50 must remain.
    EXPECT_GT(decoded.pictures.size(), 30u);
    std::int64_t last = -1;
    for (MediaDecoder::Picture const& picture : decoded.pictures) {
        // Pictures may be missing around the noise, but the times may not go back.
        EXPECT_GE(picture.timeUs, last);
        last = picture.timeUs;
    }
    // The last pictures, after the next key frame at least, read as themselves again.
    EXPECT_EQ(numberOf(decoded.pictures.back()), 49);
}

TEST(MediaDecoderDamage, PicturesThatAllFailToDecodeAreADecodeFailure)
{
    test_support::TempFolder folder;
    std::string const file = madeMovie(folder, true);
    qint64 const size = QFile(QString::fromStdString(file)).size();
    // Keep the index at the start, break every picture.
    test_support::audio_files::overwriteWithNoise(QString::fromStdString(file), size / 10);
    MediaDecoder decoder(file, {});
    ASSERT_EQ(decoder.error(), media_error::none);
    Decoded const decoded = readAll(decoder);
    EXPECT_EQ(decoded.last, MediaDecoder::Result::Error);
    // Here the picture data is present but cannot be decoded, which is told apart from a file
    // whose pictures are not there at all: that one fails to parse.
    EXPECT_EQ(decoder.error(), media_error::decodeFailed);
    EXPECT_TRUE(decoded.pictures.empty());
}

// Containers whose clock does not start at zero or that carry no times: pictures still start at 0 and never go
// back.
TEST(MediaDecoderTimes, ClocksOfOtherContainersStartAtZeroAndRunForward)
{
    test_support::TempFolder folder;
    QString const made = inFolder(folder, "made.mp4");
    movies::MovieSpec spec;
    spec.seconds = 1;
    movies::makeNumberedMovie(made, spec);
    struct Case
    {
        char const* name;
        QStringList arguments;
    };
    // The first clock starts about 10 s in, the second file is a bare stream that carries no
    // times, and the third stores its pictures in another order than they are shown.
    Case const cases[] = {
        {"stream.ts", {"-c", "copy", "-bsf:v", "h264_mp4toannexb", "-output_ts_offset", "10"}},
        {"raw.h264", {"-c", "copy", "-bsf:v", "h264_mp4toannexb", "-f", "h264"}},
        {"bframes.mkv", {"-c:v", "libx264", "-bf", "3", "-preset", "fast"}},
    };
    for (Case const& c : cases) {
        QString const file = inFolder(folder, c.name);
        test_support::audio_files::make(file, QStringList{"-i", made} + c.arguments);
        MediaDecoder decoder(file.toStdString(), {});
        ASSERT_EQ(decoder.error(), media_error::none) << c.name;
        Decoded const decoded = readAll(decoder);
        ASSERT_EQ(decoded.pictures.size(), 25u) << c.name;
        EXPECT_EQ(decoded.pictures.front().timeUs, 0) << c.name;
        std::int64_t last = 0;
        for (std::size_t n = 0; n < decoded.pictures.size(); ++n) {
            EXPECT_EQ(numberOf(decoded.pictures[n]), int(n)) << c.name;
            EXPECT_GE(decoded.pictures[n].timeUs, last) << c.name << " picture " << n;
            last = decoded.pictures[n].timeUs;
        }
        // The last of the 25 pictures starts at 24 x 40000 = 960000. The room is little more than
        // one picture's length, for times that had to be worked out.
        EXPECT_NEAR(double(last), 960000, 45000) << c.name;
    }
}

TEST_F(MediaDecoderFile, BeepsOfTheSoundComeAtEachSecond)
{
    MediaDecoder decoder(stdPath("seek.mp4"), {});
    ASSERT_EQ(decoder.error(), media_error::none);
    Decoded const decoded = readAll(decoder);
    ASSERT_FALSE(decoded.sounds.empty());
    EXPECT_EQ(decoded.sounds.front().timeUs, 0);
    std::vector<float> samples;
    // The blocks are put end to end without looking at their times, so a place in the list is a
    // time: a missing or doubled block would move every later beep.
    for (MediaDecoder::Sound const& sound : decoded.sounds) {
        for (std::int16_t value : sound.samples) {
            samples.push_back(float(value) / 32768.0f);
        }
    }
    // The sound is stereo at 48000 a second, and the helper needs both values to turn places in
    // the interleaved list into seconds.
    std::vector<double> const onsets = movies::beepOnsets(samples, 2, 48000);
    ASSERT_EQ(onsets.size(), 4u);
    for (std::size_t second = 0; second < onsets.size(); ++second) {
        // 3 ms is 144 frames at this rate.
        EXPECT_NEAR(onsets[second], double(second), 0.003);
    }
}

// Child: opens the hostile header named in the environment and reports how far the peak rose.
TEST(Child, DISABLED_OpenHostileHeader)
{
    std::string const file = qEnvironmentVariable("VZ_HOSTILE_FILE").toStdString();
    // Reset right before the measurement, so that the start of the program does not hide what the
    // opening adds.
    test_support::resetPeakResident();
    long long const before = test_support::peakResidentKiB();
    MediaDecoder decoder(file, {});
    EXPECT_EQ(decoder.error(), media_error::noVideoTrack);
    long long const after = test_support::peakResidentKiB();
    ASSERT_GE(before, 0);
    // The claimed pictures take 600 MB and 1.3 MB; refusing them costs no picture at all.
    EXPECT_LT(after - before, 32 * 1024) << "peak rose by " << (after - before) << " KiB";
}

TEST(MediaDecoderHostile, GiantPictureHeaderIsRefusedBeforeAnyPictureMemory)
{
    test_support::TempFolder folder;
    for (auto const& size : {std::pair{20000, 20000}, std::pair{9000, 100}}) {
        QString const file = inFolder(folder, "hostile.y4m");
        movies::writeY4mHeader(file, size.first, size.second, 4096);
        // The child is named without its suite and the disabled prefix; the path travels in the
        // environment, since a test takes no arguments.
        test_support::runChild("OpenHostileHeader", {{"VZ_HOSTILE_FILE", file}});
    }
}

TEST(MediaDecoderProxy, ProxyTextFromTheSettings)
{
    struct Case
    {
        char const* host;
        unsigned int port;
        char const* user;
        char const* password;
        char const* expected;
    };
    // Without a host or a port there is no proxy and the text is empty. Signs that separate the
    // parts of an address are escaped in the name and the password: for ann@home the first @
    // becomes %40, so the one before the host is the only one left.
    Case const cases[] = {
        {"", 8080, "", "", ""},
        {"proxy.example", 0, "", "", ""},
        {"proxy.example", 3128, "", "", "proxy.example:3128"},
        {"10.0.0.1", 8080, "ann", "secret", "ann:secret@10.0.0.1:8080"},
        {"10.0.0.1", 8080, "ann@home", "p:w/d%", "ann%40home:p%3Aw%2Fd%25@10.0.0.1:8080"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(platform::av::proxyText(c.host, c.port, c.user, c.password), c.expected) << c.host << c.port;
    }
}

// Checks the helpers the decoder tests lean on: a number must still be readable in a picture
// shrunk to a quarter of each side, and a picture without one must give -1 and no chance number.
TEST(MovieFixtures, NumbersSurviveQuarterSizeAndForeignPicturesReadAsNone)
{
    test_support::TempFolder folder;
    movies::MovieSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.seconds = 0.2;
    spec.cornerMarker = true;
    spec.flashes = true;
    QString const file = inFolder(folder, "fixture.mp4");
    movies::makeNumberedMovie(file, spec);
    MediaDecoder decoder(file.toStdString(), {});
    Decoded const decoded = readAll(decoder);
    ASSERT_EQ(decoded.pictures.size(), 5u);
    // With flashes on, the first picture is a flash that carries no number, so the loop over the
    // numbers starts at 1.
    QImage const flash = imageOf(decoded.pictures[0]);
    EXPECT_TRUE(movies::isFlash(flash));
    EXPECT_EQ(movies::frameNumber(flash), -1);
    for (std::size_t n = 1; n < decoded.pictures.size(); ++n) {
        QImage const image = imageOf(decoded.pictures[n]);
        EXPECT_FALSE(movies::isFlash(image));
        EXPECT_EQ(movies::markerCorner(image), 0);
        QImage const quarter = image.scaled(160, 90, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_EQ(movies::frameNumber(quarter), int(n));
    }
    // A plain grey picture stands for one not made by the fixture: neither a number nor a corner
    // marker may be found in it.
    QImage grey(320, 240, QImage::Format_ARGB32);
    grey.fill(qRgb(128, 128, 128));
    EXPECT_EQ(movies::frameNumber(grey), -1);
    EXPECT_EQ(movies::markerCorner(grey), -1);
}

TEST(MovieFixtures, BeepOnsetsAtEachSecond)
{
    unsigned int const rate = 8000;
    // Three seconds of silence, two values a frame, into which the beeps are written.
    std::vector<float> samples(std::size_t(rate) * 3 * 2, 0.0f);
    for (int second = 0; second < 3; ++second) {
        for (unsigned int i = 0; i < rate / 25; ++i) {
            // Each beep starts 400 frames after its second, which is 0.05 s at 8000 a second, and
            // lasts 8000 / 25 = 320 frames or 40 ms. The offset shows that the helper finds the
            // true start and does not just give whole seconds.
            std::size_t const frame = std::size_t(second) * rate + 400 + i;
            float const value = 0.5f * float(std::sin(2 * M_PI * 1000 * i / rate));
            samples[frame * 2] = value;
            // Both channels get the same value; the frame number is doubled because the two lie
            // side by side.
            samples[frame * 2 + 1] = value;
        }
    }
    std::vector<double> const onsets = movies::beepOnsets(samples, 2, rate);
    ASSERT_EQ(onsets.size(), 3u);
    for (int second = 0; second < 3; ++second) {
        // Two frames of room, or 0.25 ms: the sine begins at zero, so its first sample cannot be
        // told from silence.
        EXPECT_NEAR(onsets[std::size_t(second)], second + 400.0 / rate, 2.0 / rate);
    }
    EXPECT_DOUBLE_EQ(movies::firstBeepOnset(samples, 2, rate), onsets[0]);
    // Silence has no onset, and -1 cannot be mistaken for a beep at time 0.
    EXPECT_EQ(movies::firstBeepOnset(std::vector<float>(1000, 0.0f), 2, rate), -1.0);
}

} // namespace media_decoder_test
