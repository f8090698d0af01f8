// The movie-file boxes of the Video view on the real program, started as a process on the test's own X server with
// a private home (tests/main/program_probe.h): the first preset plays a numbered movie, the second shows nothing,
// the presets are switched through the remote-control API as an outside program would, and the boxes are clicked
// in the settings window between the switches. The movie's numbers are read from the live preview on the screen
// before the first preset is left and after it comes back:
// - none ticked: the movie went on playing while another preset was on air;
// - auto-pause and auto-play: it was paused when left and plays on from where it was;
// - and from the beginning: it plays from its first pictures;
// - auto-play from the beginning without auto-pause: it was never paused, so it went on;
// - auto-pause alone ("from the beginning" shown unticked and disabled, its stored value still on): it stays
//   paused at the picture where it was left.

#include "tests/main/live_preview.h"
#include "tests/support/pictures.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QImage>
#include <QRegularExpression>
#include <QTcpServer>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace settings_movie_presets_test {

using namespace program_probe;

QString const kPhrase = QStringLiteral("movies and presets");
QString const kVideoView = QStringLiteral("ui::settings::view::Video");
int const kFps = 25;

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// What the movie did while the first preset was off air, told from the numbers read before it was left and twice
// after it came back.
enum class Outcome
{
    WentOn,
    PlaysOnFromWhereItWas,
    PlaysFromTheBeginning,
    StaysPausedWhereItWas,
    StaysPausedAtTheBeginning,
};

char const* outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::WentOn:
        return "went on playing";
    case Outcome::PlaysOnFromWhereItWas:
        return "plays on from where it was";
    case Outcome::PlaysFromTheBeginning:
        return "plays from the beginning";
    case Outcome::StaysPausedWhereItWas:
        return "stays paused where it was";
    case Outcome::StaysPausedAtTheBeginning:
        return "stays paused at the beginning";
    }
    return "?";
}

// `later` is read `spanMs` after `before`, of which the movie's preset was off air for `awayMs`; `resumed` is the
// first other number after a still movie was played again. The first picture shown when the preset comes back may
// still be the one it left, also when the movie is to play from its beginning: `later` tells.
Outcome outcomeOf(int before, int back, int later, int resumed, qint64 spanMs, qint64 awayMs)
{
    if (later == back)
        return resumed < back ? Outcome::StaysPausedAtTheBeginning : Outcome::StaysPausedWhereItWas;
    if (later < before)
        return Outcome::PlaysFromTheBeginning;
    // Playing on, the movie moved on all the time; paused while away, it lost about the time away.
    return later - before < (spanMs - awayMs / 2) * kFps / 1000 ? Outcome::PlaysOnFromWhereItWas : Outcome::WentOn;
}

// One setting of the three boxes, and what the movie does under it while its preset is off air.
struct Case
{
    char const* name;
    bool autoPlay, fromStart, autoPause;
    Outcome outcome;
};

