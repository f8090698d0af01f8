/*
 * Takes the widget pictures once per theme and the painted ones once per scale. In each theme pass
 * a fresh row of buttons goes through idle, open menu, recording and paused, with the engine's
 * recorder driven by clicks on the real buttons and stopped before the next pass. The posters and
 * the animation are then drawn by hand onto a generated picture, the animation at set moments on a
 * running clock. The scale text serves only to name the pictures.
 */
#pragma once

// Pictures of the picture's buttons and painters in both themes at the entry's scale (QT_FONT_DPI): the quality
// button and its menu, the full-screen button, the record button idle, recording and paused, the posters and the
// countdown and shutter over a live-looking picture.

#include "core/media/recorder/state.h"
#include "core/video/recorder/recorder.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/settings.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/legibility.h"
#include "tests/ui/video/extras/extras_fixture.h"
#include "tests/ui/video/paused_broadcast.h"
#include "ui/application.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/video/fullscreen_button.h"
#include "ui/video/quality_button.h"
#include "ui/video/record_button.h"
#include "ui/video/snapshot_animation.h"
#include "ui/video/stream_posters.h"

#include <QDir>
#include <QHBoxLayout>
#include <QMenu>

namespace extras_pictures {

using core::media::recorder::State;

class ExtrasPictures : public extras_fixture::ExtrasTest
{
protected:
    void keepAll(QString const& scale)
    {
        root->video()->setRenderWhileHidden(true);
        // The folder object is declared at method level so that it outlives both recordings, each
        // of which is stopped within its theme pass.
        test_support::TempFolder temp;
        QString const folder = QString::fromStdString(temp.str()) + QStringLiteral("/Recordings");
        // The Recordings subfolder is created before the settings point to it, and a failure ends
        // the run before anything is recorded.
        ASSERT_TRUE(QDir().mkpath(folder));
        core()->engine()->settings()->recordings()->setFolder(folder);
        core()->engine()->settings()->recordings()->setType(core::settings::RecordingType::Mp4);

        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            settle(50);
            QString const tag = theme + QLatin1Char('_') + scale;

            // The output buttons side by side on the window ground, as the video panel lays them.
            QWidget row;
            // The layout and the buttons are children of the row, which is local to the loop, so
            // they are destroyed with it and built anew under the next theme.
            auto* const layout = new QHBoxLayout(&row);
            layout->setContentsMargins(8, 8, 8, 8);
            auto* const record = new ui::video::RecordButton(core(), true, &row);
            auto* const quality = new ui::video::QualityButton(&core()->settings(), ui::app(), &row);
            auto* const fullscreen = new ui::video::FullscreenButton(ui::app(), &row);
            layout->addWidget(record);
            layout->addWidget(quality);
            layout->addWidget(fullscreen);
            QPalette palette = row.palette();
            palette.setColor(QPalette::Window, application->themeManager()->currentTheme()->backgroundMiddle());
            row.setPalette(palette);
            row.setAutoFillBackground(true);
            row.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
            // The cursor is moved off the buttons before each picture of the row, so that a hover
            // look does not get into it.
            test_support::moveCursorAway();
            settle(300);
            test_support::keepWidgetPicture(row, QStringLiteral("buttons_idle_") + tag);

            // The images are taken while the menu is open and saved afterwards, because whileOpen
            // returns only once the pop-ups have been closed.
            QImage menuPicture;
            QImage submenuPicture;
            bool const opened = whileOpen(
                [&](QWidget* window) {
                    menuPicture = test_support::widgetPicture(*window);
                    // Into the frame-rate submenu by the keyboard.
                    QTest::keyClick(window, Qt::Key_Down);
                    // Right opens the submenu of the entry that Down has just reached, so this
                    // relies on the frame-rate entry being that one.
                    QTest::keyClick(window, Qt::Key_Right);
                    QTest::qWait(300);
                    // If the submenu does not open, the active pop-up is still the menu itself.
                    // Comparing with window keeps the menu from being saved as the submenu.
                    if (QWidget* const submenu = QApplication::activePopupWidget(); submenu && submenu != window)
                        submenuPicture = test_support::widgetPicture(*submenu);
                },
                [&] { emit quality->showContextContent(); });
            EXPECT_TRUE(opened);
            if (!menuPicture.isNull())
                test_support::keepPicture(menuPicture, QStringLiteral("quality_menu_") + tag);
            EXPECT_FALSE(submenuPicture.isNull()) << "the frame-rate submenu did not open";
            if (!submenuPicture.isNull())
                test_support::keepPicture(submenuPicture, QStringLiteral("quality_menu_fps_") + tag);

            // Recording, then paused.
            auto* const start = record->findChild<ui::controls::FlatButton*>(QStringLiteral("recordStartButton"));
            auto* const pause = record->findChild<ui::controls::FlatButton*>(QStringLiteral("recordPauseButton"));
            ASSERT_TRUE(start && pause);
            test_support::pointerClick(start);
            // The click only asks for the recording; the state is polled for up to 10 seconds, so
            // the picture is not taken before the recorder reports it.
            ASSERT_TRUE(test_support::eventuallyRunningEvents(
                [&] { return core()->engine()->recorder()->state() == State::Recording; }, 10000));
            test_support::moveCursorAway();
            settle(1300);
            test_support::keepWidgetPicture(row, QStringLiteral("buttons_recording_") + tag);
            test_support::pointerClick(pause);
            ASSERT_TRUE(test_support::eventuallyRunningEvents(
                [&] { return core()->engine()->recorder()->state() == State::Paused; }, 10000));
            test_support::moveCursorAway();
            settle(300);
            test_support::keepWidgetPicture(row, QStringLiteral("buttons_paused_") + tag);
            core()->engine()->recorder()->stop();
            // The engine's recorder outlives this row, so it has to reach Stopped here: the next
            // pass begins with a picture of an idle button.
            ASSERT_TRUE(test_support::eventuallyRunningEvents(
                [&] { return core()->engine()->recorder()->state() == State::Stopped; }, 15000));
        }

