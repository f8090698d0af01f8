/*
 * Checks GIF recording end to end: pictures go in through a writer or a recorder, and the finished
 * file is read back with ImageMagick's identify for sizes, delays and pixels. The writer tests
 * drive the encoder directly, while the fixture's tests push frames at a recorder that writes from
 * its own thread. Delays inside a recording come from the frames' start times and the last one
 * from the clock, so several tests sleep in step with the frame rate and accept a range for the
 * last delay. A file can be read back once its writer is closed or its recorder is stopped or
 * destroyed.
 */
#include "core/media/recorder/gif_custom_render.h"
#include "core/media/recorder/gif_writer.h"

#include "core/core/sample_sender.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

VZ_USE_TEST_MAIN(core_application);

using core::media::ImageSample;
using core::media::recorder::GifCustomRender;
using namespace std::chrono_literals;

namespace {

// The end is a fixed 40 ms after the start, even where a test spaces its starts 10 ms apart. The
// expected delays follow from the distance between starts, not from this end.
std::shared_ptr<ImageSample> frame(QSize size, QColor colour, std::chrono::milliseconds start)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    auto sample = std::make_shared<ImageSample>(image);
    sample->m_startTime = start;
    sample->m_endTime = start + 40ms;
    return sample;
}

// What ImageMagick reads in a GIF file.
struct GifFile
{
    QString path;

