/*
 * Puts the audio widgets into chosen states through the engine's audio facade and saves a picture
 * of each. One microphone and a second output are set up once, then each built-in theme is loaded
 * and the same scenes are drawn under names ending in theme and scale. The scenes share the
 * engine's settings, so each sets what it shows and puts back what a later pass relies on.
 */
#pragma once

// Pictures of the microphone panel, the playback device list and volume slider and the audio settings popup in both
// built-in themes, for a person to look at. The 100 % and 200 % sheets are two entries of the folder's program.

#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/tools/audio/devices/devices_fixture.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/tools/audio/audio_settings_popup.h"
#include "ui/tools/audio/device_settings.h"
#include "ui/tools/audio/playback_controls.h"
#include "ui/tools/common/section_header.h"

namespace audio_devices {

// The hosts and the popup are locals of drawAll, gone before TearDown stops the engine, so
// closeWidgets needs no override.
class DevicesPictures : public AudioDevicesTest
{
protected:
    // `scale` goes only into the picture names; the sizes follow the interface's scaling through
    // the dpx and dpy literals.
    void drawAll(char const* scale)
    {
        QString const id = addRemappedMicrophone("vz-mic-a", "Vezmora Microphone A");
        ASSERT_TRUE(audio().setMicrophoneEffectRows(id, {"Helium Soft", "Metallic", "Bird"}));
        ASSERT_TRUE(audio().setMicrophoneEffect(id, QStringLiteral("Metallic")));
        // 15 ms lies between two of the slider's 10 ms steps: the value reads 15 ms while the
        // slider stands at step 1.
        ASSERT_TRUE(audio().setMicrophoneSyncOffset(id, 15));
        stack->addSink("vz-second-speakers", "Vezmora Second Speakers");
        for (auto const& theme : test_support::standardThemes()) {
            loadTheme(theme);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));
            {
                QWidget host;
                ground(host);
                host.resize(int(300_dpx), int(360_dpy));
                auto* const panel = new ui::tools::audio::DeviceSettings(core(), id, &host);
                panel->setGeometry(host.rect());
                show(host);
                keep(host, QStringLiteral("microphone_settings") + suffix);
                // Changed while the panel is showing, so the second picture also depends on the
                // panel following the engine.
                audio().setMicrophoneSyncOffset(id, 2500);
                audio().setMicrophoneEffect(id, QString());
                settleEvents();
                keep(host, QStringLiteral("microphone_settings_no_effect") + suffix);
                // Without these two lines the next theme's first picture would start from 2500 ms
                // and no checked effect.
                audio().setMicrophoneSyncOffset(id, 15);
                audio().setMicrophoneEffect(id, QStringLiteral("Metallic"));
            }
            {
                QWidget host;
                ground(host);
                host.resize(int(300_dpx), int(90_dpy));
                auto* const list = new ui::tools::audio::PlaybackDeviceCombobox(&audio(), &host);
                list->setGeometry(int(10_dpx), int(10_dpy), int(280_dpx), int(28_dpy));
                auto* const volume = new ui::tools::audio::PlaybackVolumeSlider(&audio(), &host);
                volume->setGeometry(int(10_dpx), int(50_dpy), int(280_dpx), int(30_dpy));
                audio().setPlaybackVolume(0.5f);
                show(host);
                keep(host, QStringLiteral("playback_controls") + suffix);
                audio().setPlaybackVolume(0.0f);
                // The stack makes no device of this name, so the list has to show a choice that is
                // not available.
                audio().setPlaybackDevice(QStringLiteral("Vezmora Unplugged Headset"));
                settleEvents(200);
                keep(host, QStringLiteral("playback_controls_missing_device_muted") + suffix);
                // The empty name drops the missing device, so the next theme's first playback
                // picture does not start with it.
                audio().setPlaybackDevice(QString());
                audio().setPlaybackVolume(1.0f);
            }
            {
                audio().setNoiseSuppression(-30);
                audio().setMonitoringMicrophones(false);
                ui::tools::audio::AudioSettingsPopup popup(&audio());
                popup.move(100, 50);
                popup.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
                settleEvents(300);
                keep(popup, QStringLiteral("audio_settings_popup") + suffix);
                popup.findChild<ui::tools::common::SectionHeader*>(QStringLiteral("monitoringHeader"))
                    ->setExpanded(true);
                audio().setMonitoringMicrophones(true);
                settleEvents(800);
                keep(popup, QStringLiteral("audio_settings_popup_monitoring") + suffix);
                audio().setMonitoringMicrophones(false);
                audio().setNoiseSuppression(0);
            }
        }
    }

    // Reads the theme's colour once, so it has to run after loadTheme; a host already painted does
    // not follow a later theme.
    void ground(QWidget& host) const
    {
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, application->themeManager()->currentTheme()->backgroundMiddle());
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        host.move(300, 40);
    }

    // A failed ASSERT_TRUE returns from this method only: the test is marked failed, but drawAll
    // goes on to take the picture.
    void show(QWidget& host)
    {
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        settleEvents(300);
    }

    static void keep(QWidget& widget, QString const& name)
    {
        test_support::keepPicture(test_support::widgetPicture(widget), name);
    }
};

} // namespace audio_devices
