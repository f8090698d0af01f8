#include "libcore/media/misc/mac/video_reader.h"

#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "libcore/media/raw_frame_sample.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace video_reader_tests {

using core::media::ImageSample;
using core::media::IVideoSample;
using core::media::RawFrameSample;
using core::media::misc::mac::VideoReader;
namespace movies = test_support::movie_files;
namespace sounds = test_support::audio_files;

struct Read
{
    int number;
    long long start;
    long long end;
};

// Every picture to the end, with the number it carries and its times.
std::vector<Read> readAll(VideoReader& reader, QImage* first = nullptr)
{
    std::vector<Read> reads;
    while (std::shared_ptr<IVideoSample> sample = reader.readNextSample()) {
        auto* const image = dynamic_cast<ImageSample*>(sample.get());
        int number = -1;
        if (image) {
            number = movies::frameNumber(image->image());
            if (first && reads.empty()) {
                *first = image->image().copy();
            }
        }
        reads.push_back({number, sample->startTime().count(), sample->endTime().count()});
        if (reads.size() > 10000) {
            break;
        }
    }
    return reads;
}

class VideoReaderTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new test_support::TempFolder;
        plain = path("plain.mp4");
        movies::makeNumberedMovie(plain, plainSpec());
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    static QString path(char const* name) { return QString::fromStdString((folder->path() / name).string()); }
    static movies::MovieSpec plainSpec() { return {}; }

    static test_support::TempFolder* folder;
    static QString plain;
};

test_support::TempFolder* VideoReaderTest::folder = nullptr;
QString VideoReaderTest::plain;

// Every picture comes once, in order, upright BGRA, each ending where the next begins and the last at the
// duration; the position follows the end of the picture read. A reader is opened at every loop of a movie: opening
// one says nothing, neither on the standard error stream nor in the log.
TEST_F(VideoReaderTest, ReadsEveryPictureWithItsTimes)
{
    std::ostringstream written;
    std::streambuf* const savedLog = std::clog.rdbuf(written.rdbuf());
    std::streambuf* const savedError = std::cerr.rdbuf(written.rdbuf());
    std::unique_ptr<VideoReader> opened;
    auto const records =
        test_support::recordsLoggedBy([&] { opened = std::make_unique<VideoReader>(plain, 0, false); });
    std::clog.rdbuf(savedLog);
    std::cerr.rdbuf(savedError);
    EXPECT_EQ(written.str(), "");
    EXPECT_TRUE(records.empty()) << records.front().text;
    VideoReader& reader = *opened;

    ASSERT_EQ(reader.error(), 0);
    EXPECT_EQ(reader.url(), plain);
    EXPECT_EQ(reader.duration(), 2000u);
    EXPECT_EQ(reader.frameSize(), QSize(320, 240));
    EXPECT_EQ(reader.position(), 0u);

    std::shared_ptr<IVideoSample> const first = reader.readNextSample();
    ASSERT_TRUE(first);
    auto* const image = dynamic_cast<ImageSample*>(first.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image().size(), QSize(320, 240));
    EXPECT_EQ(first->format(), core::media::PixelFormat::ARGB32);
    EXPECT_EQ(movies::frameNumber(image->image()), 0);
    EXPECT_EQ(first->startTime().count(), 0);
    EXPECT_EQ(first->endTime().count(), 40);
    EXPECT_EQ(reader.position(), 40u);
    test_support::keepPicture(image->image(), "video_reader_first_picture");

    std::vector<Read> const rest = readAll(reader);
    ASSERT_EQ(rest.size(), 49u);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        EXPECT_EQ(rest[i].number, int(i) + 1);
        EXPECT_EQ(rest[i].start, (long long)(i + 1) * 40);
        long long const next = i + 1 < rest.size() ? rest[i + 1].start : 2000;
        EXPECT_EQ(rest[i].end, next) << "picture " << i + 1;
    }
    EXPECT_EQ(reader.position(), 2000u);
    EXPECT_EQ(reader.error(), 0);
    EXPECT_FALSE(reader.readNextSample());
}

