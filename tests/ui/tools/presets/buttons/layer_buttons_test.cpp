#include "tests/support/test_main.h"

#include "core/core/core.h"
#include "libcore/metrics/action_storage.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_tool_selection.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/tools/presets/buttons/buttons_fixture.h"
#include "tests/ui/video/playlist_menu/playlist_menu_fixture.h"
#include "ui/dialogs/playlist_settings_dialog.h"
#include "tests/support/ui_services.h"

#include <json/json.h>

VZ_USE_TEST_MAIN(interface_application);

namespace buttons_test {

namespace {

using core::video::pip::Type;
using ui::tools::presets::LayerMenuButton;
using ui::tools::presets::LayerVisibilityButton;
using ui::tools::presets::LockButton;
using ui::tools::presets::PlaylistMenuButton;
using ui::tools::presets::PropertiesButton;
using ui::tools::presets::RemoveButton;
using ui::tools::presets::VirtualBackgroundButton;

int menuOpeningsRecorded()
{
    Json::Value const all = core::metrics::ActionStorage::generateJson();
    return static_cast<int>(all["invokes"]["common"]["CreateSourceMenuInVideoBox"].size());
}

class LayerButtons : public ButtonsTest
{
protected:
    // Each menu button is grey, a click on it opens no menu, and no opening is recorded.
    void expectGreyMenusOpenNothing(std::initializer_list<ui::tools::presets::LayerMenuButtonBase*> buttons)
    {
        int const recorded = menuOpeningsRecorded();
        for (ui::tools::presets::LayerMenuButtonBase* const button : buttons) {
            EXPECT_EQ(button->iconName(), "tools/presets/more_disable");
            EXPECT_FALSE(whileMenuOpen([](QMenu*) {}, [&] { click(button->iconButton()); }, 1500)) << "a menu opened";
        }
        EXPECT_EQ(menuOpeningsRecorded(), recorded);
    }
};

struct LockCase
{
    char const* name;
    Type layout;
    bool locked;
    bool hovered;
    bool visible;
};

class LockVisibility : public ButtonsTest, public ::testing::WithParamInterface<LockCase>
{
};

// The lock shows where layers are placed freely, while the layer is locked or the row hovered; in the split
// layouts never, not even for a locked layer under the pointer.
TEST_P(LockVisibility, FollowsLayoutLockAndHover)
{
    LockCase const& c = GetParam();
    core::video::box::IBox* const scene = c.layout == Type::Global ? collection()->globalBox() : freshScene();
    ASSERT_NE(scene, nullptr);
    if (c.layout != Type::Global) {
        ASSERT_TRUE(scene->setPipMode(c.layout));
    }
    if (scene->layers().empty())
        scene->createLayer();
    LayerPtr const layer = scene->layers().front();
    ASSERT_TRUE(layer);
    layer->setLock(c.locked);
    settle();

    auto* const lock = shown(new LockButton(core()), QSize(40, 40));
    lock->setScene(scene->id());
    lock->setLayer(layerIdOf(scene, layer));
    lock->setLayerHovered(c.hovered);
    settle();
    EXPECT_EQ(lock->isVisibleTo(lock->parentWidget()), c.visible);
    EXPECT_EQ(lock->iconButton()->activatedStateId(), c.locked ? 1 : 0);
    EXPECT_EQ(lock->iconName(), "tools/presets/lock_unlock");
    EXPECT_EQ(tooltipOf(lock->iconButton()), c.locked ? "Unlock layer" : "Lock layer position and size");
    layer->setLock(false);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LockVisibility,
    ::testing::Values(LockCase{"FreeLocked", Type::FreePip, true, false, true},
                      LockCase{"FreeHovered", Type::FreePip, false, true, true},
                      LockCase{"FreeNeither", Type::FreePip, false, false, false},
                      LockCase{"GlobalLocked", Type::Global, true, false, true},
                      LockCase{"VerticalLockedHovered", Type::VerticallySplitted, true, true, false},
                      LockCase{"HorizontalLockedHovered", Type::HorizontallySplitted, true, true, false},
                      LockCase{"CrossLockedHovered", Type::CrossSplitted, true, true, false}),
    [](::testing::TestParamInfo<LockCase> const& info) { return std::string(info.param.name); });

// The lock follows the scene's layout as the scene reports it, one turn of the event loop later: a hovered row of
// a split scene shows none, the same row shows it once the scene is free. (A layout change unlocks every layer of
// the scene, so the row is hovered here rather than its layer locked.)
TEST_F(LayerButtons, TheLockAppearsWhenTheSceneTurnsFree)
{
    core::video::box::IBox* const scene = freshScene();
    ASSERT_TRUE(scene->setPipMode(Type::VerticallySplitted));
    LayerPtr const layer = scene->layers().front();
    auto* const lock = shown(new LockButton(core()), QSize(40, 40));
    lock->setScene(scene->id());
    lock->setLayer(layerIdOf(scene, layer));
    lock->setLayerHovered(true);
    settle();
    EXPECT_FALSE(lock->isVisibleTo(lock->parentWidget()));
    ASSERT_TRUE(scene->setPipMode(Type::FreePip));
    EXPECT_FALSE(lock->isVisibleTo(lock->parentWidget())) << "the change arrives queued";
    settle();
    EXPECT_TRUE(lock->isVisibleTo(lock->parentWidget()));
    lock->setLayerHovered(false);
    EXPECT_FALSE(lock->isVisibleTo(lock->parentWidget()));
    layer->setLock(true);
    settle();
    EXPECT_TRUE(lock->isVisibleTo(lock->parentWidget())) << "a locked layer shows its lock without the pointer";
    layer->setLock(false);
}

// Lock and eye clicks toggle the layer, and the buttons show what the layer answers: the locked lock, the closed
// eye of a hidden layer without hovering, and the greyed lock and menu of a hidden layer.
TEST_F(LayerButtons, LockAndEyeClicksToggleTheLayer)
{
    core::video::box::IBox* const scene = freshScene();
    LayerPtr const layer = scene->layers().front();
    auto* const lock = shown(new LockButton(core()), QSize(40, 40));
    auto* const eye = shown(new LayerVisibilityButton(core()), QSize(40, 40));
    auto* const menu = shown(new LayerMenuButton(core(), test_support::uiServices()), QSize(40, 40));
    for (ui::tools::presets::LayerBoundButton* const button :
         std::initializer_list<ui::tools::presets::LayerBoundButton*>{lock, eye, menu}) {
        button->setScene(scene->id());
        button->setLayer(layerIdOf(scene, layer));
        button->setLayerHovered(true);
    }
    settle();
    EXPECT_EQ(tooltipOf(eye->iconButton()), "Hide layer");
    EXPECT_EQ(menu->iconName(), "tools/presets/more");

    click(lock->iconButton());
    EXPECT_TRUE(layer->isLocked());
    EXPECT_EQ(lock->iconButton()->activatedStateId(), 1);
    EXPECT_EQ(tooltipOf(lock->iconButton()), "Unlock layer");

    click(eye->iconButton());
    EXPECT_TRUE(layer->isHidden());
    for (ui::tools::presets::LayerBoundButton* const button :
         std::initializer_list<ui::tools::presets::LayerBoundButton*>{lock, eye, menu})
        button->setLayerHovered(false);
    settle();
    EXPECT_TRUE(eye->isVisibleTo(eye->parentWidget())) << "a hidden layer keeps its eye";
    EXPECT_EQ(eye->iconButton()->activatedStateId(), 1);
    EXPECT_EQ(tooltipOf(eye->iconButton()), "Show layer");
    EXPECT_EQ(lock->iconName(), "tools/presets/lock_unlock_disable");
    EXPECT_TRUE(lock->isVisibleTo(lock->parentWidget())) << "a locked layer keeps its lock";
    EXPECT_FALSE(menu->isVisibleTo(menu->parentWidget())) << "the menu shows only under the pointer";
    menu->setLayerHovered(true);
    EXPECT_EQ(menu->iconName(), "tools/presets/more_disable");

    click(eye->iconButton());
    click(lock->iconButton());
    EXPECT_FALSE(layer->isHidden());
    EXPECT_FALSE(layer->isLocked());
    EXPECT_FALSE(eye->isVisibleTo(eye->parentWidget()));
    EXPECT_FALSE(lock->isVisibleTo(lock->parentWidget()));
    EXPECT_EQ(eye->iconButton()->activatedStateId(), 0);
    EXPECT_EQ(lock->iconName(), "tools/presets/lock_unlock");
}

// Without a layer the lock is greyed in state 0 and does nothing, and neither menu opens.
TEST_F(LayerButtons, WithoutALayerNothingActs)
{
    core::video::box::IBox* const scene = freshScene();
    auto* const lock = shown(new LockButton(core()), QSize(40, 40));
    auto* const layerMenu = shown(new LayerMenuButton(core(), test_support::uiServices()), QSize(40, 40));
    auto* const playlistMenu = shown(new PlaylistMenuButton(core(), test_support::uiServices()), QSize(40, 40));
    for (ui::tools::presets::LayerBoundButton* const button :
         std::initializer_list<ui::tools::presets::LayerBoundButton*>{lock, layerMenu, playlistMenu}) {
        button->setScene(scene->id());
        button->setLayerHovered(true);
    }
    settle();
    EXPECT_EQ(lock->iconName(), "tools/presets/lock_unlock_disable");
    EXPECT_EQ(lock->iconButton()->activatedStateId(), 0);
    EXPECT_TRUE(tooltipOf(lock->iconButton()).isEmpty());
    click(lock->iconButton());
    EXPECT_FALSE(scene->layers().front()->isLocked());

    expectGreyMenusOpenNothing({layerMenu, playlistMenu});
}

// Buttons made without facades read nothing of the engine, though the application holds one: for a locked, hidden
// layer under the pointer the lock stays away and the eye stays open, both menus grey and open nothing, the
// virtual-background button asks for no tool, and no click changes the layer.
TEST_F(LayerButtons, WithoutFacadesTheButtonsShowNoLayerAndActOnNothing)
{
    core::video::box::IBox* const scene = freshScene();
    LayerPtr const layer = scene->layers().front();
    layer->setLock(true);
    layer->setHidden(true);
    settle();
    int const id = layerIdOf(scene, layer);
    ASSERT_GT(id, 0);

    auto* const lock = shown(new LockButton(nullptr), QSize(40, 40));
    auto* const eye = shown(new LayerVisibilityButton(nullptr), QSize(40, 40));
    auto* const layerMenu = shown(new LayerMenuButton(nullptr, test_support::uiServices()), QSize(40, 40));
    auto* const playlistMenu = shown(new PlaylistMenuButton(nullptr, test_support::uiServices()), QSize(40, 40));
    for (ui::tools::presets::LayerBoundButton* const button :
         std::initializer_list<ui::tools::presets::LayerBoundButton*>{lock, eye, layerMenu, playlistMenu}) {
        button->setScene(scene->id());
        button->setLayer(id);
        button->setLayerHovered(true);
    }
    auto* const background = shown(new VirtualBackgroundButton(nullptr), QSize(40, 40));
    background->setLayer(id);
    background->setLayerHovered(true);
    settle();

    EXPECT_FALSE(lock->isVisibleTo(lock->parentWidget()));
    EXPECT_EQ(lock->iconButton()->activatedStateId(), 0);
    EXPECT_TRUE(eye->isVisibleTo(eye->parentWidget()));
    EXPECT_EQ(eye->iconButton()->activatedStateId(), 0);
    EXPECT_TRUE(background->isVisibleTo(background->parentWidget()));
    EXPECT_EQ(background->iconButton()->activatedStateId(), 0);

    click(lock->iconButton());
    click(eye->iconButton());
    EXPECT_TRUE(layer->isLocked());
    EXPECT_TRUE(layer->isHidden());

    expectGreyMenusOpenNothing({layerMenu, playlistMenu});

    auto* const selection = video()->layerToolSelection();
    selection->selectTool(core::video::layer::IToolSelection::LayerSettings);
    collection()->objectController()->selectLayer(layer);
    click(background->iconButton());
    EXPECT_EQ(selection->selectedTool(), core::video::layer::IToolSelection::LayerSettings);

    layer->setLock(false);
    layer->setHidden(false);
}

// A colour chosen in a layer's menu replaces the whole playlist and starts playing it; every opening of the
// playlist menu is counted, the layer menu's none.
TEST_F(LayerButtons, ChoosingASourceReplacesThePlaylistAndPlays)
{
    core::video::box::IBox* const scene = freshScene();
    LayerPtr const layer = scene->layers().front();
    auto const playlist = layer->player()->playlist();
    playlist->pushSources({QSharedPointer<core::video::source::info::BlankInfo>::create(Qt::white),
                           QSharedPointer<core::video::source::info::BlankInfo>::create(Qt::black)});
    auto* const menuButton = shown(new LayerMenuButton(core(), test_support::uiServices()), QSize(40, 40));
    menuButton->setScene(scene->id());
    menuButton->setLayer(layerIdOf(scene, layer));
    menuButton->setLayerHovered(true);
    settle();

    int const recorded = menuOpeningsRecorded();
    QStringList entries;
    ASSERT_TRUE(whileMenuOpen(
        [&](QMenu* menu) {
            entries = test_support::menuTexts(menu);
            ASSERT_TRUE(selectByKeys(menu, "Color Source"));
            QTest::keyClick(menu, Qt::Key_Right);
            QTest::qWait(60);
            QMenu* const colours = openMenu();
            ASSERT_NE(colours, menu);
            ASSERT_TRUE(selectByKeys(colours, "Red"));
            QTest::keyClick(colours, Qt::Key_Return);
        },
        [&] { click(menuButton->iconButton()); }));
    settle(200);
    EXPECT_EQ(menuOpeningsRecorded(), recorded) << "the layer menu records nothing";
    ASSERT_EQ(playlist->count(), 1);
    auto const colour =
        playlist->item(playlist->orderedIdentifiers().front()).objectCast<core::video::source::info::BlankInfo>();
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->name(), "Red");
    EXPECT_FALSE(layer->player()->isPaused());
    EXPECT_EQ(layer->player()->activatedItem(), playlist->orderedIdentifiers().front());

