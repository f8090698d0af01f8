#include "core/video/recorder/recorder.h"

#include "core/core/sample_sender.h"
#include "libcore/media/image_sample.h"
#include "libcore/settings/encoder.h"
#include "libcore/settings/recordings.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/movie_probe.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

using core::media::recorder::State;
using core::settings::RecordingType;
using core::video::Recorder;
using namespace std::chrono_literals;

namespace {

// The engine's two output threads: composed frames at 25 per second and 20 ms blocks of mixed sound, as the video
// and audio threads hand them to the sample sender. Both end with the object; each counts what it has handed over.
class EngineFeed
{
public:
    // Plain frames of a changing colour, or the given pictures in turn.
    EngineFeed(core::SampleSender& sender, QSize frameSize, std::vector<QImage> pictures = {}) : m_sender(sender)
    {
        m_video = std::thread([this, frameSize, pictures = std::move(pictures)] {
            auto const begin = std::chrono::steady_clock::now();
            for (int i = 0; !m_stop; ++i) {
                QImage image(frameSize, QImage::Format_ARGB32_Premultiplied);
                if (pictures.empty())
                    image.fill(QColor::fromHsv((i * 7) % 360, 200, 220));
                else
                    image = pictures[static_cast<std::size_t>(i) % pictures.size()];
                auto frame = std::make_shared<core::media::ImageSample>(image);
                frame->m_startTime =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
                frame->m_endTime = frame->m_startTime + 40ms;
                m_sender.sendVideoFrame(frame);
                ++m_framesSent;
                std::this_thread::sleep_until(begin + (i + 1) * 40ms);
            }
        });
        m_audio = std::thread([this] {
            std::vector<float> block(882 * 2);
            auto const begin = std::chrono::steady_clock::now();
            for (int i = 0; !m_stop; ++i) {
                for (int f = 0; f < 882; ++f)
                    block[2 * f] = block[2 * f + 1] = 0.2f * std::sin(6.2831853f * 440.0f * (i * 882 + f) / 44100.0f);
                m_sender.sendAudioFrame(block.data(), 882, std::chrono::milliseconds(20 * i));
                ++m_blocksSent;
                std::this_thread::sleep_until(begin + (i + 1) * 20ms);
            }
        });
    }
    ~EngineFeed()
    {
        m_stop = true;
        m_video.join();
        m_audio.join();
    }

    int framesSent() const { return m_framesSent; }
    int blocksSent() const { return m_blocksSent; }

private:
    core::SampleSender& m_sender;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_framesSent{0};
    std::atomic<int> m_blocksSent{0};
    std::thread m_video;
    std::thread m_audio;
};

// Pictures with a band of noise, which the encoder cannot make small: a file grows at about the full bit rate.
std::vector<QImage> noisePictures(QSize size)
{
    std::vector<QImage> pictures;
    QRandomGenerator random(11);
    for (int i = 0; i < 6; ++i) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(16, 16, 16));
        for (int y = 0; y < size.height() / 4; ++y) {
            auto* const line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = 0xff000000u | (random.generate() & 0x3f3f3fu);
        }
        pictures.push_back(image);
    }
    return pictures;
}

// While it lives, no file of this process grows past `bytes`: a write beyond fails with EFBIG, as on a disk whose
// files have a largest size, instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limited = m_before;
        limited.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        ::signal(SIGXFSZ, m_signal);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_before{};
    sighandler_t m_signal = SIG_DFL;
    bool m_set = false;
};

QString path(test_support::TempFolder const& folder, QString const& name)
{
    return QDir(QString::fromStdString(folder.str())).filePath(name);
}

void makeFile(QString const& file, QByteArray const& contents = "x")
{
    ASSERT_TRUE(test_support::writeFile(file, contents)) << file.toStdString();
}

