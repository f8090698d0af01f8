#include "libcore/audio/effects/catalogue.h"
#include "libcore/audio/effects/effect.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/object_controller.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/language_change.h"
#include "tests/ui/tools/audio/devices/devices_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/list.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"
#include "ui/tools/audio/device_settings.h"
#include "ui/tools/audio/effect_menu_popup.h"
#include "ui/tools/audio/sound_effect_selector.h"

#include <QSignalSpy>

#include <algorithm>

VZ_USE_TEST_MAIN(interface_application);

namespace audio_devices {

using ui::tools::audio::DeviceSettings;
using ui::tools::audio::EffectMenuItem;
using ui::tools::audio::SoundEffectItem;
using ui::tools::audio::SoundEffectSelector;

namespace {

// The frames (48 kHz) at which a recording's bursts of sound begin: where its level, in 5 ms steps, rises above a
// quarter of its loudest after at least 100 ms below it.
std::vector<long> burstOnsets(std::vector<float> const& samples)
{
    constexpr std::size_t step = kRate / 200;
    std::vector<double> levels;
    for (std::size_t frame = 0; (frame + step) * 2 <= samples.size(); frame += step) {
        double sum = 0.0;
        for (std::size_t i = frame; i < frame + step; ++i)
            sum += double(samples[i * 2]) * samples[i * 2];
        levels.push_back(std::sqrt(sum / step));
    }
    double const loudest = levels.empty() ? 0.0 : *std::max_element(levels.begin(), levels.end());
    std::vector<long> onsets;
    int quiet = 20;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] > loudest / 4) {
            if (quiet >= 20)
                onsets.push_back(long(i * step));
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

// The engine's own chain of the effect run over a 1 kHz tone at its rate (44.1 kHz), and the frequency it leaves.
double offlineFrequency(QString const& effect)
{
    constexpr unsigned int rate = 44100;
    constexpr unsigned int block = 882;
    QSharedPointer<core::audio::effects::Group> const chain = core::audio::effects::createEffect(effect);
    std::vector<float> tone(std::size_t(rate) * 2 * 2);
    for (std::size_t i = 0; i < tone.size() / 2; ++i)
        tone[2 * i] = tone[2 * i + 1] = float(0.5 * std::sin(2.0 * M_PI * 1000.0 * double(i) / rate));
    std::vector<float> out(tone.size());
    for (std::size_t frame = 0; frame + block <= tone.size() / 2; frame += block)
        chain->process(out.data() + frame * 2, tone.data() + frame * 2, block);
    // The second second, once the chain has settled.
    std::vector<float> const settled(out.begin() + std::ptrdiff_t(rate) * 2, out.end());
    return capture_test::dominantFrequency(settled, 2, 0, rate);
}

} // namespace

class DeviceSettingsTest : public AudioDevicesTest
{
protected:
    void closeWidgets() override { host.reset(); }

    DeviceSettings* showPanel(QString const& id)
    {
        host = std::make_unique<QWidget>();
        host->resize(300, 500);
        host->move(400, 50);
        panel = new DeviceSettings(core(), id, host.get());
        panel->setGeometry(host->rect());
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        settleEvents();
        return panel;
    }

    ui::controls::Slider* slider() const
    {
        return panel->findChild<ui::controls::Slider*>(QStringLiteral("microphoneSyncSlider"));
    }
    QString shownDelay() const
    {
        return panel->findChild<ui::controls::LineEdit*>(QStringLiteral("microphoneSyncValue"))->text();
    }
    QString title() const
    {
        return panel->findChild<ui::controls::PlainText*>(QStringLiteral("microphoneTitle"))->text();
    }
    SoundEffectSelector* effects() const { return panel->findChild<SoundEffectSelector*>(); }

    QStringList rowNames() const
    {
        std::list<QString> const names = effects()->effectList();
        return QStringList(names.begin(), names.end());
    }

    QList<bool> rowChecks() const
    {
        QList<bool> checks;
        for (SoundEffectItem* const row : effects()->rows())
            checks << row->isChecked();
        return checks;
    }

    void click(SoundEffectItem* row, char const* part)
    {
        test_support::pointerClick(row->findChild<QWidget*>(QLatin1String(part)));
        settleEvents();
    }

