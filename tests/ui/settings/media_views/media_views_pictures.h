#pragma once

// Pictures of the Audio, Recordings and Snapshots tabs in both built-in themes, each in its page frame as the
// settings page shows it, for a person to look at: the Audio tab with a stored suppression and monitoring, the
// Recordings tab with copy folders and then with GIF chosen (its bitrates off), the Snapshots tab with copy folders
// at the limit (the add button off) and with copying off. The 100 % and 200 % sheets are two entries.

#include "core/facade/facades.h"
#include "core/facade/settings.h"
#include "tests/support/pictures.h"
#include "tests/ui/tools/audio/devices/devices_fixture.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/combo_box/combo_box_view.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/helpers/dpi.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/audio_view.h"
#include "ui/settings/view/recordings_view.h"
#include "ui/settings/view/snapshots_view.h"

#include <QDir>

#include <functional>

namespace audio_devices {

class MediaViewsPictures : public AudioDevicesTest
{
protected:
    using Files = core::facade::Settings::OutputFiles;
    using Header = ui::settings::tab_bar::Header;

    void drawAll(char const* scale)
    {
        core::facade::Settings& settings = core()->settings();
        QStringList copies;
        for (char const* name : {"Copies/One", "Copies/Two", "Copies/Three", "Copies/Four"}) {
            QString const path = QDir::home().filePath(QLatin1String(name));
            ASSERT_TRUE(QDir().mkpath(path));
            copies << path;
        }
        stack->addSink("vz-second-speakers", "Vezmora Second Speakers");
        auto const recordings = [&](Header* header) { return new ui::settings::view::Recordings(header, &settings); };
        auto const snapshots = [&](Header* header) { return new ui::settings::view::Snapshots(header, &settings); };
        for (auto const& theme : test_support::standardThemes()) {
            loadTheme(theme);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));

            audio().setNoiseSuppression(-30);
            audio().setMonitoringMicrophones(true);
            audio().setPlaybackVolume(0.6f);
            draw(QStringLiteral("audio_page") + suffix, 640,
                 [&](Header* header) { return new ui::settings::view::Audio(header, &audio()); });
            audio().setNoiseSuppression(0);
            audio().setMonitoringMicrophones(false);

            for (Files files : {Files::Recordings, Files::Snapshots}) {
                settings.setCopyEnabled(files, true);
                settings.setCopyFolders(files, copies.mid(0, 2));
                settings.setFileNamePattern(files, QString::fromUtf8("Запись 東京"));
            }
            settings.setRecordingFormat(core::facade::Settings::RecordingFormat::Mp4);
            draw(QStringLiteral("recordings_page") + suffix, 760, recordings, [&](ui::settings::ViewWidget* view) {
                auto* const page = static_cast<ui::settings::view::Recordings*>(view);
                keepOpenList(page->formatList(), QStringLiteral("recordings_format_list") + suffix);
                // A video bitrate below the encoder's least shows the field's error mark.
                auto* const field = page->encoderBlock()->findChild<ui::controls::LineEdit*>("videoBitrate");
                ASSERT_NE(field, nullptr);
                field->setFocus();
                field->selectAll();
                QTest::keyClicks(field, QStringLiteral("99"));
                settleEvents(200);
                test_support::keepPicture(test_support::widgetPicture(*page->window()),
                                          QStringLiteral("recordings_page_bitrate_marked") + suffix);
                field->selectAll();
                QTest::keyClicks(field, QStringLiteral("3000"));
                settleEvents();
            });
            settings.setRecordingFormat(core::facade::Settings::RecordingFormat::Gif);
            draw(QStringLiteral("recordings_page_gif") + suffix, 760, recordings);
            settings.setRecordingFormat(core::facade::Settings::RecordingFormat::Mp4);

            settings.setCopyFolders(Files::Snapshots, copies);
            ASSERT_TRUE(settings.setSnapshotDelay(3000));
            draw(QStringLiteral("snapshots_page_four_copies") + suffix, 560, snapshots,
                 [&](ui::settings::ViewWidget* view) {
                     keepOpenList(static_cast<ui::settings::view::Snapshots*>(view)->delayList(),
                                  QStringLiteral("snapshots_delay_list") + suffix);
                 });
            settings.setCopyEnabled(Files::Snapshots, false);
            ASSERT_TRUE(settings.setSnapshotDelay(0));
            draw(QStringLiteral("snapshots_page_no_copies") + suffix, 560, snapshots);
        }
    }

    // The view in a page frame of the settings page's width, the frame's header given to the view.
    void draw(QString const& name, int height, std::function<ui::settings::ViewWidget*(Header*)> const& make,
              std::function<void(ui::settings::ViewWidget*)> const& more = {})
    {
        ui::settings::tab_bar::View frame(false);
        ui::settings::ViewWidget* const view = make(frame.header());
        frame.setWidget(view);
        frame.resize(int(440_dpx), ui::helpers::considerDpiY(height));
        frame.move(100, 20);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        settleEvents(300);
        test_support::keepPicture(test_support::widgetPicture(frame), name);
        if (more)
            more(view);
    }

    // The drop-down list open, as its own window.
    void keepOpenList(ui::controls::ComboBox* box, QString const& name)
    {
        box->showPopup();
        ASSERT_TRUE(waitUntil([&] { return box->isPopupVisible(); }));
        settleEvents(200);
        auto* const list = box->findChild<ui::controls::ComboBoxView*>();
        ASSERT_NE(list, nullptr);
        test_support::keepPicture(test_support::widgetPicture(*list->window()), name);
        box->hidePopup();
        settleEvents();
    }
};

} // namespace audio_devices
