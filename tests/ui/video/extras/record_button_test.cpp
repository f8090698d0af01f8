// The record button on a real engine root and its recorder: a recording started, timed, paused, resumed and
// stopped by clicks, the movie read back by ffprobe, and recordings that fail, each with the text that tells the
// cause and, for one that stopped midway, where the recording up to then went, and no box of the button's own. The
// running time past a day keeps counting hours.

#include "core/media/recorder/state.h"
#include "core/video/recorder/recorder.h"
#include "libcore/media/pixel_format.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/settings.h"
#include "tests/support/child_process.h"
#include "tests/support/movie_probe.h"
#include "tests/support/pointer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/video/extras/extras_fixture.h"
#include "ui/controls/flat_button.h"
#include "ui/video/record_button.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>

VZ_USE_TEST_MAIN(interface_application);

namespace record_button_test {

using core::media::recorder::State;
using ui::controls::FlatButton;
using ui::video::RecordButton;

TEST(RecordingTime, ReadsMinutesThenHoursThatKeepCountingPastADay)
{
    struct Case
    {
        qint64 ms;
        char const* shown;
    };
    qint64 const hour = 3600 * 1000;
    Case const cases[] = {
        {0, "00:00"},
        {999, "00:00"},
        {1000, "00:01"},
        {61 * 1000, "01:01"},
        {hour - 1, "59:59"},
        {hour, "1:00:00"},
        {10 * hour + 5 * 60 * 1000 + 7000, "10:05:07"},
        {24 * hour - 1000, "23:59:59"},
        {24 * hour, "24:00:00"},
        {25 * hour, "25:00:00"},
        {100 * hour + 1000, "100:00:01"},
        {-5000, "00:00"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(ui::video::formatRecordingTime(c.ms), QString::fromLatin1(c.shown)) << c.ms;
}

TEST(RecordingFailureText, TellsTheCauseAndWhereTheRecordingWent)
{
    using core::media::Error;
    QString const file = QStringLiteral("/media/disk/Recordings/Clip.mp4");
    struct Case
    {
        char const* name;
        Error error;
        bool kept;
        char const* shown;
    };
    Case const cases[] = {
        {"disk full midway", Error::DiskFull, true,
         "Recording stopped: there is no space left on the disk. The recording up to that point was saved to "
         "“/media/disk/Recordings/Clip.mp4”."},
        {"disk full at the start", Error::DiskFull, false,
         "Unable to record: there is no space left on the disk of the folder “/media/disk/Recordings”. Please free "
         "some space, or choose another folder for recordings at settings."},
        {"largest file midway", Error::MaximumFileSizeReached, true,
         "Recording stopped: the file has reached the largest size that its disk allows. The recording up to that "
         "point was saved to “/media/disk/Recordings/Clip.mp4”."},
        {"read-only folder", Error::NoWritePermission, false,
         "Unable to start recording: there is no permission to write in the folder “/media/disk/Recordings”. "
         "Please choose another folder for recordings at settings."},
        {"folder gone", Error::OutputFolderMissing, false,
         "Unable to start recording: the folder “/media/disk/Recordings” does not exist. Please choose another "
         "folder for recordings at settings."},
        {"other failure midway", Error::Unknown, true,
         "Recording stopped: the file could not be written any further. The recording up to that point was saved "
         "to “/media/disk/Recordings/Clip.mp4”."},
        {"encoder failure", Error::Unknown, false,
         "Unable to start recording. Please choose another recording format at settings."},
        {"no encoder", Error::EncoderNotFound, false,
         "Unable to start recording. Please choose another recording format at settings."},
    };
    for (Case const& c : cases)
        EXPECT_EQ(ui::video::recordingFailureText(static_cast<qint32>(c.error), file, c.kept),
                  QString::fromUtf8(c.shown))
            << c.name;
}

// Root may write into any folder. While this lives, this thread and the threads it starts (the recorder's writer
// among them) are held to the folders' modes as any other user is; it gives the capability back at the end.
class FolderModesBindRoot
{
public:
    FolderModesBindRoot()
    {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct held[2] = {m_saved[0], m_saved[1]};
        held[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_dropped = ::syscall(SYS_capset, &m_header, held) == 0;
    }
    ~FolderModesBindRoot()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

class RecordButtonTest : public extras_fixture::ExtrasTest
{
protected:
    void SetUp() override
    {
        ExtrasTest::SetUp();
        // No main window shows here, which is what would switch the engine's rendering on.
        root->video()->setRenderWhileHidden(true);
        folder = QString::fromStdString(temp.str()) + QStringLiteral("/Recordings");
        ASSERT_TRUE(QDir().mkpath(folder));
        recordings()->setFolder(folder);
        recordings()->setFileNamePattern(QStringLiteral("Button Recording"));
        recordings()->setDuplicateEnabled(false);
        recordings()->setType(core::settings::RecordingType::Mp4);
    }
    void TearDown() override
    {
        if (recorder()->state() != State::Stopped) {
            recorder()->stop();
            test_support::eventuallyRunningEvents([this] { return recorder()->state() == State::Stopped; }, 10000);
        }
        button.reset();
        ExtrasTest::TearDown();
    }

    void make(bool caption)
    {
        button = std::make_unique<RecordButton>(core(), caption);
        button->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(button.get()));
        start = button->findChild<FlatButton*>(QStringLiteral("recordStartButton"));
        pause = button->findChild<FlatButton*>(QStringLiteral("recordPauseButton"));
        stop = button->findChild<FlatButton*>(QStringLiteral("recordStopButton"));
        ASSERT_TRUE(start && pause && stop);
        settle();
    }

    void click(FlatButton* target)
    {
        ASSERT_TRUE(target->isVisible());
        test_support::pointerClick(target);
        settle();
    }

    bool reaches(State state, int timeoutMs = 10000)
    {
        return test_support::eventuallyRunningEvents([&] { return recorder()->state() == state; }, timeoutMs);
    }

    // Clicks start and waits for the recorder's failure; its text is what the video panel's notice shows. The
    // button itself brings up no box of its own: a timer of this loop's would find one.
    struct Shown
    {
        bool shown = false;
        QString text;
        bool boxShown = false;
    };
    Shown failureMessage(int timeoutMs = 10000)
    {
        Shown result;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* const box = QApplication::activeModalWidget()) {
                result.boxShown = true;
                box->close();
            }
        });
        QObject::connect(recorder(), &core::video::Recorder::failed, &poll,
                         [&](qint32 error, QString const& file, bool kept) {
                             result.shown = true;
                             result.text = ui::video::recordingFailureText(error, file, kept);
                         });
        poll.start();
        test_support::pointerClick(start);
        test_support::eventuallyRunningEvents([&] { return result.shown; }, timeoutMs);
        settle(300);
        poll.stop();
        return result;
    }

    void expectIdleAgain()
    {
        ASSERT_TRUE(reaches(State::Stopped));
        settle(100);
        EXPECT_TRUE(start->isVisible());
        EXPECT_FALSE(stop->isVisible());
    }

    core::settings::Recordings* recordings() const { return core()->engine()->settings()->recordings(); }
    core::video::Recorder* recorder() const { return core()->engine()->recorder(); }

    test_support::TempFolder temp;
    QString folder;
    std::unique_ptr<RecordButton> button;
    FlatButton* start = nullptr;
    FlatButton* pause = nullptr;
    FlatButton* stop = nullptr;
};

TEST_F(RecordButtonTest, IdleShowsTheStartButtonAloneWithOrWithoutCaption)
{
    make(false);
    EXPECT_TRUE(start->isVisible());
    EXPECT_FALSE(pause->isVisible());
    EXPECT_FALSE(stop->isVisible());
    EXPECT_EQ(start->size(), QSize(30, 30));
    EXPECT_TRUE(start->text().isEmpty());

    make(true);
    EXPECT_EQ(start->size(), QSize(84, 30));
    EXPECT_EQ(start->text(), QStringLiteral("Record"));
    EXPECT_FALSE(stop->isVisible());
}

TEST_F(RecordButtonTest, RecordsPausesResumesAndStopsAGrowingMovie)
{
    make(true);
    click(start);
    EXPECT_EQ(stop->text(), QStringLiteral("00:00"));
    ASSERT_TRUE(reaches(State::Recording));
    EXPECT_FALSE(start->isVisible());
    EXPECT_TRUE(pause->isVisible());
    EXPECT_TRUE(stop->isVisible());
    EXPECT_EQ(pause->currentState().id(), 1);
    EXPECT_EQ(tooltipOf(pause), QStringLiteral("Pause recording"));

    QString const file = recorder()->lastOutputFile();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return stop->text() == QStringLiteral("00:01"); }, 3000))
        << stop->text().toStdString();
    // The movie is on disk from the start; the writer's buffer takes in what a still scene adds for a while, so
    // its growth is seen from the finished file.
    qint64 const early = QFileInfo(file).size();
    EXPECT_TRUE(QFileInfo::exists(file));
    settle(1500);

    click(pause);
    ASSERT_TRUE(reaches(State::Paused));
    EXPECT_EQ(pause->currentState().id(), 0);
    EXPECT_EQ(tooltipOf(pause), QStringLiteral("Resume recording"));
    QString const heldTime = stop->text();
    settle(1200);
    EXPECT_EQ(stop->text(), heldTime) << "paused time is not counted";
    // A language change while paused keeps telling how to go on.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(button.get(), &change);
    EXPECT_EQ(tooltipOf(pause), QStringLiteral("Resume recording"));
    EXPECT_EQ(tooltipOf(start), QStringLiteral("Start Recording"));
    EXPECT_EQ(tooltipOf(stop), QStringLiteral("Stop recording"));

    click(pause);
    ASSERT_TRUE(reaches(State::Recording));
    EXPECT_EQ(pause->currentState().id(), 1);
    EXPECT_EQ(tooltipOf(pause), QStringLiteral("Pause recording"));
    settle(1000);

    click(stop);
    ASSERT_TRUE(reaches(State::Stopped, 15000));
    settle(100);
    EXPECT_TRUE(start->isVisible());
    EXPECT_FALSE(pause->isVisible());
    EXPECT_FALSE(stop->isVisible());

    EXPECT_GT(QFileInfo(file).size(), early) << "the movie grew while it recorded";
    QString const streams = QString::fromUtf8(test_support::runProgram(
        QStringLiteral("ffprobe"),
        {"-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height", "-of", "csv=p=0", file}));
    QSize const frame = root->video()->frameSize();
    EXPECT_TRUE(streams.contains(QStringLiteral("h264,video,%1,%2").arg(frame.width()).arg(frame.height())))
        << streams.toStdString();
    double const duration = QString::fromUtf8(test_support::runProgram(QStringLiteral("ffprobe"),
                                                                       {"-v", "error", "-show_entries",
                                                                        "format=duration", "-of", "csv=p=0", file}))
                                .trimmed()
                                .toDouble();
    EXPECT_GT(duration, 2.5) << "about three seconds recorded, the pause left out";
    EXPECT_LT(duration, 6.0);
}