    auto* const playlistButton = shown(new PlaylistMenuButton(core(), test_support::uiServices()), QSize(40, 40));
    playlistButton->setScene(scene->id());
    playlistButton->setLayer(layerIdOf(scene, layer));
    playlistButton->setLayerHovered(true);
    settle();
    for (int opening = 1; opening <= 2; ++opening) {
        EXPECT_TRUE(whileMenuOpen([](QMenu*) {}, [&] { click(playlistButton->iconButton()); }));
        EXPECT_EQ(menuOpeningsRecorded(), recorded + opening);
    }
}

// The playlist entries of the menus: "Add new" makes the layer a playlist; its playlist menu then saves the
// playlist to a file and opens it again, both through the file dialog, and opens the playlist's settings.
TEST_F(LayerButtons, PlaylistEntriesOfTheMenus)
{
    using playlist_menu_test::answerFileDialog;
    using playlist_menu_test::FileDialogAnswer;
    using playlist_menu_test::WhenReady;
    core::video::box::IBox* const scene = freshScene();
    LayerPtr const layer = scene->layers().front();
    layer->setAsPlaylist(false);
    auto const playlist = layer->player()->playlist();
    auto* const layerMenu = shown(new LayerMenuButton(core(), test_support::uiServices()), QSize(40, 40));
    auto* const playlistMenu = shown(new PlaylistMenuButton(core(), test_support::uiServices()), QSize(40, 40));
    for (ui::tools::presets::LayerBoundButton* const button :
         std::initializer_list<ui::tools::presets::LayerBoundButton*>{layerMenu, playlistMenu}) {
        button->setScene(scene->id());
        button->setLayer(layerIdOf(scene, layer));
        button->setLayerHovered(true);
    }
    settle();
    auto choose = [&](ui::tools::presets::LayerMenuButtonBase* button, QString const& entry) {
        return whileMenuOpen(
            [&](QMenu* menu) {
                ASSERT_TRUE(selectByKeys(menu, "Playlist"));
                QTest::keyClick(menu, Qt::Key_Right);
                QTest::qWait(60);
                QMenu* const submenu = openMenu();
                ASSERT_NE(submenu, menu);
                ASSERT_TRUE(selectByKeys(submenu, entry)) << entry.toStdString();
                QTest::keyClick(submenu, Qt::Key_Return);
            },
            [&] { click(button->iconButton()); });
    };

    ASSERT_TRUE(choose(layerMenu, "Add new"));
    settle();
    EXPECT_TRUE(layer->isPlaylist());

    playlist->clear();
    playlist->pushSources({QSharedPointer<core::video::source::info::BlankInfo>::create(Qt::red),
                           QSharedPointer<core::video::source::info::BlankInfo>::create(Qt::blue)});
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str()) + "/two.mpl4";
    FileDialogAnswer saved;
    {
        auto const answer = answerFileDialog(path, saved);
        ASSERT_TRUE(choose(playlistMenu, "Save Playlist"));
        settle();
    }
    EXPECT_TRUE(saved.answered);
    EXPECT_TRUE(QFileInfo(path).size() > 0);

