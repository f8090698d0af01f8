#include "core/facade/audio.h"
#include "core/facade/audio_player.h"
#include "tests/core/facade/audio_player_sounds.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/call_peer/call_peer_fixture.h"
#include "ui/controls/iconed_button.h"

#include <QJsonDocument>

#include <filesystem>
#include <memory>
#include <ostream>

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

using audio_player_sounds::decibels;
using audio_player_sounds::toneLevel;

// B's voice (the peer's own sine) and the program's sound of the test's own (the background-music player).
constexpr double kBsTone = 1000.0;
constexpr double kProgramTone = 440.0;

// The private PipeWire server, made before the engine root of the fixture so that the engine's virtual microphone
// comes up on it (a base made before the fixture). Only in the run inside the private network, where the test runs.
struct SoundServerFirst
{
    SoundServerFirst()
    {
        if (test_support::insidePrivateNetwork())
            stack = std::make_unique<test_support::PulseStack>();
    }
    std::unique_ptr<test_support::PulseStack> stack;
};

// What B hears of one second: the strongest frequency, its amplitude and the amplitude of B's own tone.
struct HeardByB
{
    double frequency = 0;
    double level = 0;
    double own = 0;
    int second = 0;
};

std::ostream& operator<<(std::ostream& out, HeardByB const& heard)
{
    return out << "second " << heard.second << ": " << heard.frequency << " Hz at " << heard.level
               << ", B's own tone at " << heard.own;
}

class PeerMute : public SoundServerFirst, public CallPeerFixture
{
protected:
    void TearDown() override
    {
        if (stack)
            facades().audioPlayer().removeAll();
        CallPeerFixture::TearDown();
    }

    // The program plays a steady tone of its own: no microphone in the mix (it would hear the speakers), the
    // background-music player on a long tone file.
    void playProgramTone()
    {
        core::facade::Audio& audio = facades().audio();
        for (core::facade::MicrophoneInfo const& microphone : audio.microphones())
            audio.removeMicrophone(microphone.id);
        core::facade::AudioPlayer& player = facades().audioPlayer();
        player.removeAll();
        player.setMuted(false);
        std::filesystem::path const tone = std::filesystem::path(capture_test::scratchFolder()) / "program-440.wav";
        ASSERT_NO_FATAL_FAILURE(audio_player_sounds::makeTone(tone, kProgramTone, 50));
        ASSERT_EQ(player.addFiles({audio_player_sounds::qpath(tone)}), 1);
        ASSERT_TRUE(player.playItem(player.items().front().id));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return player.isPlaying(); }));
    }

    // B's window opened, its mute button rolled out under the pointer.
    void openBsWindow()
    {
        manager = std::make_unique<ui::im::video_call::FullscreenManager>(&calls());
        manager->showInFullscreenWindow(kB, contactB());
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        mute = bar()->findChild<ui::controls::IconedButton*>(QStringLiteral("muteButton"));
        ASSERT_NE(mute, nullptr);
        test_support::moveCursorTo(bar());
        ASSERT_TRUE(spin([&] { return mute->isVisible(); })) << "the mute button did not roll out";
    }

    // Clicks the mute button as a user would and waits until the call and the button agree on the new state.
    void clickMute(bool muted)
    {
        test_support::pointerClick(mute);
        ASSERT_TRUE(spin([&] { return bar()->handler() && bar()->handler()->isMuted() == muted; }))
            << "the click did not " << (muted ? "mute" : "unmute") << " the call";
        ASSERT_TRUE(spin([&] { return mute->activatedStateId() == (muted ? 1 : 0); }))
            << "the button did not follow the call";
    }

    // The amplitude of a tone in one second of what the virtual microphone gives an application, after half a
    // second in which the change before it settles; -1 when nothing was recorded.
    double heardInProgram(double frequency, std::vector<float>* recording)
    {
        *recording = audio_player_sounds::heard(1.0);
        return recording->empty() ? -1 : toneLevel(*recording, frequency);
    }

    // B's report of a second that began after everything before this call: the second report from now, as the
    // first may still hold sound from before.
    HeardByB heardByB()
    {
        HeardByB heard;
        int reports = 0;
        drain();
        bool const came = spinOnLines(
            [&](QJsonObject const& line) {
                QJsonObject const audio = line.value(QStringLiteral("audio")).toObject();
                if (audio.isEmpty())
                    return false;
                heard.frequency = audio.value(QStringLiteral("frequency")).toDouble();
                heard.level = audio.value(QStringLiteral("level")).toDouble();
                heard.own = audio.value(QStringLiteral("own")).toDouble();
                heard.second = audio.value(QStringLiteral("seconds")).toInt();
                return ++reports == 2;
            },
            10000);
        EXPECT_TRUE(came) << "B reported " << reports << " seconds of sound";
        return heard;
    }

    // B hears the program's tone, and its own voice at least 30 dB below it.
    static void expectBHearsTheProgramAlone(HeardByB const& heard, char const* when)
    {
        EXPECT_NEAR(heard.frequency, kProgramTone, 10.0) << when << ", " << heard;
        EXPECT_GT(heard.level, 0.05) << when << ", " << heard;
        EXPECT_LE(decibels(heard.own / heard.level), -30.0) << when << " B hears itself: " << heard;
    }

    ui::controls::IconedButton* mute = nullptr;
};