QStringList gifFrames(QString const& file)
{
    return QString::fromUtf8(
               test_support::runProgram(QStringLiteral("identify"), {QStringLiteral("-format"), "%w %h %T\n", file}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class RecordingControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = path(root, QStringLiteral("Recordings"));
        ASSERT_TRUE(QDir().mkpath(folder));
        settings.setFolder(folder);
        settings.setFileNamePattern(QStringLiteral("My Recording"));
        settings.setDuplicateEnabled(false);
        settings.setType(RecordingType::Gif);
    }

    // Runs the events until the GIF has its first frame in the file: two frames have reached it, the first written,
    // the second held back for the stop to write.
    static bool gifStarted(QString const& file)
    {
        return test_support::eventuallyRunningEvents([&] { return QFileInfo(file).isFile(); }, 20000);
    }

    // Runs the events until the recorder has announced its files, and gives them.
    QStringList announced(QSignalSpy& spy, int timeoutMs = 10000)
    {
        if (!test_support::eventuallyRunningEvents([&] { return spy.count() > 0; }, timeoutMs))
            return {};
        return spy.takeFirst().at(0).toStringList();
    }

    test_support::TempFolder root;
    QString folder;
    core::settings::Recordings settings;
    core::SampleSender sender;
};

TEST_F(RecordingControl, NamesAreUniqueInTheFolderAndTheKindGivesTheExtension)
{
    // A stored type that is neither movie nor GIF names the file as a movie would, and records nothing.
    settings.setType(static_cast<RecordingType>(2));
    struct Case
    {
        QStringList present;
        QString expected;
    };
    Case const cases[] = {
        {{}, "My Recording.mp4"},
        {{"My Recording.mp4"}, "My Recording_1.mp4"},
        {{"My Recording.mp4", "My Recording_1.mp4", "My Recording_3.mp4"}, "My Recording_2.mp4"},
        // Any entry takes the name, a folder too; other letter case does not.
        {{"My Recording.mp4/", "my recording_1.mp4"}, "My Recording_1.mp4"},
        {{"My Recording.gif"}, "My Recording.mp4"},
    };
    for (Case const& c : cases) {
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (QString const& name : c.present) {
            if (name.endsWith(QLatin1Char('/')))
                ASSERT_TRUE(QDir(folder).mkdir(name));
            else
                makeFile(QDir(folder).filePath(name));
        }
        Recorder recorder(&sender, &settings);
        recorder.start();
        EXPECT_EQ(recorder.lastOutputFile(), QDir(folder).filePath(c.expected)) << c.present.join(',').toStdString();
        EXPECT_EQ(recorder.state(), State::Stopped);
        EXPECT_EQ(sender.registeredStealerCount(), 0);
    }

    // A GIF is named by its own extension, whatever movies lie there.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    makeFile(QDir(folder).filePath("My Recording.mp4"));
    makeFile(QDir(folder).filePath("My Recording_1.mp4"));
    settings.setType(RecordingType::Gif);
    Recorder recorder(&sender, &settings);
    recorder.start();
    EXPECT_EQ(recorder.lastOutputFile(), QDir(folder).filePath("My Recording.gif"));
    recorder.stop();

    // Whatever the pattern holds, the recording is one file directly in the recordings folder.
    settings.setType(static_cast<RecordingType>(2));
    struct Pattern
    {
        QString typed;
        QString name;
    } const patterns[] = {
        {"../elsewhere/Clip", "elsewhereClip.mp4"},
        {"/x", "x.mp4"},
        {".x", "x.mp4"},
        {QString::fromUtf8("a\x01"
                           "b\tc"),
         "abc.mp4"},
        {QString::fromUtf8("Запись 東京"), QString::fromUtf8("Запись 東京.mp4")},
        {QString(300, 'x'), QString(239, 'x') + ".mp4"},
        // Nothing usable: the default name, numbered past the two movies made above.
        {" .. ", "My Recording_2.mp4"},
    };
    for (Pattern const& p : patterns) {
        settings.setFileNamePattern(p.typed);
        recorder.start();
        EXPECT_EQ(recorder.lastOutputFile().toStdString(), QDir(folder).filePath(p.name).toStdString());
    }
}

TEST_F(RecordingControl, AnotherTypeCreatesTheFolderButStartsNothing)
{
    settings.setType(static_cast<RecordingType>(1));
    // The folder the settings name has gone since it was chosen.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    Recorder recorder(&sender, &settings);
    QSignalSpy times(&recorder, &Recorder::timeChanged);
    QSignalSpy states(&recorder, &Recorder::stateChanged);
    recorder.start();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(recorder.lastOutputFile(), QDir(folder).filePath("My Recording.mp4"));
    recorder.pause(true);
    recorder.pause(false);
    QTest::qWait(350);
    EXPECT_EQ(times.count(), 0);
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(recorder.state(), State::Stopped);
    EXPECT_EQ(sender.registeredStealerCount(), 0);
    recorder.stop();
}

TEST_F(RecordingControl, AGifRecordingFromStartToItsAnnouncedFile)
{
    Recorder recorder(&sender, &settings);
    recorder.setFrameSize(QSize(2560, 1440));
    EXPECT_EQ(recorder.frameSize(), QSize(2560, 1440));
    QSignalSpy states(&recorder, &Recorder::stateChanged);
    QSignalSpy times(&recorder, &Recorder::timeChanged);
    QSignalSpy files(&recorder, &Recorder::filesCreated);
    QSignalSpy failures(&recorder, &Recorder::failed);

    recorder.start();
    EXPECT_EQ(states.count(), 1);
    EXPECT_EQ(recorder.state(), State::Recording);
    EXPECT_EQ(sender.registeredStealerCount(), 1);
    EXPECT_TRUE(sender.canChangeVideoFrameSize()) << "a GIF fits every frame into its size";
    QString const file = QDir(folder).filePath("My Recording.gif");
    {
        EngineFeed feed(sender, QSize(2560, 1440));
        ASSERT_TRUE(gifStarted(file));
        ASSERT_TRUE(QTest::qWaitFor([&] { return times.count() >= 4; }, 20000));
        recorder.stop();
    }
    EXPECT_EQ(sender.registeredStealerCount(), 0);
    EXPECT_EQ(recorder.state(), State::Stopped);
    // Once by the stop itself and once when the file is handed on.
    EXPECT_EQ(states.count(), 3);

    EXPECT_EQ(announced(files), QStringList{file});
    QStringList const frames = gifFrames(file);
    // A slow machine writes fewer of the large frames: the queue drops what the worker cannot take.
    ASSERT_GE(frames.size(), 2);
    for (int i = 0; i + 1 < frames.size(); ++i)
        EXPECT_EQ(frames[i].section(' ', 0, 1), QStringLiteral("1920 1080")) << i;
    // Counted in steps of 100 ms while recording.
    ASSERT_GE(times.count(), 4);
    for (int i = 0; i < times.count(); ++i)
        EXPECT_EQ(times.at(i).at(0).toLongLong(), 100 * (i + 1));
    EXPECT_EQ(failures.count(), 0);
}

TEST_F(RecordingControl, PausedTimeIsNotCounted)
{
    Recorder recorder(&sender, &settings);
    recorder.setFrameSize(QSize(64, 36));
    QSignalSpy times(&recorder, &Recorder::timeChanged);
    recorder.start();
    QTest::qWait(500);
    for (int pause = 0; pause < 2; ++pause) {
        recorder.pause(true);
        EXPECT_EQ(recorder.state(), State::Paused);
        int const before = times.count();
        QTest::qWait(500);
        EXPECT_EQ(times.count(), before) << "no time passes in a pause";
        recorder.pause(false);
        EXPECT_EQ(recorder.state(), State::Recording);
        QTest::qWait(250);
    }
    recorder.stop();
    ASSERT_FALSE(times.isEmpty());
    qint64 const last = times.last().at(0).toLongLong();
    EXPECT_GE(last, 600);
    EXPECT_LE(last, 1100);
}

TEST_F(RecordingControl, CopiesGoIntoTheDuplicateFoldersAndFailedOnesAreLeftOut)
{
    QString const kept = path(root, "Kept");
    QString const gone = path(root, "Gone/Deeper");
    QString const blocked = path(root, "Blocked");
    for (QString const& f : {kept, gone, blocked})
        ASSERT_TRUE(QDir().mkpath(f));
    settings.setDuplicateFolders({kept, gone, blocked});
    settings.setDuplicateEnabled(true);
    // Since they were chosen, one folder has gone and another is a file now; the first holds a copy of before.
    ASSERT_TRUE(QDir(path(root, "Gone")).removeRecursively());
    ASSERT_TRUE(QDir(blocked).removeRecursively());
    makeFile(blocked);
    makeFile(QDir(kept).filePath("My Recording.gif"), "older");

    Recorder recorder(&sender, &settings);
    recorder.setFrameSize(QSize(64, 36));
    QSignalSpy files(&recorder, &Recorder::filesCreated);
    QString const file = QDir(folder).filePath("My Recording.gif");
    QStringList list;
    auto const records = test_support::recordsLoggedBy([&] {
        recorder.start();
        {
            EngineFeed feed(sender, QSize(64, 36));
            ASSERT_TRUE(gifStarted(file));
            recorder.stop();
        }
        list = announced(files);
    });
    EXPECT_EQ(list,
              (QStringList{file, QDir(kept).filePath("My Recording_1.gif"), QDir(gone).filePath("My Recording.gif")}));
    QByteArray const recorded = test_support::readFile(file);
    ASSERT_FALSE(recorded.isEmpty());
    for (QString const& copy : list)
        EXPECT_EQ(test_support::readFile(copy), recorded) << copy.toStdString();
    EXPECT_EQ(test_support::readFile(QDir(kept).filePath("My Recording.gif")), QByteArray("older"));
    bool logged = false;
    for (auto const& record : records)
        logged = logged || (record.level == "ERROR" && record.text.find(blocked.toStdString()) != std::string::npos);
    EXPECT_TRUE(logged) << "the copy that could not be made is logged";

    // Copies off: the recorded file alone.
    settings.setDuplicateEnabled(false);
    recorder.start();
    {
        EngineFeed feed(sender, QSize(64, 36));
        ASSERT_TRUE(gifStarted(QDir(folder).filePath("My Recording_1.gif")));
        recorder.stop();
    }
    EXPECT_EQ(announced(files), QStringList{QDir(folder).filePath("My Recording_1.gif")});
}

TEST_F(RecordingControl, StartingAgainStopsAndAnnouncesTheRunningGif)
{
    Recorder recorder(&sender, &settings);
    recorder.setFrameSize(QSize(64, 36));
    QSignalSpy files(&recorder, &Recorder::filesCreated);
    EngineFeed feed(sender, QSize(64, 36));
    recorder.start();
    ASSERT_TRUE(gifStarted(QDir(folder).filePath("My Recording.gif")));
    recorder.start();
    EXPECT_EQ(recorder.state(), State::Recording);
    EXPECT_EQ(sender.registeredStealerCount(), 1);
    EXPECT_EQ(recorder.lastOutputFile(), QDir(folder).filePath("My Recording_1.gif"));
    EXPECT_EQ(announced(files), QStringList{QDir(folder).filePath("My Recording.gif")});
    ASSERT_TRUE(gifStarted(QDir(folder).filePath("My Recording_1.gif")));
    recorder.stop();
    EXPECT_EQ(announced(files), QStringList{QDir(folder).filePath("My Recording_1.gif")});
    EXPECT_FALSE(gifFrames(QDir(folder).filePath("My Recording.gif")).isEmpty());
}

TEST_F(RecordingControl, AMovieRecordingFromStartToItsAnnouncedFile)
{
    settings.setType(RecordingType::Mp4);
    Recorder recorder(&sender, &settings);
    recorder.setFrameSize(QSize(320, 180));
    std::vector<State> seen;
    QObject::connect(&recorder, &Recorder::stateChanged, [&] { seen.push_back(recorder.state()); });
    QSignalSpy files(&recorder, &Recorder::filesCreated);
    QSignalSpy failures(&recorder, &Recorder::failed);

    recorder.start();
    EXPECT_FALSE(sender.canChangeVideoFrameSize()) << "the movie's size is fixed while it records";
    {
        EngineFeed feed(sender, QSize(320, 180));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return recorder.state() == State::Recording; }));
        // A second of picture and sound handed to the movie.
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return feed.framesSent() >= 25 && feed.blocksSent() >= 50; }, 20000));
        recorder.stop();
    }
    QString const file = QDir(folder).filePath("My Recording.mp4");
    EXPECT_EQ(announced(files), QStringList{file});
    EXPECT_EQ(recorder.state(), State::Stopped);
    EXPECT_EQ(failures.count(), 0);
    EXPECT_EQ(sender.registeredStealerCount(), 0);
    EXPECT_TRUE(sender.canChangeVideoFrameSize());
    // The state reports were posted before the copies' list; whatever else is still posted comes now.
    QCoreApplication::processEvents();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), State::Stopped);
    EXPECT_NE(std::find(seen.begin(), seen.end(), State::Recording), seen.end());

    QString const streams = QString::fromUtf8(test_support::runProgram(
        QStringLiteral("ffprobe"),
        {"-v", "error", "-show_entries", "stream=codec_name,width,height,sample_rate", "-of", "csv=p=0", file}));
    EXPECT_TRUE(streams.contains(QStringLiteral("h264,320,180"))) << streams.toStdString();
    EXPECT_TRUE(streams.contains(QStringLiteral("aac,44100"))) << streams.toStdString();
}