    // One "width height delay" line per frame, the delay in hundredths of a second.
    QStringList frames() const
    {
        // identify prints the format once per frame, so the line break at its end is what
        // separates the frames.
        QString const text = QString::fromUtf8(
            test_support::runProgram(QStringLiteral("identify"), {QStringLiteral("-format"), "%w %h %T\n", path}));
        // The output ends in a line break; skipping empty parts keeps the list's size equal to the
        // number of frames, and no output gives an empty list.
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QList<int> delays() const
    {
        QList<int> result;
        // The delay is the third field: "32 16 4" gives 4. A field that is no number becomes 0,
        // the same as a real delay of 0.
        for (QString const& line : frames())
            result.append(line.section(QLatin1Char(' '), 2, 2).toInt());
        return result;
    }

    QColor pixel(int frameIndex, int x, int y) const
    {
        // The fx channels run from 0 to 1, hence the factor 255. One arg() call replaces a marker
        // wherever it occurs, so x and y each land in all three channels: for 10, 10 the red part
        // reads p{10,10}.r.
        QString const format =
            QStringLiteral("%[fx:int(255*p{%1,%2}.r)] %[fx:int(255*p{%1,%2}.g)] %[fx:int(255*p{%1,%2}.b)]")
                .arg(x)
                .arg(y);
        // The suffix picks one frame, counted from 0: "clip.gif[5]" is the sixth.
        QStringList const parts =
            QString::fromUtf8(
                test_support::runProgram(QStringLiteral("identify"), {QStringLiteral("-format"), format,
                                                                      path + QStringLiteral("[%1]").arg(frameIndex)}))
                .split(QLatin1Char(' '));
        // value() gives an empty string for a part that is not there, which counts as 0, so output
        // without numbers reads as black.
        return QColor(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt());
    }
};

// A GIF frame has at most 256 colours, so exact equality would be too strict. The limit is
// inclusive and per channel: blue 247 matches 255, 246 does not. Alpha is not compared.
bool near(QColor const& a, QColor const& b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

// A recording into a temporary folder, fed through a real sample sender as the video thread feeds it.
class GifRecording : public ::testing::Test
{
protected:
    void SetUp() override { file.path = QString::fromStdString((folder.path() / "clip.gif").string()); }

    // The recorder is started before the sender knows it, and stop() undoes this in reverse, so
    // the sender does not offer frames to a recorder that is not recording. An fps of 0 turns the
    // thinning off.
    void start(QSize size, unsigned char fps)
    {
        recorder.startRecording(size, file.path, fps);
        sender.registerStealer(&recorder);
    }

    void stop()
    {
        sender.unregisterStealer(&recorder);
        recorder.stopRecording();
    }

    // Sends the frame once the recorder has room for it, as the video thread does.
    void send(std::shared_ptr<ImageSample> const& sample)
    {
        // A failed ASSERT leaves this helper alone: the frame is not sent, but the calling test
        // runs on.
        ASSERT_TRUE(test_support::eventually([&] { return recorder.canReceiveNextVideoFrame(); }));
        sender.sendVideoFrame(sample);
    }

    // Members are destroyed in reverse order. The folder stands first so that it outlives the
    // recorder, whose destructor still finishes its file in there.
    test_support::TempFolder folder;
    GifFile file;
    core::SampleSender sender;
    GifCustomRender recorder;
};

TEST(GifWriter, AnswersEachImageWithItsCode)
{
    using core::media::recorder::gif::Writer;
    test_support::TempFolder folder;
    QString const path = QString::fromStdString((folder.path() / "codes.gif").string());
    QImage opaque(32, 16, QImage::Format_RGB32);
    opaque.fill(Qt::blue);
    // Plain ARGB32 with see-through pixels: written as if over black.
    QImage clear(32, 16, QImage::Format_ARGB32);
    clear.fill(QColor(255, 255, 255, 0));
    {
        Writer writer(path);
        EXPECT_EQ(writer.size(), QSize(-1, -1));
        EXPECT_EQ(writer.appendImage(QImage(), 40), Writer::NullImage);
        // Refused pictures neither create the file nor set the size; the first picture written
        // does both.
        EXPECT_EQ(writer.appendImage(QImage(32, 16, QImage::Format_RGB888), 40), Writer::UnsupportedFormat);
        EXPECT_FALSE(QFileInfo::exists(path)) << "no file before the first picture";
        EXPECT_EQ(writer.appendImage(opaque, 40), Writer::Written);
        EXPECT_EQ(writer.size(), QSize(32, 16));
        // A picture of the wrong size is turned away without ending the file: the next one of 32 x
        // 16 is written again.
        EXPECT_EQ(writer.appendImage(QImage(16, 16, QImage::Format_RGB32), 40), Writer::SizeDiffers);
        EXPECT_EQ(writer.appendImage(clear, 40), Writer::Written);
        EXPECT_EQ(writer.appendImage(opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied), 40), Writer::Written);
        writer.close();
        EXPECT_EQ(writer.appendImage(opaque, 40), Writer::NotOpen);
        writer.close();
    }
    // Three of the calls before close() answered Written, so there are three frames; 40 ms are 4
    // hundredths.
    EXPECT_EQ(GifFile{path}.frames(), (QStringList{"32 16 4", "32 16 4", "32 16 4"}));
    EXPECT_TRUE(near(GifFile{path}.pixel(1, 3, 3), Qt::black));

    // Constructing a writer on an impossible path reports nothing, because the file is opened with
    // the first picture; that is where the failure shows.
    Writer unwritable(QString::fromStdString((folder.path() / "missing" / "x.gif").string()));
    EXPECT_EQ(unwritable.appendImage(opaque, 40), Writer::WriteFailed);
}

TEST(GifWriter, DelaysInHundredthsKeepTheRecordedTime)
{
    using core::media::recorder::gif::Writer;
    test_support::TempFolder folder;
    QString const path = QString::fromStdString((folder.path() / "delays.gif").string());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // No close() here: leaving the block destroys the writer, which has to complete the file
        // before delays() reads it.
        Writer writer(path);
        // Frames 45 and 35 ms apart alternate around the 40 ms of 25 frames per second; the milliseconds that do not
        // make a whole hundredth go into the next frame instead of being lost.
        for (unsigned int delay : {45u, 35u, 45u, 35u, 2000u, 7u, 3u, 1000000u, 0u})
            ASSERT_EQ(writer.appendImage(image, delay), Writer::Written);
    }
    // Traced: 45 gives 4 and leaves 5 ms, 35 + 5 gives 4 and leaves none, then the same again.
    // 2000 gives 200; 7 gives 0 and leaves 7, so 3 + 7 gives 1. 1000000 ms would be 100000, but
    // the field has 16 bits and stops at 65535. The final 0 shows that what was cut off there is
    // not carried on.
    EXPECT_EQ(GifFile{path}.delays(), (QList<int>{4, 4, 4, 4, 200, 0, 1, 65535, 0}));
}

