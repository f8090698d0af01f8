/*
 * Takes one panel through a fixed run of states in each standard theme and keeps a picture at each
 * stop. The microphone, its tone and the movie are made once, before the loop; each theme then
 * empties the mix, builds a new panel and adds its sources through the audio facade, so a stop
 * builds on the ones before it. Waits on the panel's own state come before the pictures that need
 * it, as rows, meters and hover buttons follow the engine and the pointer with a delay.
 */
#pragma once

// Pictures of the sound sources panel in both built-in themes, for a person to look at: empty with its hint, with
// microphone rows under a tone (plain, under the pointer, selected, muted), with a layer row and a global layer row,
// and the add and more menus open. The 100 % and 200 % sheets are two programs of the folder.

#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/player_source.h"
#include "tests/support/pointer.h"
#include "tests/support/test_files.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/audio/audio_sources_fixture.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/iconed_button.h"

#include <QDir>

namespace audio_sources_test {

// Holds no test itself: a program's fixture derives from it and calls keepAll with its scale.
class AudioSourcesPictures : public AudioSourcesTest
{
protected:
    // `scale` only ends the picture names, as "200" does in "audio_sources_empty_<theme>_200". A
    // failed ASSERT returns from here at once, so the later pictures and themes are left out.
    void keepAll(QString const& scale)
    {
        QString const name = plugMicrophone();
        playTone();
        QString const movie = QDir(QString::fromStdString(capture_test::scratchFolder())).filePath("Interview.mp4");
        // The sine track matters: a layer without sound would not count among the active rows
        // awaited below.
        test_support::runProgram(test_support::ffmpegProgram(),
                                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                  "testsrc=s=64x48:r=25:d=30", "-f", "lavfi", "-i", "sine=f=440:d=30", "-c:a", "aac",
                                  "-pix_fmt", "yuv420p", "-c:v", "libx264", movie});
        using ui::common::types::DPIX;
        using ui::common::types::DPIY;
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle(100);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), scale);
            // From the second theme on, the microphones of the pass before are still in the mix.
            mixer->removeAll();
            showPanel(QSize(int(DPIX(300)), int(DPIY(420))));
            test_support::moveCursorAway();
            settle(100);
            keep(QStringLiteral("audio_sources_empty") + suffix);

            ASSERT_TRUE(audio().addMicrophone(name));
            ASSERT_TRUE(audio().addMicrophone(kSystemSoundId()));
            // A meter above zero means the tone has reached the row; a picture taken earlier could
            // show it unlit.
            ASSERT_TRUE(waitUntil([&] { return rowOf(name) && rowOf(name)->energyBar()->value() > 0; }, 20000));
            settle(200);
            keep(QStringLiteral("audio_sources_microphones") + suffix);

            ui::tools::audio::DeviceSource* const row = rowOf(name);
            test_support::moveCursorTo(row);
            ASSERT_TRUE(waitUntil([&] { return row->moreButton()->isVisible(); }));
            settle(100);
            keep(QStringLiteral("audio_source_hover") + suffix);

            ASSERT_TRUE(audio().selectMicrophone(name, false));
            test_support::moveCursorAway();
            ASSERT_TRUE(waitUntil([&] { return row->isSelected(); }));
            settle(100);
            keep(QStringLiteral("audio_source_selected") + suffix);

            ASSERT_TRUE(audio().setMicrophoneMuted(name, true));
            ASSERT_TRUE(audio().setMicrophoneMuted(kSystemSoundId(), true));
            settle(200);
            keep(QStringLiteral("audio_source_muted") + suffix);
            // The microphone itself stays muted until both menus have been taken.
            ASSERT_TRUE(audio().setMicrophoneMuted(kSystemSoundId(), false));

            test_support::moveCursorTo(row);
            ASSERT_TRUE(waitUntil([&] { return row->moreButton()->isVisible(); }));
            // The picture is taken while the menu shows; dismiss then closes it with nothing
            // chosen.
            openMenu(row->moreButton(), dismiss, QStringLiteral("audio_source_more_menu") + suffix);
            test_support::moveCursorTo(panel->hint());
            ASSERT_TRUE(waitUntil([&] { return panel->settingsButton()->isVisible(); }));
            openMenu(panel->addButton(), dismiss, QStringLiteral("audio_sources_add_menu") + suffix);
            ASSERT_TRUE(audio().setMicrophoneMuted(name, false));

            // Layer rows: one of the scene, one of the global scene (marked with its dot).
            core::video::box::IBox* const scene = collection()->boxByID(core()->scenes().previewID());
            ASSERT_TRUE(scene);
            auto const layer = scene->createLayer();
            auto const global = collection()->globalBox()->createLayer();
            ASSERT_TRUE(play(*layer, movie));
            ASSERT_TRUE(play(*global, movie));
            // The panels work on the scene of the selection.
            ASSERT_TRUE(core()->layers().selectLayer(core()->layers().order(scene->id()).back()));
            // Four is the microphone, the system sound and the two layers.
            ASSERT_TRUE(waitUntil([&] { return activeRows() == 4; }, 20000));
            test_support::moveCursorAway();
            settle(300);
            keep(QStringLiteral("audio_sources_layers") + suffix);
            // The layers belong to the collection, not the panel: left there, they would give the
            // next theme's empty picture rows.
            scene->removeLayer(layer);
            collection()->globalBox()->removeLayer(global);
            // showPanel builds a new panel before letting go of the old one, so without this two
            // would exist together.
            panel.reset();
            settle();
        }
    }

    static QString kSystemSoundId() { return core::audio::microphone::IMicrophone::systemSoundName(); }

    static bool play(core::video::layer::ILayer& layer, QString const& path)
    {
        auto const info = QSharedPointer<core::video::source::info::MovieInfo>::create(path);
        core::video::player::Player& player = *layer.player();
        // Compares the info object, not the path, so only the source made by this call counts as
        // shown.
        return test_support::showSource(
            player, info, [&] { return player.currentSource() && player.currentSource()->info() == info; }, 40,
            std::chrono::milliseconds(20));
    }

    // Pictures the panel alone; open menus are kept by openMenu.
    void keep(QString const& name) { test_support::keepWidgetPicture(*panel, name); }
};

} // namespace audio_sources_test