// Opening at a position starts with the picture showing then, also between key frames: the one a frame-exact seek
// gives, not the key frame before it.
TEST_F(VideoReaderTest, OpensAtThePictureShowingAtThePosition)
{
    movies::MovieSpec spec;
    spec.seconds = 4;
    spec.keyInterval = 50;
    QString const sparse = path("sparse_keys.mp4");
    movies::makeNumberedMovie(sparse, spec);

    struct Case
    {
        unsigned int position;
        int number;
    };
    for (Case const c : {Case{2360, 59}, Case{2000, 50}, Case{1999, 49}, Case{3990, 99}}) {
        VideoReader reader(sparse, c.position, false);
        ASSERT_EQ(reader.error(), 0);
        EXPECT_EQ(reader.position(), c.position);
        std::vector<Read> const reads = readAll(reader);
        ASSERT_FALSE(reads.empty()) << c.position;
        EXPECT_EQ(reads.front().number, c.number) << c.position;
        EXPECT_EQ(reads.front().start, movies::frameTimeUs(spec, c.number) / 1000) << c.position;
        EXPECT_EQ(int(reads.size()), movies::frameCount(spec) - c.number) << c.position;
        EXPECT_EQ(reads.back().end, 4000) << c.position;
    }
}

// Opening failures, each with its own error value; nothing is read from a reader that failed.
TEST_F(VideoReaderTest, FailuresToOpen)
{
    QString const sound = path("sound.m4a");
    sounds::makeTone(sound, 440, 1.0, 48000, 2, {"-c:a", "aac"});
    QString const text = path("text.mp4");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("This is not a movie, only some words in a file.\n").repeated(40));
    }
    QString const noise = path("noise.mp4");
    sounds::writeRandom(noise, 100000);

    struct Case
    {
        QString path;
        std::vector<int> errors;
    };
    for (Case const& c : {Case{path("missing.mp4"), {10}}, Case{QString(), {10}}, Case{sound, {9}},
                          Case{text, {13, 14}}, Case{noise, {13, 14, 9}}}) {
        for (bool const gpu : {false, true}) {
            VideoReader reader(c.path, 0, gpu);
            EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), reader.error()), c.errors.end())
                << c.path.toStdString() << ": " << reader.error();
            EXPECT_TRUE(reader.url().isEmpty());
            EXPECT_EQ(reader.frameSize(), QSize(-1, -1));
            EXPECT_FALSE(reader.readNextSample());
        }
    }
}

