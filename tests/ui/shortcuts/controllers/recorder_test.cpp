#include "core/core/core.h"
#include "core/video/recorder/recorder.h"
#include "libcore/metrics/action_storage.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/settings.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/movie_probe.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/shortcuts/controllers/controllers_fixture.h"
#include "ui/shortcuts/controllers/video/sample_recorder.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <algorithm>
#include <string>
#include <vector>

#include <json/json.h>

VZ_USE_TEST_MAIN(controllers_engine);

namespace recorder_test {

using core::media::recorder::State;
namespace sc = ui::shortcuts;

constexpr int generousMs = 20000;

// How many starts by key the usage metrics hold.
int startsRecorded()
{
    Json::Value const all = core::metrics::ActionStorage::generateJson();
    return static_cast<int>(all["invokes"]["common"]["VideoLiveStartRecord"].size());
}

class RecordShortcuts : public controllers_fixture::EngineShortcuts
{
protected:
    void SetUp() override
    {
        EngineShortcuts::SetUp();
        auto* const recordings = root->root->settings()->recordings();
        recordings->setFolder(QString::fromStdString(folder.str()));
        recordings->setDuplicateEnabled(false);
        recordings->setType(core::settings::RecordingType::Mp4);
        recorder = root->root->recorder();
        controller = controllers->videoCore()->recorder();
        ASSERT_NE(controller, nullptr) << "this build shows the record button";
    }

    void TearDown() override
    {
        if (recorder && recorder->state() != State::Stopped) {
            recorder->stop();
            EXPECT_TRUE(QTest::qWaitFor([&] { return recorder->state() == State::Stopped; }, generousMs));
        }
        EngineShortcuts::TearDown();
    }

    bool reaches(State state) const
    {
        return QTest::qWaitFor([&] { return recorder->state() == state; }, generousMs);
    }