    playlist->clear();
    FileDialogAnswer opened;
    {
        auto const answer = answerFileDialog(path, opened);
        ASSERT_TRUE(choose(playlistMenu, "Open Playlist"));
        settle();
    }
    EXPECT_TRUE(opened.answered);
    ASSERT_EQ(playlist->count(), 2);
    EXPECT_EQ(playlist->item(playlist->orderedIdentifiers().back())->name(), QColor(Qt::blue).name());

    bool settingsShown = false;
    WhenReady const settings(
        [] { return playlist_menu_test::shownDialog<ui::dialogs::PlaylistSettingsDialog>() != nullptr; },
        [&] {
            settingsShown = true;
            playlist_menu_test::shownDialog<ui::dialogs::PlaylistSettingsDialog>()->reject();
        });
    ASSERT_TRUE(choose(playlistMenu, "Playlist Settings"));
    settle();
    EXPECT_TRUE(settingsShown);
    layer->setAsPlaylist(false);
}

// On while the layer's virtual background is on, accented, without hovering; switched off it hides unless the
// row is hovered. A click asks for the background tool.
TEST_F(LayerButtons, VirtualBackgroundButtonFollowsTheBackground)
{
    core::video::box::IBox* const scene = freshScene();
    LayerPtr const layer = scene->layers().front();
    auto* const background = layer->virtualBackground();
    ASSERT_NE(background, nullptr);
    background->disable();
    auto* const button = shown(new VirtualBackgroundButton(core()), QSize(40, 40));
    button->setLayer(layerIdOf(scene, layer));
    settle();
    EXPECT_FALSE(button->isVisibleTo(button->parentWidget()));
    EXPECT_EQ(tooltipOf(button->iconButton()), "Virtual Background");

    // Replaced by colour keying: the matting effect has no model here and would switch the background off again.
    background->setMode(core::video::virtual_background::Replace);
    background->setUseChromakey(true);
    background->enable();
    settle(300);
    ASSERT_TRUE(background->isEnabled());
    EXPECT_TRUE(button->isVisibleTo(button->parentWidget()));
    EXPECT_EQ(button->iconButton()->activatedStateId(), 1);

    auto* const selection = video()->layerToolSelection();
    selection->selectTool(core::video::layer::IToolSelection::LayerSettings);
    collection()->objectController()->selectLayer(layer);
    click(button->iconButton());
    EXPECT_EQ(selection->selectedTool(), core::video::layer::IToolSelection::BackgroundTool);

    background->disable();
    settle();
    EXPECT_FALSE(button->isVisibleTo(button->parentWidget()));
    EXPECT_EQ(button->iconButton()->activatedStateId(), 0);
    button->setLayerHovered(true);
    EXPECT_TRUE(button->isVisibleTo(button->parentWidget()));
    EXPECT_EQ(button->iconButton()->activatedStateId(), 0);
}