// A file whose index promises pictures that are not there fails to parse at whatever position it is opened, so that
// a seek does not turn the failed movie into an empty one; a position past the cut of a file that has pictures is
// the end as before.
TEST_F(VideoReaderTest, NoPictureAtAllFailsAtAnyPosition)
{
    // The index and some sound first; the first key frame, of large pictures, ends past a tenth of the file.
    movies::MovieSpec spec;
    spec.width = 1280;
    spec.height = 720;
    spec.audio = movies::Audio::Tone;
    QString const served = path("served.mp4");
    movies::makeServedMovie(served, spec);
    qint64 const size = QFileInfo(served).size();
    QString const tenth = path("served-tenth.mp4");
    sounds::writeHead(served, tenth, size / 10);
    QString const most = path("served-most.mp4");
    sounds::writeHead(served, most, size * 6 / 10);

    struct Case
    {
        char const* name;
        QString path;
        unsigned int position;
        int error;
    } const cases[] = {
        {"cut at a tenth, at the start", tenth, 0, 14},
        {"cut at a tenth, at a second", tenth, 1000, 14},
        {"cut at six tenths, past the cut", most, 1900, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        VideoReader reader(c.path, c.position, false);
        EXPECT_EQ(reader.error(), c.error);
        EXPECT_FALSE(reader.readNextSample());
    }
}

// For the GPU the pictures are upload frames: NV12 from H.264, packed 4:2:2 ('2vuy') from anything else, with the
// same times.
TEST_F(VideoReaderTest, UploadFramesInTheDecodersLayout)
{
    movies::MovieSpec mpeg4;
    mpeg4.codec = movies::Codec::Mpeg4;
    mpeg4.seconds = 0.4;
    QString const other = path("mpeg4.mp4");
    movies::makeNumberedMovie(other, mpeg4);

    struct Case
    {
        QString path;
        core::media::PixelFormat format;
    };
    for (Case const& c : {Case{plain, core::media::PixelFormat::NV12}, Case{other, core::media::PixelFormat::VUY2}}) {
        VideoReader reader(c.path, 0, true);
        ASSERT_EQ(reader.error(), 0);
        std::shared_ptr<IVideoSample> const first = reader.readNextSample();
        std::shared_ptr<IVideoSample> const second = reader.readNextSample();
        ASSERT_TRUE(first && second);
        auto* const raw = dynamic_cast<RawFrameSample*>(first.get());
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(raw->format(), c.format);
        EXPECT_EQ(raw->size(), QSize(320, 240));
        EXPECT_NE(raw->data(), nullptr);
        EXPECT_EQ(first->startTime().count(), 0);
        EXPECT_EQ(first->endTime().count(), 40);
        EXPECT_EQ(second->startTime().count(), 40);
    }
}

// 10 pictures a second, then 30: each picture lasts until the next, and a second holds 10, then 30 of them.
TEST_F(VideoReaderTest, VariableFrameRate)
{
    movies::MovieSpec spec;
    spec.variableRate = true;
    spec.fps = 30;
    spec.seconds = 3;
    QString const vfr = path("vfr.mkv");
    movies::makeNumberedMovie(vfr, spec);

    VideoReader reader(vfr, 0, false);
    ASSERT_EQ(reader.error(), 0);
    std::vector<Read> const reads = readAll(reader);
    ASSERT_GT(reads.size(), 60u);
    int perSecond[3] = {0, 0, 0};
    for (std::size_t i = 0; i < reads.size(); ++i) {
        EXPECT_EQ(reads[i].number, int(i));
        if (i + 1 < reads.size()) {
            EXPECT_EQ(reads[i].end, reads[i + 1].start) << i;
        }
        EXPECT_GE(reads[i].end, reads[i].start);
        if (reads[i].start < 3000) {
            ++perSecond[reads[i].start / 1000];
        }
    }
    EXPECT_NEAR(perSecond[0], 10, 1);
    EXPECT_NEAR(perSecond[1], 30, 1);
    EXPECT_NEAR(perSecond[2], 30, 1);
    EXPECT_EQ(reads.back().end, reader.duration());
}

// A movie to be shown turned a quarter comes upright, in its upright size, on both paths.
TEST_F(VideoReaderTest, RotatedMovieComesUpright)
{
    movies::MovieSpec spec;
    spec.cornerMarker = true;
    spec.seconds = 0.4;
    QString const stored = path("stored.mp4");
    movies::makeNumberedMovie(stored, spec);
    // FFmpeg 5.1 writes the rotate tag as a display matrix only when it copies the stream.
    QString const rotated = path("rotated.mp4");
    sounds::make(rotated, {"-i", stored, "-c", "copy", "-metadata:s:v", "rotate=90"});

    VideoReader reader(rotated, 0, false);
    ASSERT_EQ(reader.error(), 0);
    EXPECT_EQ(reader.frameSize(), QSize(240, 320));
    std::shared_ptr<IVideoSample> const sample = reader.readNextSample();
    auto* const image = dynamic_cast<ImageSample*>(sample.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image().size(), QSize(240, 320));
    // Upright as ffmpeg itself shows the file (its autorotation): the marker has left the stored top-left corner
    // for the one ffmpeg puts it in.
    QString const shown = path("rotated_by_ffmpeg.png");
    sounds::make(shown, {"-i", rotated, "-frames:v", "1"});
    QImage const reference(shown);
    ASSERT_EQ(reference.size(), QSize(240, 320));
    int const corner = movies::markerCorner(reference.convertToFormat(QImage::Format_RGB32));
    EXPECT_NE(corner, 0);
    EXPECT_NE(corner, -1);
    EXPECT_EQ(movies::markerCorner(image->image()), corner);
    test_support::keepPicture(image->image(), "video_reader_rotated_upright");

    VideoReader gpu(rotated, 0, true);
    ASSERT_EQ(gpu.error(), 0);
    EXPECT_EQ(gpu.frameSize(), QSize(240, 320));
    std::shared_ptr<IVideoSample> const frame = gpu.readNextSample();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), QSize(240, 320));
}

