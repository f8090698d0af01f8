/*
 * For each theme, shows a fresh header per row of a shot table and keeps its picture, then opens
 * one more header's menu and keeps pictures of the menu and its layout strip. The shots share the
 * scene, the global box and the application theme, so each sets the hidden and muted state it
 * needs before its header is built. The menu pictures come from a step registered ahead of the
 * click that opens the menu.
 */
#pragma once

// Pictures of the preset header in its states and of its menu with the layout strip, in both themes at the entry's
// scale (QT_FONT_DPI): at rest, hovered, muted, a previewed scene with its badge, the hidden global scene.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/presets/header/header_fixture.h"
#include "ui/controls/iconed_button.h"
#include "ui/helpers/dpi.h"
#include "ui/tools/presets/types_layer_panel.h"
#include "ui/tools/presets/video_preset_header.h"
#include "tests/support/ui_services.h"

#include <memory>

namespace header_pictures {

using ui::tools::presets::VideoPresetHeader;
using ui::tools::presets::VideoPresetType;

class HeaderPictures : public header_fixture::HeaderTest
{
protected:
    // The scale goes into the picture names and nowhere else, so the caller must already run at
    // that scale. With "96", the hover picture is named header_hover_, then the theme, then _96.
    void keepAll(QString const& scale)
    {
        core::video::box::IBox* const scene = sceneAt(1);
        scene->setName(QStringLiteral("Interview"));
        setFreeLayers(scene, 2);
        core::video::box::IBox* const global = collection()->globalBox();
        ASSERT_NE(global, nullptr);
        global->setName(QStringLiteral("Overlay"));

        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            QString const tag = theme + QLatin1Char('_') + scale;
            struct Shot
            {
                char const* name;
                // Picks the global box instead of the scene and also hides it, so no row pictures
                // the global box unhidden.
                bool global;
                VideoPresetType type;
                // Handed to setHovered once the window is exposed, without moving the pointer. The
                // hover and muted rows both set it and differ only in muted.
                bool hovered;
                bool muted;
            } const shots[] = {
                {"rest", false, VideoPresetType::Live, false, false},
                {"hover", false, VideoPresetType::Live, true, false},
                {"muted", false, VideoPresetType::Live, true, true},
                {"preview", false, VideoPresetType::Preview, false, false},
                {"hidden_global", true, VideoPresetType::Live, true, false},
            };
            for (Shot const& shot : shots) {
                SCOPED_TRACE(shot.name);
                core::video::box::IBox* const box = shot.global ? global : scene;
                box->setHidden(shot.global);
                if (shot.muted)
                    box->mute();
                else
                    box->unmute();
                VideoPresetHeader header(core(), box->id(), VideoPresetHeader::Config{shot.type, true}, test_support::uiServices());
                // Only the width of the scaled size is used; the height stays the one the header
                // already has.
                header.setGeometry(200, 200, ui::helpers::considerDpi(QSize(320, 46)).width(), header.height());
                header.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
                header.setHovered(shot.hovered);
                settle(300);
                header.repaint();
                test_support::keepWidgetPicture(header,
                                                QStringLiteral("header_%1_%2").arg(QLatin1String(shot.name), tag));
                // Undoes the hiding of the last row, so the shared global box is not left hidden
                // for the next theme.
                box->setHidden(false);
            }

            // The menu with the layout strip, the two-layer free layout marked.
            scene->unmute();
            VideoPresetHeader header(core(), scene->id(), VideoPresetType::Live, test_support::uiServices());
            header.setGeometry(200, 120, ui::helpers::considerDpi(QSize(320, 46)).width(), header.height());
            header.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
            header.setHovered(true);
            auto* const menuButton = header.findChild<ui::controls::IconedButton*>(QStringLiteral("presetMenu"));
            ASSERT_NE(menuButton, nullptr);
            whenMenuOpens([&](QMenu* menu) {
                QTest::qWait(300);
                // Kept before the pointer moves onto the strip, so that this picture comes ahead
                // of the hover shown in the next one.
                test_support::keepWidgetPicture(*menu, QStringLiteral("header_menu_%1").arg(tag));
                // The strip with its second button under the pointer.
                auto* const panel = menu->findChild<ui::tools::presets::TypesLayerPanel*>();
                ASSERT_NE(panel, nullptr);
                auto* const two = panel->findChild<ui::controls::IconedButton*>(
                    QStringLiteral("tools/presets/layer_types/free_pip_three"));
                ASSERT_NE(two, nullptr);
                test_support::moveCursorTo(two);
                QTest::qWait(300);
                test_support::keepWidgetPicture(*panel, QStringLiteral("types_panel_%1").arg(tag));
                // Lets the modal menu call return. If an assertion above leaves the step early,
                // the fixture closes the menu after 8000 ms and adds a failure.
                menu->close();
            });
            test_support::pointerClick(menuButton);
            settle(100);
        }
    }
};

} // namespace header_pictures
