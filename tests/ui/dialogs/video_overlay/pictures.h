/*
 * The fixture behind the picture entries: drawAll loads the standard themes in turn, and under
 * each one builds fresh buttons and lists from the same core and hands them to keep, directly or
 * through keepState. keep puts a widget on a ground, shows it, takes the picture and destroys it
 * again. The record button is pictured by driving a real recording through its states, so the
 * order of those steps matters. The theme and scale members only label the pictures, and have to
 * be set before keep runs.
 */
#pragma once

// Pictures of the strip's buttons in each of their states and of its three lists, in both built-in themes, each on
// the strip's light ground, for a person to look at. A program runs at one DPI: the 100 % and 200 % sheets are two
// entries.

#include "core/video/recorder/recorder.h"
#include "libcore/settings/recordings.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/dialogs/video_overlay/buttons_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/dialogs/video_overlay/buttons/audio_button.h"
#include "ui/dialogs/video_overlay/buttons/energy_bar.h"
#include "ui/dialogs/video_overlay/buttons/record_button.h"
#include "ui/dialogs/video_overlay/buttons/stream_button.h"
#include "ui/dialogs/video_overlay/buttons/tool_button.h"
#include "ui/dialogs/video_overlay/microphones_view.h"
#include "ui/dialogs/video_overlay/preset_list.h"
#include "ui/dialogs/video_overlay/rtmp_list.h"

#include <QDir>
#include <QVBoxLayout>