    test_support::TempFolder folder;
    core::video::Recorder* recorder = nullptr;
    ui::shortcuts::controllers::video::SampleRecorder* controller = nullptr;
};

TEST_F(RecordShortcuts, StartPauseResumeAndStopMakeAMovieWithoutThePausedTime)
{
    QSignalSpy files(recorder, &core::video::Recorder::filesCreated);
    ASSERT_EQ(recorder->state(), State::Stopped);
    EXPECT_TRUE(press(sc::play_pause_recording));
    EXPECT_EQ(recorder->state(), State::Stopped) << "pausing while stopped does nothing";

    int const startsBefore = startsRecorded();
    QElapsedTimer wall;
    wall.start();
    press(sc::start_stop_recording);
    ASSERT_TRUE(reaches(State::Recording));
    EXPECT_EQ(startsRecorded(), startsBefore + 1);
    EXPECT_EQ(recorder->frameSize(), root->video()->frameSize());
    QTest::qWait(800);

    press(sc::play_pause_recording);
    ASSERT_TRUE(reaches(State::Paused));
    QTest::qWait(1500);
    press(sc::play_pause_recording);
    ASSERT_TRUE(reaches(State::Recording));
    QTest::qWait(700);

    press(sc::start_stop_recording);
    ASSERT_TRUE(files.wait(generousMs));
    double const wallSeconds = wall.elapsed() / 1000.0;
    EXPECT_TRUE(reaches(State::Stopped));

    QString const file = files.front().front().toStringList().value(0);
    test_support::movie::MovieInfo const movie = test_support::movie::probe(file);
    ASSERT_TRUE(movie.readable) << movie.error.toStdString();
    EXPECT_EQ(movie.video.codec, "h264");
    EXPECT_EQ(QSize(movie.video.width, movie.video.height), root->video()->frameSize());
    EXPECT_GT(movie.duration, 0.5);
    // The 1.5 s of the pause are not in the movie.
    EXPECT_LT(movie.duration, wallSeconds - 1.0) << "wall " << wallSeconds;
}

TEST_F(RecordShortcuts, StopWhilePausedFinishesTheMovie)
{
    QSignalSpy files(recorder, &core::video::Recorder::filesCreated);
    press(sc::start_stop_recording);
    ASSERT_TRUE(reaches(State::Recording));
    QTest::qWait(500);
    press(sc::play_pause_recording);
    ASSERT_TRUE(reaches(State::Paused));
    press(sc::start_stop_recording);
    ASSERT_TRUE(files.wait(generousMs));
    EXPECT_TRUE(reaches(State::Stopped));
    EXPECT_TRUE(test_support::movie::probe(files.front().front().toStringList().value(0)).readable);
}

char const* stateName(State state)
{
    switch (state) {
    case State::Starting:
        return "Starting";
    case State::Recording:
        return "Recording";
    case State::Stopping:
        return "Stopping";
    case State::Stopped:
        return "Stopped";
    case State::Paused:
        return "Paused";
    }
    return "?";
}

// The writer leaves Starting and Stopping on a thread of its own, as soon as its file is open or finished: on a busy
// machine it can pass either state between two reads here. An attempt shows the keys ignored only when the state
// read before and after each key stayed the one they were pressed in; one that saw it move on is made again. A
// controller that acts on a key in those states changes the state at once (a stop makes it Stopping, a pause
// Paused), so it fails every attempt.
TEST_F(RecordShortcuts, KeysWhileTheRecorderStartsOrStopsAreIgnored)
{
    QSignalSpy files(recorder, &core::video::Recorder::filesCreated);
    int const startsBefore = startsRecorded();
    constexpr int attempts = 5;
    int made = 0;
    // Attempts that reached Recording, each of which leaves a movie; one stopped by a key while starting may not.
    int recorded = 0;
    bool held = false;
    std::string seen;
    while (!held && made < attempts) {
        ++made;
        std::vector<State> reads;
        // Its state reports come as posted calls to the UI thread; only the controller's calls are delivered here.
        recorder->start();
        reads.push_back(recorder->state());
        pressAndDeliverTo(controller, sc::start_stop_recording);
        reads.push_back(recorder->state());
        pressAndDeliverTo(controller, sc::play_pause_recording);
        reads.push_back(recorder->state());
        bool const heldStarting =
            std::all_of(reads.begin(), reads.end(), [](State state) { return state == State::Starting; });
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return recorder->state() == State::Recording || recorder->state() == State::Stopped; }, generousMs));
        bool heldStopping = false;
        if (recorder->state() == State::Recording) {
            // A key in Stopped would rightly start a recording: the stop is tried only on one that runs.
            ++recorded;
            QTest::qWait(300);
            recorder->stop();
            std::size_t const firstStopRead = reads.size();
            reads.push_back(recorder->state());
            pressAndDeliverTo(controller, sc::start_stop_recording);
            reads.push_back(recorder->state());
            heldStopping = std::all_of(reads.begin() + static_cast<std::ptrdiff_t>(firstStopRead), reads.end(),
                                       [](State state) { return state == State::Stopping; });
            ASSERT_TRUE(reaches(State::Stopped)) << "attempt " << made;
            ASSERT_TRUE(QTest::qWaitFor([&] { return files.count() >= recorded; }, generousMs)) << "attempt " << made;
        }
        held = heldStarting && heldStopping;
        seen += "\n  attempt " + std::to_string(made) + ":";
        for (State state : reads)
            seen += std::string(" ") + stateName(state);
    }
    EXPECT_TRUE(held) << "in no attempt were the keys ignored while starting and while stopping; the states read "
                         "before and after each key:"
                      << seen;
    QTest::qWait(300);
    EXPECT_EQ(recorder->state(), State::Stopped);
    if (recorded == made)
        EXPECT_EQ(files.count(), made) << "one movie per recording";
    EXPECT_EQ(startsRecorded(), startsBefore) << "no start by key";
}

} // namespace recorder_test
