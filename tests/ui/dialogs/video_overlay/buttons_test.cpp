// The strip's buttons on a real engine root: the level meter's drawing, the stream and audio buttons' state ids at
// rest, and the record button against the real recorder, whose movie ffprobe reads back and whose failure shows the
// button's box.

#include "core/video/recorder/recorder.h"
#include "libcore/settings/recordings.h"
#include "tests/support/movie_probe.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/video_overlay/buttons_fixture.h"
#include "ui/dialogs/video_overlay/buttons/audio_button.h"
#include "ui/dialogs/video_overlay/buttons/energy_bar.h"
#include "ui/dialogs/video_overlay/buttons/record_button.h"
#include "ui/dialogs/video_overlay/buttons/stream_button.h"
#include "ui/dialogs/video_overlay/buttons/tool_button.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <cmath>
#include <limits>
#include <optional>

VZ_USE_TEST_MAIN(interface_application);

namespace overlay_buttons_test {

using ui::dialogs::video_overlay::buttons::AudioButton;
using ui::dialogs::video_overlay::buttons::EnergyBar;
using ui::dialogs::video_overlay::buttons::RecordButton;
using ui::dialogs::video_overlay::buttons::StreamButton;
using State = core::facade::RecordingState;

// The rows of the meter that hold any of its colour, counted from its painting on a clear ground.
int paintedRows(EnergyBar& bar)
{
    QImage image(bar.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                ++rows;
                break;
            }
    return rows;
}

TEST(OverlayEnergyBar, RisesByTheLevelKeptToTheFullHeightAndDrawsNothingBelowATenThousandth)
{
    struct Case
    {
        char const* name;
        double level;
        int lowestRows;
        int highestRows;
    };
    double const nan = std::numeric_limits<double>::quiet_NaN();
    Case const cases[] = {
        {"silence", 0.0, 0, 0},   {"under a ten-thousandth", 0.00005, 0, 0},
        {"a tenth", 0.1, 2, 4},   {"half", 0.5, 14, 15},
        {"full", 1.0, 28, 28},    {"above full", 1.7, 28, 28},
        {"negative", -0.4, 0, 0}, {"not a number", nan, 0, 0},
    };
    for (Case const& c : cases) {
        EnergyBar bar;
        bar.setFixedSize(2, 28);
        bar.setColor(Qt::blue);
        bar.setLevel(c.level);
        EXPECT_GE(bar.level(), 0.0) << c.name;
        EXPECT_LE(bar.level(), 1.0) << c.name;
        int const rows = paintedRows(bar);
        EXPECT_GE(rows, c.lowestRows) << c.name;
        EXPECT_LE(rows, c.highestRows) << c.name;
    }
}

// The buttons at rest, with neither a broadcast nor a microphone: the stream button's id follows its flag alone, the
// audio button shows the crossed microphone with its meter stopped; a flag set to the value it has changes nothing.
TEST_F(OverlayTest, AtRestTheStreamButtonFollowsItsFlagAndTheAudioButtonShowsTheCrossedMicrophone)
{
    auto* const stream = shown(std::make_unique<StreamButton>(core()));
    EXPECT_EQ(stream->size(), QSize(46, 46));
    EXPECT_EQ(tooltipOf(stream), QStringLiteral("Live Streaming"));
    auto* const audio = shown(std::make_unique<AudioButton>(core()));
    ASSERT_TRUE(core()->audio().microphones().isEmpty()) << "the test engine starts without microphones";
    EXPECT_EQ(tooltipOf(audio->findChild<QWidget*>(QStringLiteral("overlayAudioButton"))),
              QStringLiteral("Audio Inputs"));

    int streamChanges = 0;
    QObject::connect(stream, &StreamButton::stateChanged, [&] { ++streamChanges; });
    auto* const inner = audio->findChild<ui::controls::BaseButton*>(QStringLiteral("overlayAudioButton"));
    ASSERT_NE(inner, nullptr);
    int audioChanges = 0;
    QObject::connect(inner, &ui::controls::BaseButton::stateChanged, [&] { ++audioChanges; });

    struct Step
    {
        bool highlighted;
        int streamId;
        int audioId;
        bool changes;
    };
    Step const steps[] = {{false, 0, 2, false}, {true, 1, 3, true}, {true, 1, 3, false}, {false, 0, 2, true}};
    for (Step const& step : steps) {
        SCOPED_TRACE(step.highlighted);
        streamChanges = 0;
        audioChanges = 0;
        stream->setHighlighted(step.highlighted);
        audio->setHighlighting(step.highlighted);
        settle();
        EXPECT_EQ(stream->isHighlighted(), step.highlighted);
        EXPECT_EQ(stream->activatedStateId(), step.streamId);
        EXPECT_EQ(audio->isHighlighting(), step.highlighted);
        EXPECT_EQ(audio->stateId(), step.audioId);
        EXPECT_EQ(streamChanges > 0, step.changes);
        EXPECT_EQ(audioChanges > 0, step.changes);
        EXPECT_FALSE(audio->isMeterRunning());
        EXPECT_EQ(audio->level(), 0.0);
    }
}

// Without facades the buttons show their idle look and drive nothing.
TEST_F(OverlayTest, WithoutFacadesTheButtonsAreIdle)
{
    auto* const stream = shown(std::make_unique<StreamButton>(nullptr));
    auto* const audio = shown(std::make_unique<AudioButton>(nullptr));
    auto* const record = shown(std::make_unique<RecordButton>(nullptr));
    EXPECT_EQ(stream->activatedStateId(), 0);
    EXPECT_EQ(audio->stateId(), 2);
    auto* const start = record->findChild<ui::controls::BaseButton*>(QStringLiteral("overlayRecordStart"));
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isVisible());
    test_support::pointerClick(start);
    settle();
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(root->root->recorder()->state(), core::media::recorder::State::Stopped);
}