TEST_F(GifRecording, LargeFramesAreFittedIntoTheGifSize)
{
    struct Case
    {
        QSize frameSize;
        QSize gifSize;
    };
    // The limit is 1920 x 1080 with the shape kept: 1920 x 1200 shrinks by 0.9 to 1728 x 1080.
    // 1080 x 1920 shrinks by 0.5625 to 607.5 x 1080, and the half pixel is dropped. 640 x 360 is
    // not enlarged.
    Case const cases[] = {
        {{2560, 1440}, {1920, 1080}}, {{1920, 1200}, {1728, 1080}}, {{1920, 1080}, {1920, 1080}},
        {{1080, 1920}, {607, 1080}},  {{640, 360}, {640, 360}},
    };
    for (Case const& c : cases) {
        GifCustomRender gif;
        QString const path =
            QDir(QString::fromStdString(folder.str()))
                .filePath(QStringLiteral("%1x%2.gif").arg(c.frameSize.width()).arg(c.frameSize.height()));
        // With rate 0 the single frame is taken at once; at 25 it would come before the first
        // frame is due.
        gif.startRecording(c.frameSize, path, 0);
        EXPECT_EQ(gif.targetSize(), c.gifSize);
        gif.pushVideoFrame(frame(c.frameSize, Qt::darkCyan, 0ms));
        gif.stopRecording();
        QString const expected = QStringLiteral("%1 %2").arg(c.gifSize.width()).arg(c.gifSize.height());
        QStringList const frames = GifFile{path}.frames();
        ASSERT_EQ(frames.size(), 1) << path.toStdString();
        EXPECT_EQ(frames[0].section(QLatin1Char(' '), 0, 1), expected) << path.toStdString();
    }
}