// The properties and remove buttons start hidden, show with the row's hover and carry their tool tips.
TEST_F(LayerButtons, PropertiesAndRemoveShowOnlyWithTheRow)
{
    auto* const properties = shown(new PropertiesButton(), QSize(40, 40));
    auto* const remove = shown(new RemoveButton(), QSize(40, 40));
    EXPECT_FALSE(properties->isVisibleTo(properties->parentWidget()));
    EXPECT_FALSE(remove->isVisibleTo(remove->parentWidget()));
    EXPECT_EQ(tooltipOf(properties), "Properties");
    EXPECT_EQ(tooltipOf(remove), "Remove layer");
    properties->setParentHovered(true);
    remove->setParentHovered(true);
    EXPECT_TRUE(properties->isVisibleTo(properties->parentWidget()));
    EXPECT_TRUE(remove->isVisibleTo(remove->parentWidget()));
    properties->setParentHovered(false);
    EXPECT_FALSE(properties->isVisibleTo(properties->parentWidget()));
}

// A row hands its hovered menu another layer when the rows above it go: the menu shows that layer's state at once,
// not the greyed icon of the layer gone.
TEST_F(LayerButtons, AHoveredMenuShowsTheLayerItIsHandedNext)
{
    core::video::box::IBox* const scene = freshScene();
    int const shownLayer = layerIdOf(scene, scene->layers().front());
    int const goneLayer = core()->layers().addLayer(scene->id());
    ASSERT_GT(goneLayer, 0);
    auto* const menu = shown(new LayerMenuButton(core(), test_support::uiServices()), QSize(40, 40));
    menu->setScene(scene->id());
    menu->setLayer(goneLayer);
    menu->setLayerHovered(true);
    settle();
    ASSERT_EQ(menu->iconName(), "tools/presets/more");
    ASSERT_TRUE(core()->layers().removeLayer(goneLayer));
    settle();
    EXPECT_EQ(menu->iconName(), "tools/presets/more_disable");
    menu->setLayer(shownLayer);
    EXPECT_EQ(menu->iconName(), "tools/presets/more");
    EXPECT_TRUE(menu->isVisibleTo(menu->parentWidget()));
}