class OverlayRecordTest : public OverlayTest
{
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        // No main window shows here, which is what would switch the engine's rendering on.
        video()->setRenderWhileHidden(true);
        folder = QString::fromStdString(temp.str()) + QStringLiteral("/Recordings");
        ASSERT_TRUE(QDir().mkpath(folder));
        recordings()->setFolder(folder);
        recordings()->setFileNamePattern(QStringLiteral("Overlay Recording"));
        recordings()->setDuplicateEnabled(false);
        recordings()->setType(core::settings::RecordingType::Mp4);
        button = shown(std::make_unique<RecordButton>(core()));
        start = part("overlayRecordStart");
        panel = button->findChild<QWidget*>(QStringLiteral("overlayRecordPanel"));
        stop = part("overlayRecordStop");
        pause = part("overlayRecordPause");
        ASSERT_TRUE(start && panel && stop && pause);
    }

    void TearDown() override
    {
        if (outputs().recordingState() != State::Stopped) {
            outputs().stopRecording();
            reaches(State::Stopped, 15000);
        }
        OverlayTest::TearDown();
    }

    ui::controls::BaseButton* part(char const* name) const
    {
        return button->findChild<ui::controls::BaseButton*>(QString::fromLatin1(name));
    }

    bool reaches(State state, int ms = 10000)
    {
        return until([&] { return outputs().recordingState() == state; }, ms);
    }

    void click(ui::controls::BaseButton* target)
    {
        ASSERT_TRUE(target->isVisible());
        test_support::pointerClick(target);
        settle();
    }

    core::settings::Recordings* recordings() const { return root->root->settings()->recordings(); }

    test_support::TempFolder temp;
    QString folder;
    RecordButton* button = nullptr;
    ui::controls::BaseButton* start = nullptr;
    QWidget* panel = nullptr;
    ui::controls::BaseButton* stop = nullptr;
    ui::controls::BaseButton* pause = nullptr;
};