TEST_F(GifRecording, FramesStayOnScreenUntilTheNextAndTheLastUntilTheStop)
{
    start(QSize(64, 36), 25);
    // The rate clock starts with the recording; its first frame is due a frame time later.
    std::this_thread::sleep_for(45ms);
    for (int i = 0; i < 6; ++i) {
        // The times begin at 1000 ms, so a delay can only come from the difference between two
        // frames, 40 ms here. The colour runs from (0, 0, 255) at i = 0 to (200, 0, 55) at i = 5,
        // which tells the first and last frames apart below.
        send(frame(QSize(64, 36), QColor(40 * i, 0, 255 - 40 * i), std::chrono::milliseconds(1000 + 40 * i)));
        // Slightly longer than the 40 ms frame time, so that the rate does not drop the next
        // frame. The sleep after the last frame adds to the 260 ms below: 301 ms, hence at least
        // 30 hundredths.
        std::this_thread::sleep_for(41ms);
    }
    std::this_thread::sleep_for(260ms);
    stop();

    QList<int> const delays = file.delays();
    ASSERT_EQ(delays.size(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(delays[i], 4) << "frame " << i;
    // About 300 ms from the last frame taken to the stop.
    EXPECT_GE(delays[5], 30);
    EXPECT_LE(delays[5], 60);
    EXPECT_TRUE(near(file.pixel(0, 10, 10), QColor(0, 0, 255)));
    EXPECT_TRUE(near(file.pixel(5, 10, 10), QColor(200, 0, 55)));
}

TEST_F(GifRecording, APauseIsCutOut)
{
    start(QSize(64, 36), 25);
    std::this_thread::sleep_for(45ms);
    send(frame(QSize(64, 36), Qt::red, 5000ms));
    std::this_thread::sleep_for(41ms);
    send(frame(QSize(64, 36), Qt::green, 5040ms));
    std::this_thread::sleep_for(200ms);

    recorder.pauseRecording(true);
    EXPECT_TRUE(recorder.isPaused());
    EXPECT_FALSE(recorder.canReceiveNextVideoFrame());
    // Frames that reach a paused recorder anyway are not taken.
    recorder.pushVideoFrame(frame(QSize(64, 36), Qt::white, 5300ms));
    std::this_thread::sleep_for(600ms);
    recorder.pauseRecording(false);

    // This start is 860 ms after the green frame's. Taken at face value it would give green a
    // delay of 86.
    send(frame(QSize(64, 36), Qt::blue, 5900ms));
    std::this_thread::sleep_for(41ms);
    send(frame(QSize(64, 36), Qt::yellow, 5940ms));
    std::this_thread::sleep_for(100ms);
    stop();

    QList<int> const delays = file.delays();
    // Four frames and not five: the white one pushed during the pause is missing.
    ASSERT_EQ(delays.size(), 4);
    EXPECT_EQ(delays[0], 4);
    // The green frame was on screen about 200 ms before the pause; neither the pause nor the jump of the frames'
    // times across it shows.
    EXPECT_GE(delays[1], 20);
    // The bound shuts out both mistakes: 86 from the frames' own times, and 80 or more from a
    // clock that ran through the 600 ms pause after the 200 ms before it.
    EXPECT_LE(delays[1], 40);
    EXPECT_EQ(delays[2], 4);
    EXPECT_GE(delays[3], 10);
    EXPECT_LE(delays[3], 30);
    EXPECT_TRUE(near(file.pixel(2, 5, 5), Qt::blue));
}

TEST_F(GifRecording, FramesOfAnotherShapeAreLetterboxedInBlack)
{
    start(QSize(320, 180), 0);
    // A square frame: scaled to 180 x 180, black bars left and right.
    send(frame(QSize(100, 100), Qt::red, 0ms));
    // A wide frame: scaled to 320 x 80, black bars above and below.
    send(frame(QSize(400, 100), Qt::green, 40ms));
    stop();

    // The first delay is the 40 ms between the starts. The second frame lasts from its arrival to
    // the stop that follows at once, less than a hundredth.
    ASSERT_EQ(file.frames(), (QStringList{"320 180 4", "320 180 0"}));
    struct Probe
    {
        int frame;
        int x;
        int y;
        QColor colour;
    };
    // The probes sit close to the edges of the bars. The square leaves (320 - 180) / 2 = 70
    // columns on each side, so red covers x 70 to 249. The wide frame leaves (180 - 80) / 2 = 50
    // rows, so green covers y 50 to 129. The few pixels of distance leave room for blending at the
    // edge.
    Probe const probes[] = {
        {0, 5, 90, Qt::black},   {0, 69, 90, Qt::black},  {0, 75, 90, Qt::red},     {0, 160, 5, Qt::red},
        {0, 245, 90, Qt::red},   {0, 252, 90, Qt::black}, {0, 315, 90, Qt::black},  {1, 160, 46, Qt::black},
        {1, 160, 52, Qt::green}, {1, 5, 90, Qt::green},   {1, 160, 127, Qt::green}, {1, 160, 134, Qt::black},
    };
    for (Probe const& p : probes)
        EXPECT_TRUE(near(file.pixel(p.frame, p.x, p.y), p.colour))
            << "frame " << p.frame << " at " << p.x << "," << p.y << " is "
            << file.pixel(p.frame, p.x, p.y).name().toStdString();
}

TEST_F(GifRecording, TheFrameRateThinsTheFramesAndZeroTakesThemAll)
{
    // At 25 frames per second a frame is taken when 39 ms have passed since the last one.
    start(QSize(32, 18), 25);
    auto const begin = std::chrono::steady_clock::now();
    int sent = 0;
    while (std::chrono::steady_clock::now() - begin < 400ms) {
        auto const at = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
        // Sent directly, not through send(), whose wait for room would let the recorder set the
        // pace.
        sender.sendVideoFrame(frame(QSize(32, 18), Qt::gray, at));
        ++sent;
        std::this_thread::sleep_for(5ms);
    }
    stop();
    QList<int> const delays = file.delays();
    EXPECT_GT(sent, 30);
    EXPECT_GE(delays.size(), 4);
    // 400 ms hold ten whole steps of 39 ms; the limit leaves room for one frame more. More than 30
    // sent frames prove that the others were really thinned out.
    EXPECT_LE(delays.size(), 11);
    // The last frame is left out because its delay ends with the stop and may be shorter.
    for (int i = 0; i + 1 < delays.size(); ++i)
        EXPECT_GE(delays[i], 3) << "frame " << i;

    GifCustomRender all;
    QString const path = QDir(QString::fromStdString(folder.str())).filePath("all.gif");
    all.startRecording(QSize(32, 18), path, 0);
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(test_support::eventually([&] { return all.canReceiveNextVideoFrame(); }));
        all.pushVideoFrame(frame(QSize(32, 18), Qt::gray, std::chrono::milliseconds(10 * i)));
    }
    all.stopRecording();
    EXPECT_EQ(GifFile{path}.frames().size(), 7);
}

TEST_F(GifRecording, StartAndStopSignalsAndTheConsumerFace)
{
    // The counts below are read straight after each call without waiting, so both signals must
    // have been emitted by the time startRecording() and stopRecording() return.
    QSignalSpy started(&recorder, &GifCustomRender::started);
    QSignalSpy stopped(&recorder, &GifCustomRender::stopped);
    EXPECT_FALSE(recorder.isStarted());
    EXPECT_FALSE(recorder.canReceiveNextVideoFrame());
    EXPECT_FALSE(recorder.canReceiveNextAudioFrame());
    EXPECT_TRUE(recorder.canChangeVideoFrameSize());
    EXPECT_EQ(recorder.requiredVideoFormat(), core::media::PixelFormat::ARGB32_Premultiplied);
    // Stopping what never started does nothing.
    recorder.stopRecording();
    EXPECT_EQ(stopped.count(), 0);

    start(QSize(64, 36), 25);
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(recorder.isStarted());
    // True right after the start although at 25 frames per second none is due yet: the answer does
    // not reflect the rate, which is why the timed tests sleep before their first frame.
    EXPECT_TRUE(recorder.canReceiveNextVideoFrame());
    // The worker shows under its name in the system's thread list (which keeps 15 characters).
    QStringList names;
    // The thread may get its name a moment after the start, so the list is read anew on each try.
    // A thread can also end between the listing and the open; it is then passed over.
    EXPECT_TRUE(test_support::eventually([&] {
        names.clear();
        for (QFileInfo const& task :
             QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(task.filePath() + QStringLiteral("/comm"));
            if (comm.open(QIODevice::ReadOnly))
                names.append(QString::fromUtf8(comm.readAll()).trimmed());
        }
        return names.contains(QStringLiteral("Gif recorder th"));
    })) << names.join(", ").toStdString();

    // Stopped before any frame was written: the signal comes, no file is left.
    stop();
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(recorder.isStarted());
    EXPECT_FALSE(recorder.canReceiveNextVideoFrame());
    EXPECT_FALSE(QFileInfo::exists(file.path));
    recorder.stopRecording();
    EXPECT_EQ(stopped.count(), 1);

    // A recorder destroyed while it records ends its worker and finishes its file.
    QString const path = QDir(QString::fromStdString(folder.str())).filePath("left.gif");
    {
        GifCustomRender left;
        left.startRecording(QSize(16, 16), path, 0);
        left.pushVideoFrame(frame(QSize(16, 16), Qt::red, 0ms));
        ASSERT_TRUE(test_support::eventually([&] { return left.canReceiveNextVideoFrame(); }));
        left.pushVideoFrame(frame(QSize(16, 16), Qt::green, 40ms));
    }
    // Red is complete, since green's start 40 ms later gives its delay. Green has no successor,
    // and without stopRecording() it is not expected in the file.
    EXPECT_EQ(GifFile{path}.frames(), QStringList{"16 16 4"});
}

TEST_F(GifRecording, AFileThatCannotBeWrittenFailsOnceAndIsLogged)
{
    std::ofstream(folder.path() / "taken.gif") << "not ours";
    struct Case
    {
        char const* what;
        std::string path;
    };
    Case const cases[] = {
        {"a folder that does not exist", (folder.path() / "missing" / "clip.gif").string()},
        {"a file that exists", (folder.path() / "taken.gif").string()},
    };
    for (Case const& c : cases) {
        // Signalled from the recorder's thread.
        std::atomic<int> failures{0};
        std::atomic<int> stops{0};
        // The recorder lives inside the lambda, so its worker has ended before the records are
        // examined; the counters outside outlive it, as its signals need.
        auto const records = test_support::recordsLoggedBy([&] {
            GifCustomRender gif;
            QObject::connect(&gif, &GifCustomRender::failed, [&] { ++failures; });
            QObject::connect(&gif, &GifCustomRender::stopped, [&] { ++stops; });
            gif.startRecording(QSize(16, 16), QString::fromStdString(c.path), 0);
            // Four frames are offered so that a failure reported per frame would show as a count
            // above 1. The recorder has to keep accepting frames after the failure, or the wait
            // for room would fail.
            for (int i = 0; i < 4; ++i) {
                ASSERT_TRUE(test_support::eventually([&] { return gif.canReceiveNextVideoFrame(); }));
                gif.pushVideoFrame(frame(QSize(16, 16), Qt::red, std::chrono::milliseconds(40 * i)));
            }
            // Waiting before the stop makes sure that the failure is reported by the running
            // recording and not merely brought out by stopRecording().
            ASSERT_TRUE(test_support::eventually([&] { return failures > 0; }));
            gif.stopRecording();
        });
        EXPECT_EQ(failures.load(), 1) << c.what;
        EXPECT_EQ(stops.load(), 1) << c.what;
        int logged = 0;
        for (auto const& record : records) {
            if (record.module == "recording" && record.text == "Unable to write GIF frame: 5") {
                EXPECT_EQ(record.level, "ERROR") << c.what;
                ++logged;
            }
        }
        EXPECT_EQ(logged, 1) << c.what;
    }
    EXPECT_EQ(test_support::readFile(QString::fromStdString((folder.path() / "taken.gif").string())),
              QByteArray("not ours"));
    // The missing folder must not be created on the way to the failure.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString((folder.path() / "missing").string())));
}

} // namespace