struct GoneCase
{
    char const* name;
    // The whole scene goes, else only the buttons' layer.
    bool wholeScene;
};

class GoneUnderButtons : public ButtonsTest, public ::testing::WithParamInterface<GoneCase>
{
};

// Buttons whose layer the engine let go (alone or with its scene) show what buttons without a layer show and act on
// nothing: the lock greys and unlocks, hidden without the pointer and, with the scene gone, also under it; the eye
// opens; the menu greys and opens no menu; their clicks change no other layer.
TEST_P(GoneUnderButtons, ShowNoLayerAndActOnNothing)
{
    // The third scene, so that the first two stay for the other tests; the second comes first.
    ASSERT_NE(sceneAt(1), nullptr);
    core::video::box::IBox* const scene = freshScene(2);
    ASSERT_NE(scene, nullptr);
    int const sceneId = scene->id();
    int const id = core()->layers().addLayer(sceneId);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(core()->layers().setLocked(id, true));
    ASSERT_TRUE(core()->layers().setHidden(id, true));
    auto* const lock = shown(new LockButton(core()), QSize(40, 40));
    auto* const eye = shown(new LayerVisibilityButton(core()), QSize(40, 40));
    auto* const menu = shown(new LayerMenuButton(core(), test_support::uiServices()), QSize(40, 40));
    std::initializer_list<ui::tools::presets::LayerBoundButton*> const buttons{lock, eye, menu};
    for (ui::tools::presets::LayerBoundButton* const button : buttons) {
        button->setScene(sceneId);
        button->setLayer(id);
    }
    settle();
    ASSERT_TRUE(lock->isVisibleTo(lock->parentWidget()));
    ASSERT_EQ(lock->iconButton()->activatedStateId(), 1);
    ASSERT_EQ(eye->iconButton()->activatedStateId(), 1);

    if (GetParam().wholeScene)
        collection()->removeBoxByID(sceneId);
    else
        scene->removeLayer(scene->layers().back());
    settle();
    ASSERT_FALSE(core()->layers().layer(id).has_value());
    EXPECT_FALSE(lock->isVisibleTo(lock->parentWidget()));
    EXPECT_EQ(lock->iconName(), "tools/presets/lock_unlock_disable");
    EXPECT_EQ(lock->iconButton()->activatedStateId(), 0);
    EXPECT_EQ(eye->iconButton()->activatedStateId(), 0);
    EXPECT_FALSE(eye->isVisibleTo(eye->parentWidget()));
    for (ui::tools::presets::LayerBoundButton* const button : buttons)
        button->setLayerHovered(true);
    EXPECT_EQ(lock->isVisibleTo(lock->parentWidget()), !GetParam().wholeScene);
    EXPECT_EQ(menu->iconName(), "tools/presets/more_disable");

    core::video::box::IBox* const left = GetParam().wholeScene ? nullptr : collection()->boxByID(sceneId);
    click(lock->iconButton());
    click(eye->iconButton());
    EXPECT_FALSE(whileMenuOpen([](QMenu*) {}, [&] { click(menu->iconButton()); }, 1500)) << "a menu opened";
    if (left) {
        ASSERT_EQ(left->layers().size(), 1);
        EXPECT_FALSE(left->layers().front()->isLocked());
        EXPECT_FALSE(left->layers().front()->isHidden());
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, GoneUnderButtons,
                         ::testing::Values(GoneCase{"LayerRemoved", false}, GoneCase{"SceneRemoved", true}),
                         [](::testing::TestParamInfo<GoneCase> const& info) { return std::string(info.param.name); });

} // namespace

} // namespace buttons_test