TEST_F(RecordingControl, TheMovieSoundTakesTheOfferedBitRatesAndRecords320As128)
{
    settings.setType(RecordingType::Mp4);
    struct Case
    {
        unsigned int setting;
        int expected;
    };
    Case const cases[] = {{160, 160000}, {320, 128000}, {96, 96000}};
    for (Case const& c : cases) {
        settings.getEncoderSettings()->setAudioBitrate(c.setting);
        Recorder recorder(&sender, &settings);
        recorder.setFrameSize(QSize(160, 90));
        QSignalSpy files(&recorder, &Recorder::filesCreated);
        recorder.start();
        {
            EngineFeed feed(sender, QSize(160, 90));
            // Two seconds of sound, enough for the stream's rate to be measured.
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return feed.blocksSent() >= 100; }, 20000))
                << c.setting;
            recorder.stop();
        }
        QStringList const list = announced(files);
        ASSERT_EQ(list.size(), 1) << c.setting;
        int const rate =
            QString::fromUtf8(test_support::runProgram(QStringLiteral("ffprobe"),
                                                       {"-v", "error", "-select_streams", "a", "-show_entries",
                                                        "stream=bit_rate", "-of", "csv=p=0", list.first()}))
                .trimmed()
                .toInt();
        EXPECT_NEAR(rate, c.expected, c.expected / 10) << c.setting;
    }
}

