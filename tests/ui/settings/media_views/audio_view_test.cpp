/*
 * Checks the audio settings page against a running engine, both through the stored settings and
 * through what the speakers really play. The first test moves the noise slider and compares the
 * facade, the label and the stored bytes, then changes the facade and looks at the widgets. The
 * second feeds in a microphone, a playlist and a movie, each with its own pitch, and records the
 * speakers to tell which one is played back. Events are settled after a change, and sound is
 * polled, because playback follows a click with some delay.
 */
#include "core/facade/audio_player.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/audio/devices/devices_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/audio_view.h"
#include "ui/tools/audio/playback_controls.h"

#include <algorithm>

VZ_USE_TEST_MAIN(interface_application);

namespace audio_devices {

using ui::controls::CheckBox;

// Holds the page in a frame and finds its widgets by object name at each call. The accessors
// dereference the frame, so openPage must have run first.
class AudioPage : public AudioDevicesTest
{
protected:
    // Drops the page in the base class's hook. Left to the member's destructor, it would outlive
    // TearDown, although it was built on the engine's audio().
    void closeWidgets() override { frame.reset(); }

    // Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this function, not
    // the calling test.
    void openPage()
    {
        frame = std::make_unique<ui::settings::tab_bar::View>(true);
        frame->resize(420, 620);
        // The page takes the frame's header in its constructor, so the frame has to exist first.
        frame->setWidget(new ui::settings::view::Audio(frame->header(), &audio()));
        frame->move(200, 40);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        settleEvents();
    }

    // Gives null when no child has both this name and this type.
    template <typename T> T* part(char const* name) const { return frame->findChild<T*>(QString::fromLatin1(name)); }
    ui::controls::Slider* noise() const { return part<ui::controls::Slider>("noiseSuppression"); }
    ui::controls::PlainText* noiseValue() const { return part<ui::controls::PlainText>("noiseSuppressionValue"); }
    CheckBox* microphones() const { return part<CheckBox>("monitorMicrophones"); }
    CheckBox* playlist() const { return part<CheckBox>("monitorAudioPlaylist"); }
    CheckBox* videoSources() const { return part<CheckBox>("monitorVideoSources"); }

    // Whether one of the program's playback streams plays into the sink now (pactl list short sink-inputs).
    bool playsInto(std::string const& sink) const
    {
        std::vector<std::string> const sinks = stack->playingSinks();
        return std::count(sinks.begin(), sinks.end(), sink) > 0;
    }

    // The tone the speakers' recorder hears over a second; 0 for silence.
    static double heardOnSpeakers()
    {
        test_support::SinkRecorder recorder(test_support::PulseStack::kSpeakers);
        // EXPECT is used since a fatal assertion cannot stand in a function that returns a value.
        EXPECT_TRUE(recorder.waitStarted());
        // Waits with the event loop running, so every call takes over a second and a poll around
        // it advances in steps of that size.
        QTest::qWait(1200);
        std::vector<std::int16_t> const samples = recorder.stop();
        double level = 0.0;
        double const frequency = test_support::dominantFrequency(samples, 22050, 22050, 0, &level);
        // Even faint noise has a strongest frequency, so a low level is turned into exactly 0.0.
        // Callers can then compare with == 0.0.
        return level > 0.005 ? frequency : 0.0;
    }

    static bool near(double heard, double tone) { return std::abs(heard - tone) < capture_test::toneTolerance(tone); }

