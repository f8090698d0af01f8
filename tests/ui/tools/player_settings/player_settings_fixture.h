#pragma once

// The "Playlist" section of the layer tools on a real engine root, with the interface's application object and a
// main window that hosts its dialogs, on an X display of its own: the pointer clicks through the X server, menus are
// chosen with the keys and file dialogs filled by typing, as a person does.

#include "core/facade/layers.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/i_player.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/support/pointer.h"
#include "tests/ui/legibility.h"
#include "tests/ui/video/playlist_menu/playlist_menu_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/roll_frame/roll_frame.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/tooltip/tooltip.h"
#include "ui/tools/player_settings/control_panel.h"
#include "ui/tools/player_settings/player_settings.h"
#include "ui/tools/presets/video_playlist.h"
#include "ui/tools/tool_expander.h"

#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace player_settings_test {

using playlist_menu_test::LayerPtr;
using playlist_menu_test::PlaylistPtr;
using playlist_menu_test::WhenReady;
using ui::controls::FlatButton;
using ui::tools::player_settings::PlayerSettings;

class PlayerSettingsTest : public playlist_menu_test::PlaylistMenuTest
{
protected:
    void SetUp() override
    {
        PlaylistMenuTest::SetUp();
        scene = sceneAt(0);
        ASSERT_NE(scene, nullptr);
        scene->setPipMode(core::video::pip::FreePip);
        removeAllLayers();
    }

    void TearDown() override
    {
        test_support::moveCursorAway();
        panelHost.reset();
        settle();
        PlaylistMenuTest::TearDown();
    }

    // The scenes start with the one layer each keeps, none of them a playlist layer.
    void removeAllLayers()
    {
        for (int const id : collection()->allBoxIDs()) {
            core::video::box::IBox* const box = id >= 0 ? collection()->boxByID(id) : nullptr;
            if (!box)
                continue;
            box->setPipMode(core::video::pip::FreePip);
            for (int const layerId : core()->layers().order(id)) {
                if (!core()->layers().removeLayer(layerId))
                    core()->layers().setAsPlaylist(layerId, false);
            }
        }
        settle();
    }

    // The panel as the tools column shows it, 300 points wide, beside the dialogs' main window.
    void showPanel(core::facade::Facades* facades)
    {
        panelHost = std::make_unique<QWidget>();
        // At the right edge of the X server's 1280 pixels, clear of the main window where the panel fits.
        int const width = int(300_dpx);
        panelHost->setGeometry(std::min(960, 1270 - width), 60, width, int(420_dpy));
        auto* const column = new QVBoxLayout(panelHost.get());
        column->setContentsMargins(0, 0, 0, 0);
        panel = new PlayerSettings(facades, services(), panelHost.get());
        column->addWidget(panel);
        column->addStretch(1);
        panelHost->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panelHost.get()));
        settle(50);
    }
    void showPanel() { showPanel(core()); }

    // A layer of the scene, made the selection; a playlist layer with that many colour items when asked.
    int addLayer(bool playlist, int items = 0)
    {
        int const id = core()->layers().addLayer(scene->id());
        EXPECT_GT(id, 0);
        // A layer's player keeps its modes in the scenes' store, which lives on from one test of the program to the
        // next: each layer starts without repeat and shuffle.
        for (int step = 0; step < 3 && core()->layers().loopingMode(id).value_or(0) != 0; ++step)
            EXPECT_TRUE(core()->layers().stepLoopingMode(id));
        EXPECT_TRUE(core()->layers().setShuffled(id, false));
        if (playlist)
            EXPECT_TRUE(core()->layers().setAsPlaylist(id, true));
        if (items > 0) {
            std::vector<QSharedPointer<core::video::source::info::Info>> infos;
            for (int i = 0; i < items; ++i) {
                auto const item = QSharedPointer<core::video::source::info::BlankInfo>::create(colours().at(i));
                // Long enough that only the buttons move the playlist on.
                item->setDuration(std::chrono::seconds(600));
                infos.push_back(item);
            }
            layerOfId(id)->player()->playlist()->pushSources(infos);
            EXPECT_TRUE(
                core()->layers().activateItem(id, layerOfId(id)->player()->playlist()->orderedIdentifiers()[0]));
        }
        settle();
        return id;
    }

    void select(int layerId)
    {
        ASSERT_TRUE(core()->layers().selectLayer(layerId));
        settle(50);
    }

    static std::vector<QColor> const& colours()
    {
        static std::vector<QColor> const list{QColor(200, 40, 40), QColor(40, 60, 200), QColor(40, 170, 80),
                                              QColor(220, 200, 40)};
        return list;
    }

    LayerPtr layerOfId(int layerId) const
    {
        for (int const id : collection()->allBoxIDs())
            if (core::video::box::IBox* const box = id >= 0 ? collection()->boxByID(id) : nullptr)
                for (LayerPtr const& layer : box->layers())
                    if (layerIdOf(layer) == layerId)
                        return layer;
        return nullptr;
    }

    ui::tools::ToolExpander* section() const { return panel->findChild<ui::tools::ToolExpander*>(); }
    ui::controls::CheckBox* contentSwitch() const
    {
        return panel->findChild<ui::controls::CheckBox*>(QStringLiteral("toolExpanderSwitch"));
    }
    ui::containers::RollFrame* body() const
    {
        return panel->findChild<ui::containers::RollFrame*>(QStringLiteral("toolExpanderBody"));
    }
    ui::tools::player_settings::ControlPanel* controlPanel() const
    {
        return panel->findChild<ui::tools::player_settings::ControlPanel*>();
    }
    ui::tools::presets::VideoPlaylist* itemList() const
    {
        // A list replaced is hidden and deleted later.
        for (auto* const list : panel->findChildren<ui::tools::presets::VideoPlaylist*>())
            if (!list->isHidden())
                return list;
        return nullptr;
    }
    FlatButton* button(char const* name) const { return panel->findChild<FlatButton*>(QLatin1String(name)); }
    static QString toolTipOf(FlatButton* button)
    {
        auto* const tip = button ? button->findChild<ui::controls::Tooltip*>() : nullptr;
        return tip ? tip->tooltip() : QString();
    }

    // A click through the X server at the widget's centre, then the queued answers.
    static void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QPoint const at = widget->mapToGlobal(widget->rect().center());
        ASSERT_TRUE(
            test_support::runXdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
        settle(300);
    }

    int activeItem(int layerId) const
    {
        std::optional<core::facade::LayerInfo> const info = core()->layers().layer(layerId);
        return info ? info->activeItem : -2;
    }
    std::vector<int> itemIds(int layerId) const
    {
        return layerOfId(layerId)->player()->playlist()->orderedIdentifiers();
    }

    core::video::box::IBox* scene = nullptr;
    std::unique_ptr<QWidget> panelHost;
    PlayerSettings* panel = nullptr;
};

} // namespace player_settings_test