TEST_F(RecordingControl, AnUnwritableFolderFailsWithoutAnnouncingAFile)
{
    // The recordings folder has become a file: nothing can be created in it.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    makeFile(folder);
    for (RecordingType type : {RecordingType::Mp4, RecordingType::Gif}) {
        settings.setType(type);
        Recorder recorder(&sender, &settings);
        recorder.setFrameSize(QSize(64, 36));
        QSignalSpy files(&recorder, &Recorder::filesCreated);
        QSignalSpy failures(&recorder, &Recorder::failed);
        EngineFeed feed(sender, QSize(64, 36));
        recorder.start();
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return failures.count() > 0; }))
            << static_cast<int>(type);
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return recorder.state() == State::Stopped; }))
            << static_cast<int>(type);
        EXPECT_EQ(sender.registeredStealerCount(), 0) << static_cast<int>(type);
        QTest::qWait(200);
        ASSERT_EQ(failures.count(), 1) << static_cast<int>(type);
        EXPECT_EQ(files.count(), 0) << static_cast<int>(type);
        // The movie tells the cause, the folder that is not one; the GIF does not know it.
        auto const cause =
            type == RecordingType::Mp4 ? core::media::Error::OutputFolderMissing : core::media::Error::Unknown;
        QList<QVariant> const failure = failures.takeFirst();
        EXPECT_EQ(failure.at(0).toInt(), static_cast<int>(cause)) << static_cast<int>(type);
        EXPECT_EQ(failure.at(1).toString(), recorder.lastOutputFile()) << static_cast<int>(type);
        EXPECT_FALSE(failure.at(2).toBool()) << static_cast<int>(type);
        EXPECT_EQ(recorder.lastError(), static_cast<int>(cause)) << static_cast<int>(type);
        recorder.stop();
    }
}