    // Null until openPage and again after closeWidgets.
    std::unique_ptr<ui::settings::tab_bar::View> frame;
};

// A first start: the suppressor off at 0 dB and the slider at its left end; only the playlist and the video sources
// are played back. The slider stores -1 to -50 dB and shows it; back at 0 it switches the suppressor off.
TEST_F(AudioPage, TheNoiseSliderStoresDecibelsAndSwitchesTheSuppressor)
{
    openPage();
    // Catches a missing widget before the lines below dereference it.
    ASSERT_TRUE(noise() && noiseValue() && microphones() && playlist() && videoSources());
    EXPECT_EQ(noiseValue()->text(), QStringLiteral("0 dB"));
    EXPECT_EQ(noise()->value(), 0);
    EXPECT_EQ(noise()->minimum(), 0);
    EXPECT_EQ(noise()->maximum(), 50);
    EXPECT_FALSE(microphones()->isChecked());
    EXPECT_TRUE(playlist()->isChecked());
    EXPECT_TRUE(videoSources()->isChecked());

    // The stored byte is the negated position in two's complement: 30 gives 256 - 30 = 226, hex
    // E2, and 50 gives 206, hex CE. Position 0 comes last, so the switch is seen going from 01
    // back to 00.
    struct Case
    {
        int position;
        char const* shown;
        // The stored signed byte, and the stored switch, as the last byte of each value in hex.
        char const* value;
        char const* enabled;
    } const cases[] = {
        {1, "-1 dB", "FF", "01"},
        {30, "-30 dB", "E2", "01"},
        {50, "-50 dB", "CE", "01"},
        {0, "0 dB", "00", "00"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.position);
        noise()->setValue(c.position);
        settleEvents();
        EXPECT_EQ(audio().noiseSuppression(), -c.position);
        EXPECT_EQ(noiseValue()->text(), QString::fromLatin1(c.shown));
        EXPECT_TRUE(storedHex(QStringLiteral("noise_suppressor_value")).endsWith(QLatin1String(c.value)));
        EXPECT_TRUE(storedHex(QStringLiteral("noise_suppressor_enabled")).endsWith(QLatin1String(c.enabled)));
    }

    // Values set elsewhere move the slider, the label and the boxes.
    audio().setNoiseSuppression(-20);
    // Each box gets the opposite of its starting state, so one that ignored the change would fail
    // below.
    audio().setMonitoringMicrophones(true);
    audio().setMonitoringAudioPlaylist(false);
    audio().setMonitoringVideoSources(false);
    settleEvents();
    EXPECT_EQ(noise()->value(), 20);
    EXPECT_EQ(noiseValue()->text(), QStringLiteral("-20 dB"));
    EXPECT_TRUE(microphones()->isChecked());
    EXPECT_FALSE(playlist()->isChecked());
    EXPECT_FALSE(videoSources()->isChecked());
    audio().setNoiseSuppression(0);
}

// The device chosen on the page gets the monitored sound; each monitoring box makes the speakers play its sound or
// not: the microphone's tone, the playlist's and a movie's in the live scene.
TEST_F(AudioPage, TheChosenDeviceAndTheBoxesDecideWhatIsPlayedBack)
{
    char const secondSink[] = "vz-page-speakers";
    QString const secondName = QStringLiteral("Vezmora Page Speakers");
    stack->addSink(secondSink, secondName.toStdString());
    // With no device chosen, playback goes to the default sink, and heardOnSpeakers records this
    // one.
    stack->setDefaultSink(test_support::PulseStack::kSpeakers);
    audio().setMonitoringMicrophones(false);
    audio().setMonitoringAudioPlaylist(false);
    openPage();
    auto* const devices = part<ui::tools::audio::PlaybackDeviceCombobox>("playbackDevice");
    ASSERT_NE(devices, nullptr);
    auto indexOf = [&](QString const& text) {
        for (int i = 0; i < devices->count(); ++i)
            if (devices->itemText(i) == text)
                return i;
        return -1;
    };
    // Above 0, not just found: entry 0 is the one that clears the choice further down.
    ASSERT_TRUE(waitUntil([&] { return indexOf(secondName) > 0; }));

    std::string const micTone = ffmpegWave("mic", "sine=f=1000:d=60", "volume=0.5");
    addFedMicrophone("Vezmora Fed Microphone", "vz-fed-mic", micTone);
    // Proves that the microphone is live first; otherwise the silence checked next could simply
    // mean that no sound arrived.
    ASSERT_TRUE(waitUntil([&] { return heardFrequency(recordVirtualMicrophone(600)) > 0; }, 20000))
        << "the microphone's sound reaches the mix";
    EXPECT_EQ(heardOnSpeakers(), 0.0) << "nothing is played back while the boxes are off";

    test_support::pointerClick(microphones());
    settleEvents();
    EXPECT_TRUE(audio().isMonitoringMicrophones());
    EXPECT_TRUE(waitUntil([&] { return near(heardOnSpeakers(), 1000.0); })) << "the microphone is heard";

    // The second sink chosen on the page takes the program's stream.
    emit devices->activated(indexOf(secondName), 0);
    settleEvents();
    EXPECT_EQ(audio().playbackDevice(), secondName);
    // Both halves matter: the stream has to leave the speakers, not just appear on the second
    // sink.
    EXPECT_TRUE(waitUntil([&] { return playsInto(secondSink) && !playsInto(test_support::PulseStack::kSpeakers); }));
    // Entry 0 empties the stored device, and the stream returns to the default sink set above.
    emit devices->activated(0, indexOf(secondName));
    settleEvents();
    EXPECT_TRUE(audio().playbackDevice().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return playsInto(test_support::PulseStack::kSpeakers); }));

    test_support::pointerClick(microphones());
    settleEvents();
    EXPECT_FALSE(audio().isMonitoringMicrophones());
    EXPECT_TRUE(waitUntil([&] { return heardOnSpeakers() == 0.0; })) << "the microphone is no longer heard";

    // The playlist's tone, heard only while its box is ticked.
    std::string const listTone = ffmpegWave("list", "sine=f=600:d=60", "volume=0.5");
    ASSERT_TRUE(audio().hasAudioPlaylist() || audio().createAudioPlaylist());
    core::facade::AudioPlayer& player = core()->audioPlayer();
    ASSERT_EQ(player.addFiles({QString::fromStdString(listTone)}), 1);
    // The count is polled, as the file may join the list after addFiles has returned.
    ASSERT_TRUE(waitUntil([&] { return player.count() == 1; }));
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.isPlaying(); }));
    EXPECT_EQ(heardOnSpeakers(), 0.0) << "the playlist plays, unheard while its box is off";
    test_support::pointerClick(playlist());
    settleEvents();
    EXPECT_TRUE(audio().isMonitoringAudioPlaylist());
    EXPECT_TRUE(waitUntil([&] { return near(heardOnSpeakers(), 600.0); })) << "the playlist is heard";
    test_support::pointerClick(playlist());
    settleEvents();
    EXPECT_TRUE(waitUntil([&] { return heardOnSpeakers() == 0.0; }));
    // Silences the 600 Hz tone, so it cannot mix with the movie's 400 Hz.
    player.pause();

    // A movie with its own tone on a layer of the live scene, heard only while the video sources' box is ticked.
    std::string const movie = capture_test::scratchFolder() + "/movie.mp4";
    std::string output;
    // Makes a 60-second test picture with a 400 Hz tone, distinct from the 1000 and 600 Hz used
    // before. ffmpeg's messages are shown if it fails.
    ASSERT_EQ(capture_test::run({"ffmpeg",
                                 "-nostdin",
                                 "-loglevel",
                                 "error",
                                 "-y",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 "testsrc=size=320x240:rate=25:duration=60",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 "sine=f=400:d=60",
                                 "-af",
                                 "volume=0.5",
                                 "-c:v",
                                 "libx264",
                                 "-preset",
                                 "ultrafast",
                                 "-c:a",
                                 "aac",
                                 "-shortest",
                                 movie},
                                &output, 60000),
              0)
        << output;
    // This box is ticked at a first start, so it is cleared before the movie goes on a layer.
    audio().setMonitoringVideoSources(false);
    settleEvents();
    video()->setRenderWhileHidden(true);
    int const layer = core()->layers().addLayer(core()->scenes().liveID());
    ASSERT_GT(layer, 0);
    ASSERT_TRUE(core()->layers().placeFiles(layer, {QString::fromStdString(movie)}));
    EXPECT_EQ(heardOnSpeakers(), 0.0) << "the movie plays, unheard while its box is off";
    test_support::pointerClick(videoSources());
    settleEvents();
    EXPECT_TRUE(audio().isMonitoringVideoSources());
    // The longer limit leaves time for the movie to load and for several recordings of over a
    // second each.
    EXPECT_TRUE(waitUntil([&] { return near(heardOnSpeakers(), 400.0); }, 20000)) << "the movie is heard";
    test_support::pointerClick(videoSources());
    settleEvents();
    EXPECT_FALSE(audio().isMonitoringVideoSources());
    EXPECT_TRUE(waitUntil([&] { return heardOnSpeakers() == 0.0; })) << "the movie is no longer heard";
}

} // namespace audio_devices