    std::unique_ptr<QWidget> host;
    DeviceSettings* panel = nullptr;
};

// Two capture devices hear the same burst from the speakers; the one whose slider the user moved to 500 ms is heard
// in the virtual microphone 500 ms after the other (whose slider went back to 0, so that both run a delay line).
TEST_F(DeviceSettingsTest, TheSyncOffsetDelaysTheMicrophonesSoundInTheVirtualMicrophone)
{
    QString const prompt = addRemappedMicrophone("vz-mic-prompt", "Vezmora Prompt Microphone");
    QString const late = addRemappedMicrophone("vz-mic-late", "Vezmora Late Microphone");
    ASSERT_TRUE(audio().setMicrophoneSyncOffset(prompt, 10));
    ASSERT_TRUE(audio().setMicrophoneSyncOffset(prompt, 0));

    showPanel(late);
    EXPECT_EQ(title(), QStringLiteral("Vezmora Late Microphone Settings"));
    EXPECT_EQ(slider()->minimum(), 0);
    EXPECT_EQ(slider()->maximum(), 1000) << "10,000 ms in steps of 10";
    slider()->setValue(50);
    settleEvents();
    EXPECT_EQ(audio().microphoneSyncOffset(late), 500);
    EXPECT_EQ(shownDelay(), QStringLiteral("500 ms"));
    EXPECT_EQ(storedWith(QStringLiteral("synthetic_audio_delay_in_ms"), QStringLiteral("000001F4")), 1);

    // A burst of 200 ms, a second and a half into the file: the recorder is running by then.
    std::string const burst = ffmpegWave("burst", "sine=f=1000:d=0.2", "volume=0.5,adelay=1500|1500,apad=pad_dur=2.5");
    playOnSpeakers(burst);
    std::vector<float> const heard = recordVirtualMicrophone(3500);
    std::vector<long> const onsets = burstOnsets(heard);
    ASSERT_EQ(onsets.size(), 2u) << "the burst, once from each microphone";
    double const lagMs = double(onsets[1] - onsets[0]) * 1000.0 / kRate;
    EXPECT_NEAR(lagMs, 500.0, 20.0);
}

// A stored delay between two steps shows as stored; the slider stands at the step below it and writes only when
// the user moves it.
TEST_F(DeviceSettingsTest, ADelayBetweenStepsShowsAsStored)
{
    QString const id = addRemappedMicrophone("vz-mic-a", "Vezmora Microphone A");
    ASSERT_TRUE(audio().setMicrophoneSyncOffset(id, 15));
    showPanel(id);
    EXPECT_EQ(shownDelay(), QStringLiteral("15 ms"));
    EXPECT_EQ(slider()->value(), 1);
    EXPECT_EQ(audio().microphoneSyncOffset(id), 15) << "showing it wrote nothing back";

    // Changed elsewhere while shown.
    ASSERT_TRUE(audio().setMicrophoneSyncOffset(id, 2345));
    settleEvents();
    EXPECT_EQ(shownDelay(), QStringLiteral("2345 ms"));
    EXPECT_EQ(slider()->value(), 234);
    EXPECT_EQ(audio().microphoneSyncOffset(id), 2345);

    // The user's move sets a multiple of 10; the end of the slider is the engine's limit.
    slider()->setValue(3);
    settleEvents();
    EXPECT_EQ(audio().microphoneSyncOffset(id), 30);
    slider()->setValue(slider()->maximum());
    settleEvents();
    EXPECT_EQ(audio().microphoneSyncOffset(id), 10000);
    EXPECT_EQ(shownDelay(), QStringLiteral("10000 ms"));
}

// The user adds a row (the engine's first effect), checks it and hears it; unchecking brings the tone back. The rows
// and the active effect are in the store.
TEST_F(DeviceSettingsTest, ACheckedEffectChangesTheToneAsTheEnginesEffectDoes)
{
    std::string const tone = ffmpegWave("tone", "sine=f=1000:d=60", "volume=0.5");
    QString const id = addFedMicrophone("Vezmora Fed Microphone", "vz-fed-mic", tone);
    showPanel(id);
    ASSERT_TRUE(waitUntil([&] { return heardFrequency(recordVirtualMicrophone(600)) > 0; }, 20000));

    test_support::pointerClick(effects()->findChild<QWidget*>(QStringLiteral("effectsAdd")));
    settleEvents();
    ASSERT_EQ(rowNames(), QStringList{"Helium Soft"}) << "the engine's first effect after \"None\"";
    EXPECT_EQ(audio().microphoneEffectRows(id), QStringList{"Helium Soft"});

    SoundEffectItem* const row = effects()->rows().front();
    click(row, "effectEnabled");
    ASSERT_TRUE(waitUntil([&] { return audio().microphoneEffect(id) == QStringLiteral("Helium Soft"); }));
    EXPECT_EQ(rowChecks(), QList<bool>{true});
    double const expected = offlineFrequency(QStringLiteral("Helium Soft"));
    ASSERT_GT(std::abs(expected - 1000.0), 50.0) << "the effect moves the tone";
    double const withEffect = heardFrequency(recordVirtualMicrophone(1000));
    EXPECT_NEAR(withEffect, expected, capture_test::toneTolerance(expected));
    EXPECT_EQ(storedWith(QStringLiteral("effect_name"), utf16Hex(QStringLiteral("Helium Soft"))), 1);
    EXPECT_EQ(storedWith(QStringLiteral("effect_list"), utf16Hex(QStringLiteral("Helium Soft"))), 1);

    click(row, "effectEnabled");
    ASSERT_TRUE(waitUntil([&] { return audio().microphoneEffect(id).isEmpty(); }));
    EXPECT_EQ(rowChecks(), QList<bool>{false});
    double const without = heardFrequency(recordVirtualMicrophone(1000));
    EXPECT_NEAR(without, 1000.0, capture_test::toneTolerance(1000.0));
    EXPECT_EQ(storedWith(QStringLiteral("effect_name"), utf16Hex(QStringLiteral("None"))), 1);
    EXPECT_EQ(rowNames(), QStringList{"Helium Soft"}) << "the row stays";
}

// The menu offers the engine's effects in its order without "None"; rows the engine no longer offers stay and open
// the menu with nothing selected; an active effect no row carries gets a row, which the microphone stores.
TEST_F(DeviceSettingsTest, TheEnginesEffectsAreOfferedWithoutNoneAndTheStoredRowsKept)
{
    QString const id = addRemappedMicrophone("vz-mic-a", "Vezmora Microphone A");
    ASSERT_TRUE(audio().setMicrophoneEffectRows(id, {"Bird", "Retired Effect"}));
    ASSERT_TRUE(audio().setMicrophoneEffect(id, QStringLiteral("Metallic")));
    showPanel(id);
    EXPECT_EQ(rowNames(), (QStringList{"Bird", "Retired Effect", "Metallic"}));
    EXPECT_EQ(rowChecks(), (QList<bool>{false, false, true}));
    EXPECT_EQ(audio().microphoneEffectRows(id), (QStringList{"Bird", "Retired Effect", "Metallic"}))
        << "the longer list written back";

    std::list<SoundEffectItem*> const rows = effects()->rows();
    click(*std::next(rows.begin()), "effectName");
    ui::tools::audio::EffectMenuPopup* const menu = effects()->openMenu();
    ASSERT_NE(menu, nullptr);
    QStringList offered;
    for (int i = 0; i < menu->list()->count(); ++i)
        offered << static_cast<EffectMenuItem*>(menu->list()->item(i))->text();
    QStringList expected = core::audio::effects::enumerateEffects();
    expected.removeAll(QStringLiteral("None"));
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(offered.size(), 35);
    EXPECT_TRUE(menu->list()->selectedItemIndeces().empty());
    EXPECT_EQ(menu->list()->height(), 17 * 32) << "35 entries scroll";
    menu->hide();
    settleEvents();

    // The engine's "no effect" checks no row.
    ASSERT_TRUE(audio().setMicrophoneEffect(id, QString()));
    settleEvents();
    EXPECT_EQ(rowChecks(), (QList<bool>{false, false, false}));
    EXPECT_EQ(rowNames().size(), 3);
}

// The system sound's panel is named for it; a panel without facades shows nothing and drives nothing.
TEST_F(DeviceSettingsTest, TitlesAndAPanelWithoutTheEngine)
{
    ASSERT_TRUE(audio().addMicrophone(core::facade::Audio::systemSoundId()));
    showPanel(core::facade::Audio::systemSoundId());
    EXPECT_EQ(title(), QStringLiteral("System sound Settings"));

    host = std::make_unique<QWidget>();
    panel = new DeviceSettings(nullptr, QStringLiteral("Anything"), host.get());
    host->show();
    settleEvents();
    EXPECT_TRUE(title().isEmpty());
    EXPECT_EQ(shownDelay(), QStringLiteral("0 ms"));
    EXPECT_TRUE(effects()->effectList().empty());
    slider()->setValue(20);
    test_support::pointerClick(effects()->findChild<QWidget*>(QStringLiteral("effectsAdd")));
    settleEvents();
}

// The back button ends the editing of the selection, which the main window's scenes area follows.
TEST_F(DeviceSettingsTest, TheBackButtonEndsTheEditing)
{
    QString const id = addRemappedMicrophone("vz-mic-a", "Vezmora Microphone A");
    core::video::ObjectController* const controller = collection()->objectController();
    controller->startEdit();
    ASSERT_EQ(controller->mode(), core::video::ObjectController::ObjectEditing);
    showPanel(id);
    QSignalSpy modes(controller, &core::video::ObjectController::modeChanged);
    test_support::pointerClick(panel->findChild<QWidget*>(QStringLiteral("microphoneBack")));
    settleEvents();
    EXPECT_EQ(controller->mode(), core::video::ObjectController::NoObjectEditing);
    EXPECT_EQ(modes.count(), 1);
}

// The microphone leaves the mix while its panel shows: the panel stays, and what the user does with it changes
// nothing and breaks nothing.
TEST_F(DeviceSettingsTest, AMicrophoneRemovedWhileItsPanelShowsIsLeftAlone)
{
    QString const id = addRemappedMicrophone("vz-mic-a", "Vezmora Microphone A");
    ASSERT_TRUE(audio().setMicrophoneEffectRows(id, {"Bird"}));
    showPanel(id);
    ASSERT_TRUE(audio().removeMicrophone(id));
    settleEvents();
    slider()->setValue(40);
    test_support::pointerClick(effects()->findChild<QWidget*>(QStringLiteral("effectsAdd")));
    settleEvents();
    click(effects()->rows().front(), "effectEnabled");
    click(effects()->rows().front(), "effectRemove");
    EXPECT_EQ(audio().microphoneSyncOffset(id), -1);
    EXPECT_FALSE(audio().isInMix(id));
    EXPECT_EQ(rowChecks(), QList<bool>{false}) << "an effect the engine refused is not shown as active";
}

// A change of language while the panel shows gives the title, the label and the value their new texts at once.
TEST_F(DeviceSettingsTest, ALanguageChangeRetranslatesThePanelAtOnce)
{
    QString const id = addRemappedMicrophone("vz-mic-a", "Vezmora Microphone A");
    ASSERT_TRUE(audio().setMicrophoneSyncOffset(id, 250));
    showPanel(id);
    test_support::TextsTranslator translator({{"AudioSources|%1 Settings", "Réglages de %1"},
                                              {"AudioDevices|Sync Offset", "Décalage"},
                                              {"AudioDevices|%1 ms", "%1 millisecondes"},
                                              {"AudioSources|Sound Effects", "Effets sonores"}});
    QCoreApplication::installTranslator(&translator);
    test_support::changeLanguage();
    EXPECT_EQ(title(), QStringLiteral("Réglages de Vezmora Microphone A"));
    EXPECT_EQ(panel->findChild<ui::controls::PlainText*>(QStringLiteral("microphoneSyncLabel"))->text(),
              QStringLiteral("Décalage"));
    EXPECT_EQ(shownDelay(), QStringLiteral("250 millisecondes"));
    EXPECT_EQ(audio().microphoneSyncOffset(id), 250) << "re-showing it wrote nothing back";
    QCoreApplication::removeTranslator(&translator);
    test_support::changeLanguage();
    EXPECT_EQ(shownDelay(), QStringLiteral("250 ms"));
}

} // namespace audio_devices