// B's voice is in the program's sound as another application records it from the virtual microphone; the mute
// button takes it out (at least 30 dB down) and brings it back, and the program's own tone stays throughout. B
// hears the program's tone and not its own voice (30 dB below) whether the call is muted or not.
TEST_F(PeerMute, TheMuteButtonTakesBOutOfTheProgramSoundAndBackWhileBHearsTheProgramAlone)
{
    if (test_support::runInPrivateNetwork({false, 59000}))
        return;
    ASSERT_NE(stack, nullptr);
    ASSERT_TRUE(engine().hasVirtualMicrophone()) << "no virtual microphone on the test's sound server";
    ASSERT_NO_FATAL_FAILURE(playProgramTone());
    ASSERT_NO_FATAL_FAILURE(connectBsCall());
    ASSERT_NO_FATAL_FAILURE(openBsWindow());
    EXPECT_EQ(mute->activatedStateId(), 0);

    std::vector<float> recording;
    double const bBefore = heardInProgram(kBsTone, &recording);
    double const programBefore = toneLevel(recording, kProgramTone);
    ASSERT_GT(bBefore, 0.05) << "B's voice is not in the program's sound";
    EXPECT_GT(programBefore, 0.05) << "the program's own tone is not heard";
    expectBHearsTheProgramAlone(heardByB(), "before the mute");

    ASSERT_NO_FATAL_FAILURE(clickMute(true));
    double const bMuted = heardInProgram(kBsTone, &recording);
    EXPECT_LE(decibels(bMuted / bBefore), -30.0) << "muted, B's voice is at " << bMuted << " of " << bBefore;
    EXPECT_GT(toneLevel(recording, kProgramTone), 0.5 * programBefore) << "the mute took the program's tone too";
    expectBHearsTheProgramAlone(heardByB(), "muted");

    ASSERT_NO_FATAL_FAILURE(clickMute(false));
    double const bAgain = heardInProgram(kBsTone, &recording);
    EXPECT_GT(bAgain, 0.5 * bBefore) << "unmuted, B's voice is at " << bAgain << " of " << bBefore;
    EXPECT_GT(toneLevel(recording, kProgramTone), 0.5 * programBefore);
    expectBHearsTheProgramAlone(heardByB(), "unmuted");
}

// The program's sound muted as a whole (the mix's own mute): B hears nothing of it, and above all not its own voice,
// which the call takes out of a mix that no longer holds it.
TEST_F(PeerMute, WithTheProgramSoundMutedBHearsSilenceNotItsOwnVoice)
{
    if (test_support::runInPrivateNetwork({false, 59000}))
        return;
    ASSERT_NE(stack, nullptr);
    ASSERT_NO_FATAL_FAILURE(playProgramTone());
    ASSERT_NO_FATAL_FAILURE(connectBsCall());
    expectBHearsTheProgramAlone(heardByB(), "before the program's sound was muted");

    facades().audio().setMixMuted(true);
    QJsonObject heard;
    int lines = 0;
    drain();
    // The second second from now, as the first may still hold sound from before.
    ASSERT_TRUE(spinOnLines(
        [&](QJsonObject const& line) {
            if (!line.contains(QStringLiteral("audio")) && !line.contains(QStringLiteral("silence")))
                return false;
            heard = line;
            return ++lines == 2;
        },
        10000))
        << "B reported " << lines << " seconds";
    EXPECT_TRUE(heard.contains(QStringLiteral("silence")))
        << "B hears " << QJsonDocument(heard).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace
} // namespace im_test
