// The record button on a real engine root and its recorder: a recording started, timed, paused, resumed and
// stopped by clicks, the movie read back by ffprobe, and a start that fails with its message box. The running time
// past a day keeps counting hours.

#include "core/media/recorder/state.h"
#include "core/video/recorder/recorder.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/settings.h"
#include "tests/support/pointer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/extras/extras_fixture.h"
#include "ui/controls/flat_button.h"
#include "ui/video/record_button.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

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

    core::settings::Recordings* recordings() const { return core()->settings()->recordings(); }
    core::video::Recorder* recorder() const { return core()->recorder(); }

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

TEST_F(RecordButtonTest, AFailedStartTellsSoInAMessageBoxAndReturnsToIdle)
{
    // The recordings folder has become a file: nothing can be written in it.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("x");
    }
    make(true);
    QString text;
    QString title;
    bool ok = false;
    bool const shown = whileOpen(
        [&](QWidget* window) {
            auto* const box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr);
            text = box->text();
            title = box->windowTitle();
            ok = box->button(QMessageBox::Ok) != nullptr && box->buttons().size() == 1;
            test_support::keepWidgetPicture(*box, QStringLiteral("record_failed_message"));
            QTest::keyClick(box, Qt::Key_Return);
        },
        [&] {
            test_support::pointerClick(start);
            test_support::eventuallyRunningEvents([&] { return !text.isEmpty(); }, 10000);
        });
    ASSERT_TRUE(shown) << "no message box";
    EXPECT_EQ(text, QStringLiteral("Unable to start recording. Please choose another recording format at settings."));
    EXPECT_EQ(title, QStringLiteral("Vezmora"));
    EXPECT_TRUE(ok);
    ASSERT_TRUE(reaches(State::Stopped));
    settle(100);
    EXPECT_TRUE(start->isVisible());
    EXPECT_FALSE(stop->isVisible());
}

} // namespace record_button_test