        // The posters and the animation do not follow the theme: one set per scale.
        QSize const size(static_cast<int>(ui::common::types::DPIX(640)),
                         static_cast<int>(ui::common::types::DPIY(360)));
        {
            // Made first: it follows the pause by the manager's signal.
            ui::video::PauseStreamPoster pause(core());
            test_support::PausedBroadcast const held(*core()->engine()->broadcaster());
            // Without a paused broadcast the poster picture would not show what its name says, so
            // the run ends here instead.
            ASSERT_TRUE(held.paused());
            QImage picture = extras_fixture::scenePicture(size);
            QPainter painter(&picture);
            pause.draw(&painter, picture.rect());
            // The painter is ended before the image is handed on, so that all drawing is finished
            // and the image is no longer being painted on.
            painter.end();
            test_support::keepPicture(picture, QStringLiteral("poster_paused_") + scale);
        }

        // The animation gets no start call here, so the clock is started right after its
        // construction to keep both times close together.
        ui::video::SnapshotAnimation animation(3000, &core()->settings(), nullptr);
        int kept = 0;
        QElapsedTimer clock;
        clock.start();
        // Milliseconds on that clock. With a countdown of 3000, the first three fall into its
        // first, second and third second; the others come 100, 300 and 520 after its end, for the
        // shutter.
        qint64 const moments[] = {300, 1300, 2300, 3100, 3300, 3520};
        char const* const names[] = {"countdown_3",     "countdown_2",    "countdown_1",
                                     "shutter_closing", "shutter_closed", "shutter_opening"};
        // Each turn keeps at most one picture, and a moment that was missed is taken on the next
        // turn, showing the animation as it is by then. The limit of 4000 leaves 480 ms after the
        // last moment and keeps the loop from running on.
        while (kept < 6 && clock.elapsed() < 4000) {
            if (clock.elapsed() >= moments[kept]) {
                QImage picture = extras_fixture::scenePicture(size);
                QPainter painter(&picture);
                animation.draw(&painter, picture.rect());
                painter.end();
                test_support::keepPicture(picture, QString::fromLatin1(names[kept]) + QLatin1Char('_') + scale);
                ++kept;
            }
            QTest::qWait(5);
        }
        // Fewer than six means that time ran out before the last moments were drawn.
        EXPECT_EQ(kept, 6);
    }
};

} // namespace extras_pictures
