#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/audio/devices/devices_fixture.h"
#include "ui/common/state.h"
#include "ui/controls/check_box.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/tools/audio/audio_settings_popup.h"
#include "ui/tools/audio/playback_controls.h"
#include "ui/tools/common/section_header.h"

#include <QSignalSpy>

#include <algorithm>

VZ_USE_TEST_MAIN(interface_application);

namespace audio_devices {

using ui::tools::audio::AudioSettingsPopup;
using ui::tools::audio::PlaybackDeviceCombobox;
using ui::tools::audio::PlaybackVolumeSlider;

namespace {

char const kSecondSink[] = "vz-second-speakers";
char const kSecondDescription[] = "Vezmora Second Speakers";

struct Entry
{
    QString text;
    bool enabled = true;

    bool operator==(Entry const& other) const { return text == other.text && enabled == other.enabled; }
};

} // namespace

class PlaybackControlsTest : public AudioDevicesTest
{
protected:
    void closeWidgets() override
    {
        popup.reset();
        host.reset();
    }

    void showHost()
    {
        host = std::make_unique<QWidget>();
        host->resize(320, 120);
        host->move(300, 100);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    // The list's rows in order, and whether each can be picked.
    static std::vector<Entry> entries(PlaybackDeviceCombobox const& list)
    {
        std::vector<Entry> rows;
        for (int i = 0; i < list.count(); ++i)
            rows.push_back({list.itemText(i), !list.itemData(i).isNull() || i == 0});
        return rows;
    }

    static int countOf(PlaybackDeviceCombobox const& list, QString const& text)
    {
        std::vector<Entry> const rows = entries(list);
        return int(std::count_if(rows.begin(), rows.end(), [&](Entry const& e) { return e.text == text; }));
    }

    static int indexOf(PlaybackDeviceCombobox const& list, QString const& text)
    {
        for (int i = 0; i < list.count(); ++i)
            if (list.itemText(i) == text)
                return i;
        return -1;
    }

    // The tone a sink plays, as its recorder hears it over half a second after the first half second; 0 for
    // silence.
    static double heardOn(std::string const& sink, double* heardLevel = nullptr)
    {
        // A sink the stack added is driven by the graph's driver, the speakers, which rest while nothing uses them:
        // listening to them keeps the graph going, as a desktop's own sound does.
        std::unique_ptr<test_support::SinkRecorder> driver;
        if (sink != test_support::PulseStack::kSpeakers) {
            driver = std::make_unique<test_support::SinkRecorder>(test_support::PulseStack::kSpeakers);
            EXPECT_TRUE(driver->waitStarted());
        }
        test_support::SinkRecorder recorder(sink);
        EXPECT_TRUE(recorder.waitStarted());
        QTest::qWait(1500);
        std::vector<std::int16_t> const samples = recorder.stop();
        double level = 0.0;
        double const frequency = test_support::dominantFrequency(samples, 22050, 22050, 0, &level);
        if (heardLevel)
            *heardLevel = level;

        return level > 0.005 ? frequency : 0.0;
    }

    // The stack's sinks that a playback stream of the program plays into now.
    std::vector<std::string> playingSinks() const { return stack->playingSinks(); }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<AudioSettingsPopup> popup;
};

// The list offers the default and every device present; choosing one moves the program's sound there. A stored
// device that goes away stays listed and chosen, disabled, and is a normal entry again when it comes back.
TEST_F(PlaybackControlsTest, TheDeviceListChoosesWhereTheMonitoredSoundPlays)
{
    int const second = stack->addSink(kSecondSink, kSecondDescription);
    QString const speakers = QString::fromLatin1(test_support::PulseStack::kSpeakersDescription);
    QString const secondName = QString::fromLatin1(kSecondDescription);
    showHost();
    auto* const list = new PlaybackDeviceCombobox(&audio(), host.get());
    list->setGeometry(10, 10, 300, 28);
    list->show();
    ASSERT_TRUE(waitUntil([&] { return indexOf(*list, secondName) > 0; }));
    EXPECT_EQ(list->itemText(0), QStringLiteral("Default playback device"));
    EXPECT_GT(indexOf(*list, speakers), 0);
    EXPECT_EQ(list->currentIndex(), 0);

    // The microphone's sound is played back to the user on the chosen device.
    std::string const tone = ffmpegWave("tone", "sine=f=1000:d=60", "volume=0.5");
    addFedMicrophone("Vezmora Fed Microphone", "vz-fed-mic", tone);
    ASSERT_TRUE(waitUntil([&] { return heardFrequency(recordVirtualMicrophone(600)) > 0; }, 20000))
        << "the microphone's sound reaches the mix";
    audio().setMonitoringMicrophones(true);
    ASSERT_TRUE(waitUntil([&] {
        std::vector<std::string> const sinks = playingSinks();
        return std::count(sinks.begin(), sinks.end(), std::string(test_support::PulseStack::kSpeakers)) > 0;
    }));

    emit list->activated(indexOf(*list, secondName), 0);
    settleEvents();
    EXPECT_EQ(audio().playbackDevice(), secondName);
    EXPECT_EQ(list->currentText(), secondName);
    EXPECT_EQ(storedWith(QStringLiteral("playback_device"), utf16Hex(secondName)), 1);
    ASSERT_TRUE(waitUntil([&] {
        std::vector<std::string> const sinks = playingSinks();
        return std::count(sinks.begin(), sinks.end(), std::string(kSecondSink)) > 0;
    })) << "the program's stream moved to the second sink";
    double level = 0.0;
    EXPECT_TRUE(waitUntil([&] {
        return std::abs(heardOn(kSecondSink, &level) - 1000.0) < capture_test::toneTolerance(1000.0);
    })) << "level "
        << level;

    // Gone: still chosen, listed at the end, not to be picked.
    stack->removeModule(second);
    ASSERT_TRUE(waitUntil([&] { return list->count() > 0 && list->itemData(list->count() - 1).isNull(); }));
    EXPECT_EQ(list->itemText(list->count() - 1), secondName);
    EXPECT_EQ(list->currentIndex(), list->count() - 1);
    EXPECT_EQ(audio().playbackDevice(), secondName) << "the choice is kept";
    EXPECT_EQ(countOf(*list, secondName), 1);

    // Back: a normal entry, chosen, and the sound goes back to it.
    stack->addSink(kSecondSink, kSecondDescription);
    ASSERT_TRUE(waitUntil([&] {
        int const at = indexOf(*list, secondName);
        return at > 0 && !list->itemData(at).isNull() && list->currentIndex() == at;
    }));
    EXPECT_EQ(countOf(*list, secondName), 1);
    EXPECT_TRUE(waitUntil([&] {
        std::vector<std::string> const sinks = playingSinks();
        return std::count(sinks.begin(), sinks.end(), std::string(kSecondSink)) > 0;
    }));

    // The default entry stores the empty name.
    emit list->activated(0, indexOf(*list, secondName));
    settleEvents();
    EXPECT_TRUE(audio().playbackDevice().isEmpty());
    EXPECT_EQ(list->currentIndex(), 0);
}

// The slider shows the stored volume (the balloon in whole percent, cut) and the speaker's on or off picture, and
// stores what the user sets.
TEST_F(PlaybackControlsTest, TheVolumeSliderShowsAndStoresThePlaybackVolume)
{
    showHost();
    auto* const volume = new PlaybackVolumeSlider(&audio(), host.get());
    volume->setGeometry(10, 50, 300, 30);
    volume->show();
    auto* const slider = volume->findChild<ui::controls::Slider*>(QStringLiteral("playbackVolume"));
    auto* const icon = volume->findChild<ui::controls::SvgIconWidget*>(QStringLiteral("playbackVolumeIcon"));
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(icon, nullptr);

    struct Case
    {
        float stored;
        int position;
        char const* tip;
        int iconState;
    };
    for (Case const c : {Case{0.5f, 5000, "Volume 50%", 2}, Case{0.0f, 0, "Volume 0%", 0},
                         Case{0.999f, 9990, "Volume 99%", 2}, Case{0.555f, 5550, "Volume 55%", 2},
                         Case{0.29f, 2899, "Volume 29%", 2}, Case{1.0f, 10000, "Volume 100%", 2}}) {
        SCOPED_TRACE(c.tip);
        audio().setPlaybackVolume(c.stored);
        settleEvents();
        EXPECT_EQ(slider->value(), c.position);
        EXPECT_EQ(slider->toolTip(), QString::fromLatin1(c.tip));
        EXPECT_EQ(icon->state().id(), c.iconState);
        EXPECT_FLOAT_EQ(audio().playbackVolume(), c.stored) << "showing it wrote nothing back";
    }

    slider->setValue(5000);
    settleEvents();
    EXPECT_FLOAT_EQ(audio().playbackVolume(), 0.5f);
    EXPECT_EQ(slider->toolTip(), QStringLiteral("Volume 50%"));
    // A float 0.5 streamed: the big-endian bytes of 0.5 as a double or a float.
    EXPECT_EQ(storedWith(QStringLiteral("playback_volume"), QStringLiteral("3F000000")) +
                  storedWith(QStringLiteral("playback_volume"), QStringLiteral("3FE0000000000000")),
              1);
}

// The popup (built as a build with the popup option builds it) edits the stored noise suppression and the
// monitoring switches; the microphones switch, the suppression and the volume are heard on the speakers.
TEST_F(PlaybackControlsTest, ThePopupSetsNoiseSuppressionAndMonitoring)
{
    audio().setNoiseSuppression(-30);
    audio().setMonitoringMicrophones(false);
    popup = std::make_unique<AudioSettingsPopup>(&audio());
    popup->move(200, 80);
    QSignalSpy shown(popup.get(), &AudioSettingsPopup::shown);
    popup->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
    EXPECT_EQ(shown.count(), 1);
    auto* const value = popup->findChild<ui::controls::PlainText*>(QStringLiteral("noiseSuppressionValue"));
    auto* const noise = popup->findChild<ui::controls::Slider*>(QStringLiteral("noiseSuppression"));
    ASSERT_NE(value, nullptr);
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(value->text(), QStringLiteral("-30 dB"));
    EXPECT_EQ(noise->value(), 30);
    EXPECT_EQ(noise->maximum(), 50);
    EXPECT_EQ(audio().noiseSuppression(), -30);

    noise->setValue(0);
    settleEvents();
    EXPECT_EQ(audio().noiseSuppression(), 0);
    EXPECT_EQ(value->text(), QStringLiteral("0 dB"));
    EXPECT_TRUE(storedHex(QStringLiteral("noise_suppressor_enabled")).endsWith(QStringLiteral("00")))
        << "suppression off at 0 dB";
    noise->setValue(50);
    settleEvents();
    EXPECT_EQ(audio().noiseSuppression(), -50);
    EXPECT_EQ(value->text(), QStringLiteral("-50 dB"));
    EXPECT_TRUE(storedHex(QStringLiteral("noise_suppressor_enabled")).endsWith(QStringLiteral("01")));

    // The section starts folded; expanding it shows the three switches.
    auto* const frame = popup->findChild<QWidget*>(QStringLiteral("monitoringFrame"));
    auto* const header = popup->findChild<ui::tools::common::SectionHeader*>(QStringLiteral("monitoringHeader"));
    auto* const microphones = popup->findChild<ui::controls::CheckBox*>(QStringLiteral("monitorMicrophones"));
    auto* const playlist = popup->findChild<ui::controls::CheckBox*>(QStringLiteral("monitorAudioPlaylist"));
    auto* const video = popup->findChild<ui::controls::CheckBox*>(QStringLiteral("monitorVideoSources"));
    auto* const description = popup->findChild<QWidget*>(QStringLiteral("monitorMicrophonesDescription"));
    ASSERT_TRUE(frame && header && microphones && playlist && video && description);
    EXPECT_FALSE(frame->isVisible());
    header->setExpanded(true);
    ASSERT_TRUE(waitUntil([&] { return frame->isVisible() && frame->height() > microphones->height() * 3; }));
    EXPECT_TRUE(microphones->isVisible());
    EXPECT_FALSE(description->isVisible()) << "the description shows only while the switch is on";

    std::string const tone = ffmpegWave("tone", "sine=f=1000:d=60", "volume=0.5");
    addFedMicrophone("Vezmora Fed Microphone", "vz-fed-mic", tone);
    ASSERT_TRUE(waitUntil([&] { return heardFrequency(recordVirtualMicrophone(600)) > 0; }, 20000))
        << "the microphone's sound reaches the mix";
    // The program plays on the system's default device.
    stack->setDefaultSink(test_support::PulseStack::kSpeakers);
    auto heardOnSpeakers = [] { return heardOn(test_support::PulseStack::kSpeakers); };
    EXPECT_EQ(heardOnSpeakers(), 0.0) << "not played back while the switch is off";

    noise->setValue(0);
    test_support::pointerClick(microphones);
    settleEvents(300);
    EXPECT_TRUE(audio().isMonitoringMicrophones());
    EXPECT_TRUE(description->isVisible());
    double open = 0.0;
    EXPECT_TRUE(waitUntil([&] {
        return std::abs(heardOn(test_support::PulseStack::kSpeakers, &open) - 1000.0) <
               capture_test::toneTolerance(1000.0);
    })) << "level "
        << open;

    // The strongest suppression takes the steady tone down by more than 30 dB; back at 0 dB it is whole again.
    noise->setValue(50);
    settleEvents(300);
    double suppressed = 1.0;
    EXPECT_TRUE(waitUntil([&] {
        heardOn(test_support::PulseStack::kSpeakers, &suppressed);
        return suppressed < open / 31.6;
    })) << "level "
        << suppressed << " against " << open;
    noise->setValue(0);
    settleEvents(300);
    EXPECT_TRUE(waitUntil([&] { return heardOnSpeakers() > 0.0; }));

    // The playback volume at half takes what the user hears down by 6 dB.
    auto* const volume = popup->findChild<ui::controls::Slider*>(QStringLiteral("playbackVolume"));
    ASSERT_NE(volume, nullptr);
    volume->setValue(10000);
    settleEvents(300);
    double whole = 0.0;
    heardOn(test_support::PulseStack::kSpeakers, &whole);
    volume->setValue(5000);
    settleEvents(300);
    EXPECT_FLOAT_EQ(audio().playbackVolume(), 0.5f);
    double half = 0.0;
    EXPECT_TRUE(waitUntil([&] {
        heardOn(test_support::PulseStack::kSpeakers, &half);
        return whole > 0.0 && std::abs(20.0 * std::log10(half / whole) + 6.02) < 0.5;
    })) << half
        << " against " << whole;
    volume->setValue(10000);
    settleEvents(300);

    test_support::pointerClick(microphones);
    settleEvents(300);
    EXPECT_FALSE(audio().isMonitoringMicrophones());
    EXPECT_TRUE(waitUntil([&] { return !description->isVisible(); })) << "rolled in and hidden";
    EXPECT_TRUE(waitUntil([&] { return heardOnSpeakers() == 0.0; })) << "the switch off is silence again";

    // The other two switches, both ways, and a change made elsewhere shows at once.
    struct Case
    {
        ui::controls::CheckBox* box;
        std::function<bool()> stored;
        std::function<void(bool)> setElsewhere;
    };
    Case const cases[] = {
        {playlist, [&] { return audio().isMonitoringAudioPlaylist(); },
         [&](bool on) { audio().setMonitoringAudioPlaylist(on); }},
        {video, [&] { return audio().isMonitoringVideoSources(); },
         [&](bool on) { audio().setMonitoringVideoSources(on); }},
    };
    for (Case const& c : cases) {
        bool const before = c.stored();
        EXPECT_EQ(c.box->isChecked(), before);
        test_support::pointerClick(c.box);
        settleEvents();
        EXPECT_EQ(c.stored(), !before);
        c.setElsewhere(before);
        settleEvents();
        EXPECT_EQ(c.box->isChecked(), before);
    }

    // Folding rolls the section in and hides it; the close button hides the popup.
    header->setExpanded(false);
    ASSERT_TRUE(waitUntil([&] { return !frame->isVisible(); }));
    QSignalSpy hidden(popup.get(), &AudioSettingsPopup::hidden);
    test_support::pointerClick(popup->findChild<QWidget*>(QStringLiteral("audioSettingsClose")));
    settleEvents();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(hidden.count(), 1);
}

// Devices come and go while the list is open, and the sound server stops and starts under it: the list follows,
// keeps the stored choice, and hangs nothing.
TEST_F(PlaybackControlsTest, TheListFollowsDevicesAndTheServerComingAndGoing)
{
    QString const secondName = QString::fromLatin1(kSecondDescription);
    int const second = stack->addSink(kSecondSink, kSecondDescription);
    showHost();
    auto* const list = new PlaybackDeviceCombobox(&audio(), host.get());
    list->setGeometry(10, 10, 300, 28);
    list->show();
    ASSERT_TRUE(waitUntil([&] { return indexOf(*list, secondName) > 0; }));
    audio().setPlaybackDevice(secondName);
    settleEvents();

    list->showPopup();
    settleEvents();
    ASSERT_TRUE(list->isPopupVisible());
    int const third = stack->addSink("vz-third-speakers", "Vezmora Third Speakers");
    ASSERT_TRUE(waitUntil([&] { return indexOf(*list, QStringLiteral("Vezmora Third Speakers")) > 0; }));
    stack->removeModule(third);
    ASSERT_TRUE(waitUntil([&] { return indexOf(*list, QStringLiteral("Vezmora Third Speakers")) < 0; }));
    EXPECT_EQ(list->currentText(), secondName);
    list->hidePopup();
    settleEvents();

    stack->removeModule(second);
    stack->stopServer();
    ASSERT_TRUE(waitUntil([&] { return list->count() == 2; })) << "the default entry and the stored device";
    EXPECT_EQ(list->itemText(1), secondName);
    EXPECT_TRUE(list->itemData(1).isNull());
    EXPECT_EQ(list->currentIndex(), 1);

    stack->startServer();
    stack->addSink(kSecondSink, kSecondDescription);
    ASSERT_TRUE(waitUntil(
        [&] {
            int const at = indexOf(*list, secondName);
            return at > 0 && !list->itemData(at).isNull() && list->currentIndex() == at;
        },
        20000));
    EXPECT_EQ(countOf(*list, secondName), 1);
}

} // namespace audio_devices