class MoviePresets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A movie plays at the pace of its sound, which needs a sound server to play on.
        sound = std::make_unique<test_support::PulseStack>(test_support::PulseStack::Server::PulseAudio);
        program.runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // Long enough not to loop while the test runs: its numbers only grow while it plays.
        QString const movie = program.home.path() + QStringLiteral("/numbered.mp4");
        test_support::movie_files::makeNumberedMovie(movie, {.width = 640,
                                                             .height = 360,
                                                             .fps = kFps,
                                                             .seconds = 90.0,
                                                             .audio = test_support::movie_files::Audio::Tone});
        port = freePort();
        ASSERT_NE(port, 0);
        ASSERT_EQ(
            program.seed(qEnvironmentVariable("VZ_SEEDER_BINARY"),
                         {QStringLiteral("--movie"), movie, QStringLiteral("--api"), QString::number(port), kPhrase}),
            0);
    }

    // One request over the remote-control API from a client process of its own; true when it succeeded.
    bool request(QString const& command, QString const& data, std::string* said)
    {
        QProcess client;
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(QStringLiteral("/usr/bin/python3"),
                     {qEnvironmentVariable("VZ_API_REQUEST"), QString::number(port), kPhrase, command, data});
        bool const finished = client.waitForFinished(50000);
        if (!finished) {
            client.kill();
            client.waitForFinished(5000);
        }
        *said = command.toStdString() + ": " + client.readAll().trimmed().toStdString();
        return finished && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    }

    bool makeActive(int preset, std::string* said)
    {
        return request(QStringLiteral("make_preset_active"), QStringLiteral("{\"index\": %1}").arg(preset), said);
    }

    // Whether the flag is stored on; nothing stored is off.
    bool storedOn(char const* flag)
    {
        return test_support::sqliteQuery(
                   program.settingsFile(),
                   QStringLiteral("SELECT hex(substr(data, -1)) FROM value WHERE name = '%1';").arg(flag)) ==
               QStringLiteral("01");
    }

    // Shows the Video view of the settings tab, which the program leaves for the scenes tab when a preset goes
    // on air; the tab shows its last view again when it comes back.
    bool showVideoView()
    {
        if (!program.find(QStringLiteral("*"), kVideoView).isEmpty())
            return true;
        if (!program.clickOn(QStringLiteral("leftPanelTab_2")))
            return false;
        bool entryShown = false;
        if (!waitUntil(
                [&] {
                    entryShown = !program.find(QStringLiteral("settingsEntry_5")).isEmpty();
                    return entryShown || !program.find(QStringLiteral("*"), kVideoView).isEmpty();
                },
                10000))
            return false;
        if (entryShown && !program.clickOn(QStringLiteral("settingsEntry_5")))
            return false;
        // The movie-file boxes are near the view's end: it is scrolled there in one go, over its left margin (not
        // where the wheel of a later bringIntoSight turns).
        std::optional<Shown> const view = program.waitFor(QStringLiteral("*"), kVideoView);
        return view &&
               xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(view->seen.left() + 8),
                        QString::number(view->seen.center().y())}) &&
               xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("40"),
                        QStringLiteral("--delay"), QStringLiteral("10"), QStringLiteral("5")});
    }

    // Clicks the box of the Video view when it does not show the state yet; empty once it shows it and the flag
    // behind it is stored so, else what went wrong.
    std::string tick(char const* box, char const* flag, bool on)
    {
        QString const name = QString::fromLatin1(box);
        // Wheeled into sight only when it is not: xdotool's synchronous move to where the pointer already is
        // waits for a motion that never comes.
        Shown const now = program.find(name).value(0);
        if ((now.place.isEmpty() || now.seen != now.place) && !program.bringIntoSight(name, kVideoView))
            return std::string(box) + " is not in sight";
        std::optional<Shown> const shown = program.waitFor(name);
        if (!shown)
            return std::string(box) + " is not shown";
        if (shown->checked != int(on) && !Program::click(*shown))
            return std::string(box) + " could not be clicked";
        if (!waitUntil([&] { return program.find(name).value(0).checked == int(on); }, 5000))
            return std::string(box) + " does not show " + (on ? "ticked" : "unticked") +
                   (shown->enabled ? "" : " (disabled)");
        if (!waitUntil([&] { return storedOn(flag) == on; }, 5000))
            return std::string(flag) + " is not stored " + (on ? "on" : "off");
        return {};
    }

    // The number the preview shows, once one reads; -1 when none does.
    int readNumber(x_windows::Connection& x, QRect const& place)
    {
        int number = -1;
        waitUntil(
            [&] {
                number = live_preview::shownFrameNumber(x, place);
                return number >= 0;
            },
            10000);
        return number;
    }

    // The boxes set as each case says through clicks on the Video view, then the movie's preset left for three
    // seconds and brought back: what the movie did meanwhile, read from the live preview.
    void runCases(std::vector<Case> const& cases)
    {
        ASSERT_TRUE(program.start()) << program.errors();
        x_windows::Connection x;
        std::optional<Shown> const preview = live_preview::find(program);
        ASSERT_TRUE(preview);
        std::string said;
        ASSERT_TRUE(
            request(QStringLiteral("edit_preset"), QStringLiteral("{\"index\": 1, \"type\": \"free_pip\"}"), &said))
            << said;
        // Nothing stored yet: all three are off.
        for (char const* flag : {"auto_play_video_file_when_switch_on", "auto_play_video_file_from_begin",
                                 "auto_pause_video_file_when_switch_off"})
            EXPECT_FALSE(storedOn(flag)) << flag;
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(showVideoView());
            ASSERT_EQ(tick("autoPlay", "auto_play_video_file_when_switch_on", c.autoPlay), "");
            // "From the beginning" can be clicked only while auto-play is on; its stored value stays when it is
            // not.
            if (c.autoPlay)
                ASSERT_EQ(tick("fromStart", "auto_play_video_file_from_begin", c.fromStart), "");
            ASSERT_EQ(tick("autoPause", "auto_pause_video_file_when_switch_off", c.autoPause), "");
            if (!c.autoPlay) {
                Shown const fromStart = program.find(QStringLiteral("fromStart")).value(0);
                EXPECT_EQ(fromStart.checked, 0);
                EXPECT_FALSE(fromStart.enabled);
                EXPECT_EQ(storedOn("auto_play_video_file_from_begin"), c.fromStart);
            }

            // Played a while, so that its first pictures are behind it.
            ASSERT_TRUE(waitUntil([&] { return live_preview::shownFrameNumber(x, preview->place) > 2 * kFps; }, 15000));
            int const before = readNumber(x, preview->place);
            QElapsedTimer clock;
            clock.start();
            ASSERT_TRUE(makeActive(1, &said)) << said;
            ASSERT_TRUE(waitUntil([&] { return live_preview::shownFrameNumber(x, preview->place) < 0; }, 10000))
                << "the movie's preset stayed on air";
            // Off air for three seconds: 75 pictures that a movie going on plays meanwhile.
            waitUntil([&] { return clock.elapsed() >= 3000; }, 5000);
            ASSERT_TRUE(makeActive(0, &said)) << said;
            int const back = readNumber(x, preview->place);
            qint64 const awayMs = clock.elapsed();
            ASSERT_GE(back, 0) << "the movie did not come back";
            // A second later: a playing movie has moved on by about 25 pictures.
            QElapsedTimer since;
            since.start();
            waitUntil([&] { return since.elapsed() >= 1000; }, 2000);
            int const later = readNumber(x, preview->place);
            qint64 const spanMs = clock.elapsed();
            QImage shown;
            live_preview::shownFrameNumber(x, preview->place, &shown);
            test_support::keepPicture(
                shown, QStringLiteral("settings_movie_presets_") +
                           QString::fromLatin1(c.name).replace(QRegularExpression(QStringLiteral("[^a-z]+")),
                                                               QStringLiteral("_")));
            // Still: played again with the button of its layer's row (the scenes tab shows now), it goes on from
            // the position it keeps, which the picture shown need not tell.
            int resumed = -1;
            if (later == back) {
                ASSERT_TRUE(program.clickOn(QStringLiteral("moviePlayPause")));
                ASSERT_TRUE(waitUntil(
                    [&] {
                        resumed = live_preview::shownFrameNumber(x, preview->place);
                        return resumed >= 0 && resumed != back;
                    },
                    10000))
                    << "the movie did not play again";
            }
            Outcome const outcome = outcomeOf(before, back, later, resumed, spanMs, awayMs);
            EXPECT_EQ(outcome, c.outcome)
                << "expected: " << outcomeName(c.outcome) << "; it " << outcomeName(outcome) << " (numbers " << before
                << " before, " << back << " back after " << awayMs << " ms, " << later << " after " << spanMs << " ms, "
                << resumed << " played again)";
        }
    }

    std::unique_ptr<test_support::PulseStack> sound;
    Program program;
    quint16 port = 0;
};

// Each case starts with the movie playing.
TEST_F(MoviePresets, PausedWhenLeftTheMoviePlaysOnOrFromTheBeginningWhenItsPresetComesBack)
{
    runCases({
        {"none ticked", false, false, false, Outcome::WentOn},
        {"auto-pause and auto-play", true, false, true, Outcome::PlaysOnFromWhereItWas},
        {"auto-pause, auto-play from the beginning", true, true, true, Outcome::PlaysFromTheBeginning},
    });
}

// A suite of its own, so that each ctest entry starts one program and stays well inside a minute.
class MoviePresetsKept : public MoviePresets
{
};

TEST_F(MoviePresetsKept, AMovieNotPausedGoesOnAndOnePausedWithoutAutoPlayStaysWhereItWas)
{
    runCases({
        {"auto-play from the beginning, no auto-pause", true, true, false, Outcome::WentOn},
        // "From the beginning" stays stored on, but is shown unticked and disabled.
        {"auto-pause alone", false, true, true, Outcome::StaysPausedWhereItWas},
    });
}

} // namespace settings_movie_presets_test