// The movie runs into the largest size its file may have: the failure says so and that the file was kept, the file
// plays clean to its last whole fragment and is announced like any recording; the next start begins without error.
TEST_F(RecordingControl, AMovieThatCannotGrowFurtherIsKeptAndAnnounced)
{
    constexpr rlim_t limit = 1024 * 1024;
    settings.setType(RecordingType::Mp4);
    Recorder recorder(&sender, &settings);
    QSize const size(640, 360);
    recorder.setFrameSize(size);
    QSignalSpy files(&recorder, &Recorder::filesCreated);
    QSignalSpy failures(&recorder, &Recorder::failed);
    QString const file = QDir(folder).filePath("My Recording.mp4");
    {
        FileSizeLimit const limited(limit);
        ASSERT_TRUE(limited.isSet());
        EngineFeed feed(sender, size, noisePictures(size));
        recorder.start();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return failures.count() > 0; }, 20000));
        EXPECT_EQ(announced(files), QStringList{file});
    }
    QList<QVariant> const failure = failures.takeFirst();
    EXPECT_EQ(failure.at(0).toInt(), static_cast<int>(core::media::Error::MaximumFileSizeReached));
    EXPECT_EQ(failure.at(1).toString(), file);
    EXPECT_TRUE(failure.at(2).toBool());
    EXPECT_EQ(recorder.lastError(), static_cast<int>(core::media::Error::MaximumFileSizeReached));
    EXPECT_EQ(recorder.state(), State::Stopped);
    EXPECT_EQ(sender.registeredStealerCount(), 0);
    EXPECT_LE(QFileInfo(file).size(), static_cast<qint64>(limit));
    EXPECT_EQ(test_support::movie::decodeErrors(file), "");
    EXPECT_GE(test_support::movie::frames(file).size(), 10u);

    recorder.start();
    EXPECT_EQ(recorder.lastError(), 0);
    recorder.stop();
}

} // namespace