TEST_F(RecordButtonTest, StopWhilePausedEndsTheRecording)
{
    make(false);
    click(start);
    ASSERT_TRUE(reaches(State::Recording));
    settle(500);
    click(pause);
    ASSERT_TRUE(reaches(State::Paused));
    click(stop);
    ASSERT_TRUE(reaches(State::Stopped, 15000));
    settle(100);
    EXPECT_TRUE(start->isVisible());
    EXPECT_FALSE(stop->isVisible());
}

// A start that fails at once names the cause and the folder, in each theme; the button is idle again and shows no
// box of its own (the video panel's notice is the report).
TEST_F(RecordButtonTest, AFailedStartGivesItsCauseWithoutABoxAndReturnsToIdle)
{
    QString const missing =
        QStringLiteral("Unable to start recording: the folder “%1” does not exist. Please choose another folder for "
                       "recordings at settings.")
            .arg(folder);
    QString const locked = QStringLiteral("Unable to start recording: there is no permission to write in the folder "
                                          "“%1”. Please choose another folder for recordings at settings.")
                               .arg(folder);
    for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
        SCOPED_TRACE(theme.toStdString());
        test_support::useTheme(*application, theme);
        make(true);

        // The recordings folder has become a file: nothing can be written in it.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(test_support::writeFile(folder, "x"));
        Shown const gone = failureMessage();
        ASSERT_TRUE(gone.shown) << "no failure";
        EXPECT_EQ(gone.text.toStdString(), missing.toStdString());
        EXPECT_FALSE(gone.boxShown) << "the panel's notice tells the failure; no box besides";
        expectIdleAgain();

        // A folder that may only be read.
        ASSERT_TRUE(QFile::remove(folder));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                      QFileDevice::ReadOther | QFileDevice::ExeOther));
        Shown shownLocked;
        {
            FolderModesBindRoot const asAUser;
            shownLocked = failureMessage();
        }
        ASSERT_TRUE(
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        ASSERT_TRUE(shownLocked.shown) << "no failure";
        EXPECT_EQ(shownLocked.text.toStdString(), locked.toStdString());
        EXPECT_FALSE(shownLocked.boxShown);
        EXPECT_TRUE(QDir(folder).isEmpty()) << "nothing was left in the folder";
        expectIdleAgain();
    }
}