namespace {

// A picture with alpha: colours across it so that a turn shows, one pixel fully transparent and one half.
QImage alphaPicture()
{
    QImage picture(64, 36, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 4, y * 7, 200 - x * 3, 255));
    picture.setPixel(5, 3, qRgba(200, 10, 10, 0));
    picture.setPixel(20, 10, qRgba(201, 99, 51, 128));
    return picture;
}

// The pixels as the canvas gets them: drawn with QPainter over a cleared canvas.
QImage drawnOverClear(QImage const& picture)
{
    QImage canvas(picture.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, picture);
    painter.end();
    return canvas;
}

// Where two pictures of one format first differ, for the failure message.
std::string firstDifference(QImage const& got, QImage const& wanted)
{
    if (got.size() != wanted.size() || got.format() != wanted.format())
        return "another size or format";
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != wanted.pixel(x, y)) {
                std::ostringstream text;
                text << "at " << x << ", " << y << ": " << std::hex << got.pixel(x, y) << " for " << wanted.pixel(x, y);
                return text.str();
            }
    return "none";
}

} // namespace

// A movie picture is handed in the form it is drawn in, settled from the decoded layout: 32-bit RGB (the same
// bytes, every alpha full) when the layout has no alpha, so that it takes the composition's opaque path; a movie
// whose layout has alpha keeps it, premultiplied, upright, and draws as its picture does.
TEST_F(VideoReaderTest, PicturesComeInTheirDrawnForm)
{
    QString const opaqueMovie = path("opaque_small.mp4");
    movies::MovieSpec small;
    small.width = 64;
    small.height = 36;
    small.seconds = 0.2;
    movies::makeNumberedMovie(opaqueMovie, small);
    QString const still = path("alpha.png");
    ASSERT_TRUE(alphaPicture().save(still));
    auto const alphaMovie = [&](char const* name, QStringList const& codec) {
        QString const made = path(name);
        sounds::make(made, QStringList{"-loop", "1", "-framerate", "25", "-i", still, "-frames:v", "3"} + codec);
        return made;
    };
    QString const qtrle = alphaMovie("alpha_qtrle.mov", {"-c:v", "qtrle", "-pix_fmt", "argb"});
    QString const png = alphaMovie("alpha_png.mov", {"-c:v", "png", "-pix_fmt", "rgba"});
    QString const prores =
        alphaMovie("alpha_prores.mov", {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le"});
    QString const turned = path("alpha_turned.mov");
    sounds::make(turned, {"-i", qtrle, "-c", "copy", "-metadata:s:v", "rotate=90"});
    // Upright as ffmpeg itself shows the file (its autorotation, lossless for these pixels).
    QString const shown = path("alpha_turned_by_ffmpeg.png");
    sounds::make(shown, {"-i", turned, "-frames:v", "1"});

    QImage const straight = alphaPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    struct Row
    {
        char const* name;
        QString file;
        QImage::Format form;
        // The exact pixels expected (lossless codecs); null to check the alpha only.
        QImage expected;
    };
    Row const rows[] = {
        {"h264 yuv420p", opaqueMovie, QImage::Format_RGB32, QImage()},
        {"qtrle argb", qtrle, QImage::Format_ARGB32_Premultiplied, straight},
        {"png rgba", png, QImage::Format_ARGB32_Premultiplied, straight},
        {"prores 4444 yuva444p10le", prores, QImage::Format_ARGB32_Premultiplied, QImage()},
        {"qtrle argb, turned a quarter", turned, QImage::Format_ARGB32_Premultiplied,
         QImage(shown).convertToFormat(QImage::Format_ARGB32_Premultiplied)},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        VideoReader reader(row.file, 0, false);
        ASSERT_EQ(reader.error(), 0);
        std::shared_ptr<IVideoSample> const sample = reader.readNextSample();
        auto* const frame = dynamic_cast<ImageSample*>(sample.get());
        ASSERT_NE(frame, nullptr);
        QImage const& image = frame->image();
        EXPECT_EQ(image.format(), row.form);
        EXPECT_EQ(sample->format(), core::media::PixelFormat::ARGB32);
        // The same bytes drawn as before, as premultiplied pixels: a picture handed opaque has every alpha full.
        QImage const asBefore(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                              QImage::Format_ARGB32_Premultiplied);
        QImage const drawn = drawnOverClear(image);
        QImage const drawnBefore = drawnOverClear(asBefore);
        EXPECT_TRUE(drawn == drawnBefore) << firstDifference(drawn, drawnBefore);
        if (!row.expected.isNull()) {
            ASSERT_EQ(image.size(), row.expected.size());
            QImage const premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            EXPECT_TRUE(premultiplied == row.expected) << firstDifference(premultiplied, row.expected);
        }
        if (row.form == QImage::Format_ARGB32_Premultiplied && row.expected.isNull()) {
            EXPECT_LE(qAlpha(image.pixel(5, 3)), 8);
            EXPECT_NEAR(qAlpha(image.pixel(20, 10)), 128, 8);
            EXPECT_EQ(qAlpha(image.pixel(40, 30)), 255);
        }
    }
}

// A file cut short plays to the cut and ends; bytes damaged in the middle are read around. Neither hangs, and
// times never run backwards.
TEST_F(VideoReaderTest, DamagedFilesPlayWhatTheyHold)
{
    movies::MovieSpec spec;
    spec.seconds = 4;
    // A key frame every ten pictures: the pictures after the damage can be read again from the next one. The
    // pictures are small, so a few hundred bytes break several of them.
    spec.keyInterval = 10;
    QString const whole = path("whole.mkv");
    movies::makeNumberedMovie(whole, spec);
    qint64 const size = QFileInfo(whole).size();

    QString const cut = path("cut.mkv");
    sounds::writeHead(whole, cut, size / 2);
    // Damage inside an indexed file: the index leads past it.
    QString const indexed = path("whole.mp4");
    sounds::make(indexed, {"-i", whole, "-c", "copy"});
    QString const damaged = path("damaged.mp4");
    QFile::copy(indexed, damaged);
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(file.size() / 2);
        file.write(QByteArray(256, '\x5a'));
    }

    struct Case
    {
        QString path;
        int fewest;
        int most;
        int lastAtLeast;
    };
    for (Case const& c : {Case{cut, 20, 95, -1}, Case{damaged, 60, 100, 90}}) {
        VideoReader reader(c.path, 0, false);
        ASSERT_EQ(reader.error(), 0) << c.path.toStdString();
        std::vector<Read> const reads = readAll(reader);
        EXPECT_GE(int(reads.size()), c.fewest) << c.path.toStdString();
        EXPECT_LE(int(reads.size()), c.most) << c.path.toStdString();
        for (std::size_t i = 0; i < reads.size(); ++i) {
            EXPECT_GE(reads[i].end, reads[i].start) << c.path.toStdString() << " " << i;
        }
        if (c.lastAtLeast >= 0 && !reads.empty()) {
            int highest = -1;
            for (Read const& read : reads) {
                highest = std::max(highest, read.number);
            }
            EXPECT_GE(highest, c.lastAtLeast) << c.path.toStdString();
            EXPECT_EQ(reader.error(), 0) << c.path.toStdString();
        }
        EXPECT_FALSE(reader.readNextSample());
    }
}

} // namespace video_reader_tests