// Record, pause, resume and stop by clicks: the start button alone while stopped, the red panel otherwise; the
// pause/resume button's picture and tool tip swap; the movie is the live output's size, about the time recorded.
TEST_F(OverlayRecordTest, RecordsPausesResumesAndStopsAMovieFfprobeReads)
{
    EXPECT_TRUE(start->isVisible());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(tooltipOf(start), QStringLiteral("Start Recording"));

    // The buttons follow the recorder's state as the engine reports it, which may come after the state reads so.
    click(start);
    ASSERT_TRUE(reaches(State::Recording));
    EXPECT_TRUE(until([&] { return !start->isVisible() && panel->isVisible(); }, 5000));
    EXPECT_EQ(pause->activatedStateId(), 1) << "the pause picture";
    EXPECT_EQ(tooltipOf(pause), QStringLiteral("Pause recording"));
    EXPECT_EQ(tooltipOf(stop), QStringLiteral("Stop recording"));
    QString const file = outputs().recordedFile();
    ASSERT_FALSE(file.isEmpty());
    settle(1500);

    click(pause);
    ASSERT_TRUE(reaches(State::Paused));
    settle();
    EXPECT_EQ(pause->activatedStateId(), 0) << "the play picture";
    EXPECT_EQ(tooltipOf(pause), QStringLiteral("Resume recording"));
    EXPECT_TRUE(panel->isVisible());
    settle(1000);

    click(pause);
    ASSERT_TRUE(reaches(State::Recording));
    settle();
    EXPECT_EQ(pause->activatedStateId(), 1);
    EXPECT_EQ(tooltipOf(pause), QStringLiteral("Pause recording"));
    settle(1000);

    click(stop);
    ASSERT_TRUE(reaches(State::Stopped, 15000));
    EXPECT_TRUE(until([&] { return start->isVisible() && !panel->isVisible(); }, 5000));

    test_support::movie::MovieInfo const movie = test_support::movie::probe(file);
    ASSERT_TRUE(movie.readable) << movie.error.toStdString();
    EXPECT_EQ(movie.video.codec, QStringLiteral("h264"));
    EXPECT_EQ(QSize(movie.video.width, movie.video.height), video()->frameSize());
    EXPECT_GT(movie.duration, 1.8) << "about two and a half seconds recorded, the pause left out";
    EXPECT_LT(movie.duration, 8.0) << "a loaded machine handles the clicks later";
}

// Clicks are judged when they are handled: a pause that reaches a recording still starting, and a second stop that
// reaches one stopping, do nothing.
TEST_F(OverlayRecordTest, APauseWhileStartingAndAStopWhileStoppingDoNothing)
{
    // What the recorder is in just after the button has handled the pause; the button's own handling was queued
    // first, so this runs right after it.
    std::optional<State> afterPause;
    QObject::connect(pause, &ui::controls::BaseButton::clicked, button, [&] {
        QMetaObject::invokeMethod(
            button, [&] { afterPause = outputs().recordingState(); }, Qt::QueuedConnection);
    });
    emit start->clicked(Qt::NoModifier);
    emit pause->clicked(Qt::NoModifier);
    ASSERT_TRUE(until([&] { return afterPause.has_value(); }));
    if (*afterPause == State::Paused)
        GTEST_SKIP() << "the recording was under way before the pause was handled";
    ASSERT_TRUE(reaches(State::Recording));
    settle(300);
    EXPECT_EQ(outputs().recordingState(), State::Recording) << "the early pause was dropped";

    emit stop->clicked(Qt::NoModifier);
    emit stop->clicked(Qt::NoModifier);
    emit pause->clicked(Qt::NoModifier);
    ASSERT_TRUE(reaches(State::Stopped, 15000));
    settle(300);
    EXPECT_EQ(outputs().recordingState(), State::Stopped);
    EXPECT_TRUE(start->isVisible());
}

// A recorder that cannot start (its folder has become a file) shows the button's box: the product's name as its
// title, the cause, and the program's icon; the control is idle again.
TEST_F(OverlayRecordTest, AFailingRecorderShowsItsBoxAndReturnsToIdle)
{
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(test_support::writeFile(folder, "x"));
    QString title;
    QString text;
    bool hasIcon = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            hasIcon = !box->windowIcon().isNull();
            box->close();
        }
    });
    poll.start();
    click(start);
    EXPECT_TRUE(until([&] { return !text.isEmpty(); }));
    poll.stop();
    EXPECT_EQ(title, QStringLiteral("Vezmora"));
    EXPECT_EQ(text.toStdString(), QStringLiteral("Unable to start recording: the folder “%1” does not exist. Please "
                                                 "choose another folder for recordings at settings.")
                                      .arg(folder)
                                      .toStdString());
    EXPECT_TRUE(hasIcon);
    ASSERT_TRUE(reaches(State::Stopped));
    settle();
    EXPECT_TRUE(start->isVisible());
    EXPECT_FALSE(panel->isVisible());
}

} // namespace overlay_buttons_test