// The disk of the recordings folder fills up midway: the message says so and where the recording up to then went,
// and that file plays clean to its end. The disk is a small one of the child's own.
TEST_F(RecordButtonTest, ARecordingOnADiskThatFillsUpTellsWhereItWasSaved)
{
    test_support::TempFolder outside;
    QString const disk = QString::fromStdString(outside.str()) + QStringLiteral("/disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    QProcess child;
    if (!test_support::startChildOnSmallDisk(child, "RecordButtonChild.DISABLED_RecordingOntoADiskThatFillsUp", disk,
                                             QStringLiteral("1m"), {{QStringLiteral("VZ_RECORD_DISK"), disk}}))
        GTEST_SKIP() << "no mount namespace can be made here";
    test_support::expectChildPassed(child, "RecordButtonChild.DISABLED_RecordingOntoADiskThatFillsUp", 50000);
}

class RecordButtonChild : public RecordButtonTest
{
};

TEST_F(RecordButtonChild, DISABLED_RecordingOntoADiskThatFillsUp)
{
    folder = qEnvironmentVariable("VZ_RECORD_DISK");
    ASSERT_FALSE(folder.isEmpty());
    recordings()->setFolder(folder);
    for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
        SCOPED_TRACE(theme.toStdString());
        test_support::useTheme(*application, theme);
        make(true);
        // The still scene's few large pictures fill the disk in a few seconds; the muxer does not hold them back
        // for the sound this engine does not make.
        Shown const shown = failureMessage(30000);
        QString const file = recorder()->lastOutputFile();
        ASSERT_TRUE(shown.shown) << "no failure";
        EXPECT_EQ(shown.text.toStdString(),
                  QStringLiteral("Recording stopped: there is no space left on the disk. The recording up "
                                 "to that point was saved to “%1”.")
                      .arg(file)
                      .toStdString());
        EXPECT_FALSE(shown.boxShown);
        expectIdleAgain();
        EXPECT_GT(QFileInfo(file).size(), 0);
        EXPECT_EQ(test_support::movie::decodeErrors(file), "");
        // Room for the next theme's recording.
        ASSERT_TRUE(QFile::remove(file));
    }
}

} // namespace record_button_test