namespace overlay_buttons_test {

using namespace ui::dialogs::video_overlay;
using namespace ui::dialogs::video_overlay::buttons;

class OverlayPictures : public OverlayTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the settings written below are reached through the root it sets
        // up. A failed ASSERT here keeps the test body from running, but TearDown still runs.
        OverlayTest::SetUp();
        video()->setRenderWhileHidden(true);
        // Recordings started by drawAll land in this test's own folder. It is a member, so it
        // outlives TearDown, where a recording may still be closing.
        QString const folder = QString::fromStdString(temp.str()) + QStringLiteral("/Recordings");
        ASSERT_TRUE(QDir().mkpath(folder));
        root->root->settings()->recordings()->setFolder(folder);
        root->root->settings()->recordings()->setType(core::settings::RecordingType::Mp4);
    }

    // A failed ASSERT in drawAll returns at once and can leave a recording running or paused, so
    // it is stopped while the core still exists. The wait's result is ignored: after 15 seconds
    // the teardown goes on regardless.
    void TearDown() override
    {
        if (outputs().recordingState() != core::facade::RecordingState::Stopped) {
            outputs().stopRecording();
            until([&] { return outputs().recordingState() == core::facade::RecordingState::Stopped; }, 15000);
        }
        OverlayTest::TearDown();
    }

    // The widget on the strip's ground, 8 points around it, shown and kept as a picture.
    void keep(QWidget* content, QString const& name, std::function<void()> const& whenShown = {})
    {
        auto ground = std::make_unique<QWidget>();
        QPalette palette = ground->palette();
        // Read from the theme loaded at this moment, so a theme has to be loaded before keep is
        // called for it.
        palette.setColor(QPalette::Window, ui::common::currentTheme()->backgroundLight());
        ground->setPalette(palette);
        ground->setAutoFillBackground(true);
        auto* const layout = new QVBoxLayout(ground.get());
        layout->setContentsMargins(8_dpx, 8_dpy, 8_dpx, 8_dpy);
        // The layout makes the ground the content's parent, so callers pass a bare new and must
        // not use the pointer once keep has returned.
        layout->addWidget(content);
        // Before showing, so that a widget appearing under the pointer isn't pictured hovered by
        // accident; whenShown may move the pointer back.
        test_support::moveCursorAway();
        QWidget* const shownGround = shown(std::move(ground));
        if (whenShown)
            whenShown();
        settle(300);
        // With the name audio_2, theme T and scale S the picture is overlay_audio_2_T_S, so names
        // have to differ within one theme.
        test_support::keepWidgetPicture(*shownGround, QStringLiteral("overlay_%1_%2_%3").arg(name, theme, scale));
        widgets.clear();
    }

    // A button in the state id and visual state given.
    template <class Button> void keepState(Button* button, int id, ui::common::VisualState look, QString const& name)
    {
        // Only hover is acted on through the look; any other value gives the picture with the
        // pointer away. The holder has no margins, so the button keeps just the ground's 8 points.
        button->activateState(id);
        auto* const holder = new QWidget;
        auto* const layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(button);
        // Under the pointer once shown: a shown button takes its look from where the pointer is.
        keep(holder, name, [button, look] {
            if (look == ui::common::VisualState::hover)
                test_support::moveCursorTo(button);
        });
    }

    // Recording states change some time after the call that asks for them, so events run until the
    // state is there; false after 15 seconds.
    bool reaches(core::facade::RecordingState state)
    {
        return until([&] { return outputs().recordingState() == state; }, 15000);
    }

    // The scale is a label for the names and changes no DPI; the caller passes the one its program
    // runs at.
    void drawAll(char const* atScale)
    {
        scale = QString::fromLatin1(atScale);
        ASSERT_TRUE(servers().setServers({server(QStringLiteral("studio"), QStringLiteral("Studio")),
                                          server(QStringLiteral("backup"), QStringLiteral("Backup"))}));
        sceneAt(0);
        sceneAt(1);
        for (auto const& standard : test_support::standardThemes()) {
            // Loaded before any widget of this pass is built, and settled so that the change is
            // through before the first picture.
            application->themeManager()->load(ui::common::theme::standardThemePath(standard.theme));
            settle();
            theme = QString::fromLatin1(standard.name);
            using Look = ui::common::VisualState;

            keepState(new ToolButton(QStringLiteral("dialogs/video_overlay/presets")), 0, Look::normal, "tool_rest");
            keepState(new ToolButton(QStringLiteral("dialogs/video_overlay/presets")), 0, Look::hover, "tool_hover");
            keepState(new ToolButton(QStringLiteral("dialogs/video_overlay/presets")), 1, Look::normal, "tool_active");
            keepState(new ExpandButton, 0, Look::normal, "expand_rest");
            keepState(new ExpandButton, 0, Look::hover, "expand_hover");
            keepState(new StreamButton(core()), 0, Look::normal, "stream_rest");
            keepState(new StreamButton(core()), 1, Look::normal, "stream_highlighted");
            keepState(new StreamButton(core()), 2, Look::normal, "stream_live");

            for (int id = 0; id < 4; ++id) {
                // Without a microphone the button is crossed; the plain microphone's states are shown by hand, the
                // meter at 60 %, in the colour its animation gives.
                auto* const audio = new AudioButton(core());
                // Highlighting goes first because it sets the button's id from the real
                // microphones, of which there are none; the id forced afterwards stands. Id 1 is
                // the plain microphone highlighted with the meter at 0.6, id 3 the crossed one
                // highlighted with no level set.
                audio->setHighlighting(id % 2 == 1);
                audio->findChild<ui::controls::BaseButton*>(QStringLiteral("overlayAudioButton"))->activateState(id);
                if (id < 2)
                    audio->findChild<EnergyBar*>(QStringLiteral("overlayAudioLevel"))->setLevel(0.6);
                keep(audio, QStringLiteral("audio_%1").arg(id));
            }

            // Each picture takes a new button, which has to find its look from the recording's
            // current state.
            keep(new RecordButton(core()), "record_idle");
            ASSERT_TRUE(outputs().startRecording());
            ASSERT_TRUE(reaches(core::facade::RecordingState::Recording));
            keep(new RecordButton(core()), "record_recording");
            ASSERT_TRUE(outputs().pauseRecording(true));
            ASSERT_TRUE(reaches(core::facade::RecordingState::Paused));
            keep(new RecordButton(core()), "record_paused");
            ASSERT_TRUE(outputs().stopRecording());
            // The next theme's pass begins with the idle picture and a new start, so the recording
            // has to be fully stopped here.
            ASSERT_TRUE(reaches(core::facade::RecordingState::Stopped));

            auto* const presets = new PresetList(core(), services());
            // The preset list gets a fixed size; the other two lists are pictured at the size
            // their layout gives them.
            presets->setFixedSize(180_dpx, 400_dpy);
            keep(presets, "presets");
            keep(new RtmpList(core(), services()), "streaming");
            keep(new microphones::View(core(), services()), "microphones");
        }
    }

    test_support::TempFolder temp;
    QString theme;
    QString scale;
};

} // namespace overlay_buttons_test
