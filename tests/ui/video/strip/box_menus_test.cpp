#include "core/facade/sources.h"
#include "libcore/misc/colors.h"
#include "libcore/settings/types/source_type.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/transition/transition.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/menu_pointer.h"
#include "tests/ui/video/playlist_menu/playlist_menu_fixture.h"
#include "tests/ui/video/strip/strip_fixture.h"
#include "ui/application.h"
#include "ui/controls/iconed_button.h"
#include "ui/dialogs/playlist_settings_dialog.h"
#include "ui/dialogs/trans/dialog.h"
#include "ui/dialogs/video_overlay/overlay.h"
#include "ui/helpers/mime_types.h"
#include "ui/main/main_window.h"
#include "ui/tools/presets/types_layer_panel.h"

#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QWidgetAction>

#include <chrono>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using strip_fixture::LayerPtr;

class BoxMenus : public strip_fixture::StripTest
{
protected:
    // A scene in the slot with exactly `count` layers, the extra ones with sound.
    core::video::box::IBox* sceneWithLayers(int slot, int count)
    {
        core::video::box::IBox* const scene = sceneAt(slot);
        while (scene->layerCount() > count && scene->canRemoveLayers())
            scene->removeLayer(scene->layers().back());
        while (scene->layerCount() < count)
            addSoundLayer(scene);
        EXPECT_EQ(scene->layerCount(), count);
        return scene;
    }

    // The entries' texts as texts() gives them, with "|" for the layout picker.
    static QStringList shown(QWidget* window)
    {
        QStringList result = texts(window);
        QList<QAction*> const actions = window->actions();
        for (int i = 0; i < actions.size(); ++i) {
            if (picker(actions[i]))
                result[i] = QStringLiteral("|");
        }
        return result;
    }

    static ui::tools::presets::TypesLayerPanel* picker(QAction* action)
    {
        auto* const widget = qobject_cast<QWidgetAction*>(action);
        return widget ? qobject_cast<ui::tools::presets::TypesLayerPanel*>(widget->defaultWidget()) : nullptr;
    }

    static ui::tools::presets::TypesLayerPanel* picker(QMenu* window)
    {
        for (QAction* const action : window->actions()) {
            if (auto* const panel = picker(action))
                return panel;
        }
        return nullptr;
    }
};

// After the layout picker, one layer: its source entries come first with no "Layer 1" and no mute entry; several:
// a sub-menu per layer, each that layer's source menu with its mute entry last when the layer has sound. "Preview
// and edit" only for a scene that is neither live nor edited.
TEST_F(BoxMenus, ListsLayersAsSubMenusOnlyWhenThereAreSeveral)
{
    core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
    ASSERT_NE(live, nullptr);
    while (live->layerCount() > 1 && live->canRemoveLayers())
        live->removeLayer(live->layers().back());
    if (live->layerCount() == 0)
        addSilentLayer(live);
    std::unique_ptr<ui::controls::menu::Menu> single(
        menusFor(int(collection()->indexById(live->id()))).createBoxMenu());
    ASSERT_NE(single, nullptr);
    QStringList const direct = shown(single->qMenu());
    EXPECT_EQ(direct.front(), "|") << "the layout picker comes first";
    EXPECT_GT(direct.indexOf("Draw"), 0) << "then the layer's own source entries";
    EXPECT_LT(direct.indexOf("Draw"), direct.indexOf("Transition"));
    EXPECT_TRUE(direct.contains("Color Source") && direct.contains("Clear layer")) << direct.join(", ").toStdString();
    EXPECT_FALSE(direct.contains("Layer 1") || direct.contains("Mute layer"));
    EXPECT_EQ(direct.mid(direct.size() - 6),
              (QStringList{QString(), "Transition", "Clear", QString(), "Export Preset", "Import Preset"}));

    core::video::box::IBox* const other = sceneWithLayers(1, 3);
    other->layers().front()->player()->playlist()->clear();
    std::unique_ptr<ui::controls::menu::Menu> several(menusFor(1).createBoxMenu());
    ASSERT_NE(several, nullptr);
    EXPECT_EQ(shown(several->qMenu()),
              (QStringList{"|", "Layer 1", "Layer 2", "Layer 3", QString(), "Transition", "Preview and edit",
                           "Preset Audio Off", "Clear", QString(), "Export Preset", "Import Preset"}));
    QList<QAction*> const entries = several->qMenu()->actions();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QAction* const layerEntry = entries[i + 1];
        ASSERT_NE(layerEntry->menu(), nullptr);
        EXPECT_EQ(layerEntry->data().toInt(), idOfLayer(other->layers()[i])) << "the entry names its layer's ID";
        QStringList const sub = texts(layerEntry->menu());
        EXPECT_TRUE(sub.contains("Images & Videos") && sub.contains("Clear layer")) << "the layer's source menu";
        if (i == 0) {
            EXPECT_FALSE(sub.contains("Mute layer")) << "the first layer has no sound";
        } else {
            EXPECT_EQ(sub.back(), "Mute layer");
        }
        EXPECT_FALSE(sub.contains("Unmute layer"));
    }

    // Edited, the scene no longer offers to be edited.
    collection()->editBoxWithID(other->id());
    settle();
    std::unique_ptr<ui::controls::menu::Menu> edited(menusFor(1).createBoxMenu());
    EXPECT_FALSE(texts(edited.get()).contains("Preview and edit"));
}

// A muted scene offers its sound back, a muted layer "Unmute layer"; each entry does what it says.
TEST_F(BoxMenus, SoundEntriesFollowTheMuteStatesAndToggleThem)
{
    core::video::box::IBox* const scene = sceneWithLayers(1, 2);
    LayerPtr const second = scene->layers()[1];
    scene->mute();
    second->player()->mute();
    ui::video::BoxMenus& menus = menusFor(1);
    std::unique_ptr<ui::controls::menu::Menu> menu(menus.createBoxMenu());
    ASSERT_TRUE(texts(menu.get()).contains("Preset Audio On"));
    QAction* const layerEntry = entry(menu->qMenu(), "Layer 2");
    ASSERT_NE(layerEntry, nullptr);
    EXPECT_EQ(texts(layerEntry->menu()).back(), "Unmute layer");
    EXPECT_FALSE(texts(layerEntry->menu()).contains("Mute layer"));

    entry(menu->qMenu(), "Preset Audio On")->trigger();
    EXPECT_FALSE(scene->isMuted());
    entry(layerEntry->menu(), "Unmute layer")->trigger();
    EXPECT_FALSE(second->player()->isMuted());

    std::unique_ptr<ui::controls::menu::Menu> again(menus.createBoxMenu());
    entry(again->qMenu(), "Preset Audio Off")->trigger();
    EXPECT_TRUE(scene->isMuted());
    QAction* const layerAgain = entry(again->qMenu(), "Layer 2");
    entry(layerAgain->menu(), "Mute layer")->trigger();
    EXPECT_TRUE(second->player()->isMuted());
}

// A slot without a scene shows no menu at all.
TEST_F(BoxMenus, AnEmptySlotShowsNoMenu)
{
    ui::video::BoxMenus& menus = menusFor(5);
    under = LayerPtr();
    EXPECT_EQ(menus.createBoxMenu(), nullptr);
    EXPECT_EQ(menus.createContextMenu(QPoint(10, 10)), nullptr);
    EXPECT_EQ(menus.createEmptySpaceMenu(), nullptr);
    menus.onMenuButtonClicked();
    menus.showContextMenu(QPoint(10, 10));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(collection()->idAtIndex(5), -1) << "no scene made by looking";
}

// The right-button menu over a layer: its mute entry, "Preview and edit" also for the edited scene but not for the
// live one, no preset audio entry. Without a layer under the point the empty-space menu stands in, and a split
// layout has none.
TEST_F(BoxMenus, RightButtonMenuOverALayerAndOverEmptySpace)
{
    core::video::box::IBox* const scene = sceneWithLayers(1, 2);
    collection()->editBoxWithID(scene->id());
    settle();
    ASSERT_TRUE(scene->isPreviewBox());
    ui::video::BoxMenus& menus = menusFor(1);
    under = scene->layers()[1];
    int underId = -1;
    std::unique_ptr<ui::controls::menu::Menu> menu(menus.createContextMenu(QPoint(5, 5), &underId));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(underId, idOfLayer(under));
    QStringList const offered = shown(menu->qMenu());
    EXPECT_EQ(offered.front(), "|") << "the layout picker comes first";
    EXPECT_TRUE(offered.contains("Images & Videos") && offered.contains("Manage layers"))
        << "the layer's source menu with its layer section in a free layout";
    EXPECT_EQ(offered.mid(offered.size() - 8), (QStringList{"Mute layer", QString(), "Transition", "Preview and edit",
                                                            "Clear", QString(), "Export Preset", "Import Preset"}));

    core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
    ui::video::BoxMenus& liveMenus = menusFor(int(collection()->indexById(live->id())));
    under = addSilentLayer(live);
    std::unique_ptr<ui::controls::menu::Menu> liveMenu(liveMenus.createContextMenu(QPoint(5, 5)));
    ASSERT_NE(liveMenu, nullptr);
    EXPECT_FALSE(texts(liveMenu.get()).contains("Preview and edit"));
    EXPECT_FALSE(texts(liveMenu.get()).contains("Mute layer")) << "a silent layer";

    under = LayerPtr();
    int none = -1;
    EXPECT_EQ(menus.createContextMenu(QPoint(5, 5), &none), nullptr);
    EXPECT_EQ(none, 0);
    std::unique_ptr<ui::controls::menu::Menu> empty(menus.createEmptySpaceMenu());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(texts(empty.get()).front(), "Add new layer");

    ASSERT_TRUE(scene->setPipMode(core::video::pip::VerticallySplitted));
    EXPECT_EQ(menus.createEmptySpaceMenu(), nullptr);
    menus.showContextMenu(QPoint(5, 5));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "nothing shows over a split layout's empty space";
}

// "Add new layer" adds one; "Paste layer" is offered only while the X clipboard holds an exported layer, imports
// what another scene exported, and ignores foreign bytes put there by another program.
TEST_F(BoxMenus, EmptySpaceMenuAddsAndPastesLayersThroughTheClipboard)
{
    core::video::box::IBox* const scene = sceneWithLayers(1, 1);
    ui::video::BoxMenus& menus = menusFor(1);
    QApplication::clipboard()->clear();
    settle();
    std::unique_ptr<ui::controls::menu::Menu> plain(menus.createEmptySpaceMenu());
    EXPECT_EQ(texts(plain.get()), QStringList{"Add new layer"});
    entry(plain->qMenu(), "Add new layer")->trigger();
    EXPECT_EQ(scene->layerCount(), 2);

    core::video::box::IBox* const source = sceneWithLayers(2, 1);
    LayerPtr const exported = addSilentLayer(source);
    auto* const data = new QMimeData;
    data->setData(ui::mimetypes::exportedLayerData(), source->exportLayer(exported));
    QApplication::clipboard()->setMimeData(data);
    settle();
    std::unique_ptr<ui::controls::menu::Menu> withPaste(menus.createEmptySpaceMenu());
    EXPECT_EQ(texts(withPaste.get()), (QStringList{"Add new layer", "Paste layer"}));
    entry(withPaste->qMenu(), "Paste layer")->trigger();
    EXPECT_EQ(scene->layerCount(), 3);

    // Another X client owns the clipboard with garbage under the layer format.
    QTemporaryDir folder;
    QString const garbage = folder.filePath("garbage.bin");
    ASSERT_TRUE(test_support::writeFile(garbage, test_support::randomBytes(4096)));
    QProcess xclip;
    xclip.setStandardInputFile(garbage);
    xclip.start("xclip", {"-selection", "clipboard", "-t", ui::mimetypes::exportedLayerData(), "-i"});
    ASSERT_TRUE(xclip.waitForFinished(5000));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        QMimeData const* const now = QApplication::clipboard()->mimeData();
        return now && now->hasFormat(ui::mimetypes::exportedLayerData()) && !QApplication::clipboard()->ownsClipboard();
    }));
    std::unique_ptr<ui::controls::menu::Menu> foreign(menus.createEmptySpaceMenu());
    ASSERT_NE(entry(foreign->qMenu(), "Paste layer"), nullptr);
    entry(foreign->qMenu(), "Paste layer")->trigger();
    EXPECT_EQ(scene->layerCount(), 3) << "random bytes make no layer";
    QApplication::clipboard()->clear();
}

// Open for real and driven by the keyboard: the arrows move through the entries, a hovered layer is highlighted
// in the preview while the menu is open and the highlight is gone after it, and Return runs the entry.
TEST_F(BoxMenus, OpensAtThePreviewAndIsDrivenByArrowsAndReturn)
{
    core::video::box::IBox* const scene = sceneWithLayers(1, 2);
    ui::video::BoxMenus& menus = menusFor(1);
    owner->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner));

    EXPECT_TRUE(whileOpen(
        [&](QMenu* window) {
            QPoint const corner = owner->mapToGlobal(QPoint(owner->rect().right(), 0));
            EXPECT_LE((window->geometry().topLeft() - corner).manhattanLength(), 60)
                << "opens at the preview's top-right corner";
            // The layout picker is the first stop, then the layers.
            QTest::keyClick(window, Qt::Key_Down);
            EXPECT_TRUE(picker(window->activeAction()));
            QTest::keyClick(window, Qt::Key_Down);
            QTest::keyClick(window, Qt::Key_Down);
            ASSERT_NE(window->activeAction(), nullptr);
            EXPECT_EQ(window->activeAction()->text(), "Layer 2");
            ASSERT_FALSE(focusedLayers.empty());
            EXPECT_EQ(focusedLayers.back(), scene->layers()[1]);
            chooseByKeys(window, "Preset Audio Off");
        },
        [&] { menus.onMenuButtonClicked(); }));
    EXPECT_TRUE(scene->isMuted());
    ASSERT_FALSE(focusedLayers.empty());
    EXPECT_EQ(focusedLayers.back(), LayerPtr()) << "the highlight goes with the menu";

    int const id = scene->id();
    EXPECT_TRUE(whileOpen([&](QMenu* window) { chooseByKeys(window, "Clear"); }, [&] { menus.onMenuButtonClicked(); }));
    settle();
    EXPECT_EQ(collection()->boxByID(id), nullptr) << "a scene that is not live leaves its slot";

    // "Preview and edit" of the right-button menu opens the scene for editing.
    core::video::box::IBox* const next = sceneWithLayers(1, 2);
    under = next->layers()[0];
    EXPECT_TRUE(whileOpen([&](QMenu* window) { chooseByKeys(window, "Preview and edit"); },
                          [&] { menus.showContextMenu(QPoint(20, 20)); }));
    settle();
    EXPECT_EQ(collection()->previewBoxID(), next->id());
}

// The layer a source entry acts on: the given one, else the active layer of the slot's scene, which an empty slot
// gets first; the slot after the last the collection takes is never asked for one.
TEST_F(BoxMenus, SourceActionsMakeTheSceneTheyNeedExceptPastTheLastSlot)
{
    // The strip's last tile is the empty slot after the scenes.
    ui::video::BoxMenus& menus = menusFor(1);
    ASSERT_EQ(collection()->idAtIndex(1), -1);
    core::facade::SourceChoice red;
    red.kind = core::video::source::info::Type::Blank;
    red.color = Qt::red;
    core::facade::SourceChoice green = red;
    green.color = Qt::green;
    QList<core::facade::SourceChoice> const sources{red, green};
    menus.onCreateSourcesTriggered(QVariant(), sources);
    core::video::box::IBox* const made = collection()->boxAtIndex(1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(rebinds, 1);
    ASSERT_NE(made->activeLayer(), nullptr);
    EXPECT_EQ(made->activeLayer()->player()->playlist()->count(), 2);

    LayerPtr const layer = made->activeLayer();
    menus.onCreatePlaylistTriggered(idOfLayer(layer));
    EXPECT_TRUE(layer->isPlaylist());
    menus.onClearLayer(idOfLayer(layer));
    EXPECT_EQ(layer->player()->playlist()->count(), 0);
    menus.onClearLayer(QVariant());
    EXPECT_EQ(rebinds, 1) << "clearing has no fallback layer and makes no scene";

    rebinds = 0;
    ui::video::BoxMenus& past = menusFor(200);
    EXPECT_EQ(past.layerForAction(QVariant()), 0);
    EXPECT_EQ(rebinds, 0);
}

// A menu may outlive the layer it names: its entries then change nothing, neither on the scene's other layer (the
// active one, which the user did not choose) nor, from the tile of an empty slot, by making a scene.
TEST_F(BoxMenus, EntriesOfALayerGoneChangeNothing)
{
    core::facade::SourceChoice red;
    red.kind = core::video::source::info::Type::Blank;
    red.color = Qt::red;
    struct Case
    {
        char const* name;
        std::function<void(ui::video::BoxMenus&, QVariant const&)> act;
    } const cases[] = {
        {"a colour", [&](ui::video::BoxMenus& m, QVariant const& c) { m.onCreateSourcesTriggered(c, {red}); }},
        {"make it a playlist", [](ui::video::BoxMenus& m, QVariant const& c) { m.onCreatePlaylistTriggered(c); }},
        {"clear it", [](ui::video::BoxMenus& m, QVariant const& c) { m.onClearLayer(c); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        core::video::box::IBox* const scene = sceneWithLayers(1, 2);
        LayerPtr const kept = scene->layers().front();
        LayerPtr gone = scene->layers().back();
        int const goneId = idOfLayer(gone);
        ASSERT_NE(goneId, 0);
        ui::video::BoxMenus& menus = menusFor(1);
        std::unique_ptr<ui::controls::menu::Menu> menu(menus.createBoxMenu());
        QAction* const layerEntry = entry(menu->qMenu(), "Layer 2");
        ASSERT_TRUE(layerEntry && layerEntry->menu());
        QAction* const mute = entry(layerEntry->menu(), "Mute layer");
        ASSERT_NE(mute, nullptr);
        scene->removeLayer(gone);
        gone.reset();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !core()->layers().layer(goneId); }));
        int const count = kept->player()->playlist()->count();
        bool const playlist = kept->isPlaylist();
        scene->setActiveLayer(kept);
        rebinds = 0;

        EXPECT_EQ(menus.layerForAction(goneId), 0);
        c.act(menus, goneId);
        mute->trigger();
        EXPECT_EQ(kept->player()->playlist()->count(), count);
        EXPECT_EQ(kept->isPlaylist(), playlist);
        EXPECT_FALSE(kept->player()->isMuted());

        ASSERT_EQ(collection()->idAtIndex(2), -1);
        c.act(menusFor(2), goneId);
        EXPECT_EQ(collection()->idAtIndex(2), -1) << "no scene made for a layer gone";
        EXPECT_EQ(rebinds, 0);
    }
}

// "Transition" opens the transition dialog on the collection's transition: a saved choice is written back, a
// cancelled one changes nothing.
TEST_F(BoxMenus, TransitionEntryEditsTheCollectionsTransition)
{
    using core::video::transition::Type;
    std::unique_ptr<ui::main::MainWindow> const host = ui::main::MainWindow::createDialogHost();
    host->windowWidget()->resize(800, 600);
    host->show();
    core::video::transition::Transition* const transition = collection()->transition();
    transition->setType(Type::Crossfade);
    transition->setDuration(std::chrono::milliseconds(1000));
    sceneAt(1);
    ui::video::BoxMenus& menus = menusFor(1);

    auto const answer = [&](bool save) {
        bool seen = false;
        QTimer::singleShot(100, [&] {
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
                for (QWidget* const widget : QApplication::allWidgets()) {
                    auto* const dialog = qobject_cast<ui::dialogs::trans::Dialog*>(widget);
                    if (dialog && dialog->isVisible()) {
                        seen = true;
                        EXPECT_EQ(dialog->transitionType(), Type::Crossfade) << "filled from the transition";
                        EXPECT_EQ(dialog->duration(), std::chrono::milliseconds(1000));
                        dialog->setTransitionType(Type::WipeVertical);
                        dialog->setDuration(std::chrono::milliseconds(3000));
                        save ? dialog->accept() : dialog->reject();
                        return true;
                    }
                }
                return false;
            }));
        });
        std::unique_ptr<ui::controls::menu::Menu> menu(menus.createBoxMenu());
        entry(menu->qMenu(), "Transition")->trigger();
        EXPECT_TRUE(seen);
    };
    answer(false);
    EXPECT_EQ(transition->type(), Type::Crossfade);
    EXPECT_EQ(transition->duration(), std::chrono::milliseconds(1000));
    answer(true);
    EXPECT_EQ(transition->type(), Type::WipeVertical);
    EXPECT_EQ(transition->duration(), std::chrono::milliseconds(3000));
}

// A colour chosen with the real pointer in a tile's layer menu replaces that layer's playlist, and only that
// layer's: from the right-button menu over a layer, from a layer's sub-menu of the box menu, and over a split
// layout, whose source menus know no scene but still name their layer.
TEST_F(BoxMenus, AColourChosenInALayersMenuLandsOnThatLayer)
{
    struct Case
    {
        char const* name;
        bool boxMenu;
        bool split;
        int target;
    } const cases[] = {{"right-button menu over the second layer", false, false, 1},
                       {"box menu, the second layer's sub-menu", true, false, 1},
                       {"right-button menu over the first layer of a split", false, true, 0}};
    auto const& colour = core::misc::embedColors().at(3);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        sceneAt(1)->setPipMode(core::video::pip::FreePip);
        core::video::box::IBox* const scene = sceneWithLayers(1, 2);
        if (c.split) {
            ASSERT_TRUE(scene->setPipMode(core::video::pip::VerticallySplitted));
        }
        QList<LayerPtr> const layers = scene->layers();
        ASSERT_GT(layers.size(), c.target);
        std::vector<int> counts;
        for (LayerPtr const& layer : layers)
            counts.push_back(layer->player()->playlist()->count());
        ui::video::BoxMenus& menus = menusFor(1);
        owner->move(40, 40);
        owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner));
        under = layers[c.target];
        // The pointer where a person would press: the right-button menu opens under it.
        QPoint const press = owner->mapToGlobal(QPoint(20, 20));
        ASSERT_TRUE(test_support::runXdotool({"mousemove", QString::number(press.x()), QString::number(press.y())}));

        QStringList path{"Color Source", colour.second};
        if (c.boxMenu)
            path.prepend(QStringLiteral("Layer %1").arg(c.target + 1));
        EXPECT_TRUE(
            whileOpen([&](QMenu* window) { test_support::chooseWithPointer(window, path); },
                      [&] { c.boxMenu ? menus.onMenuButtonClicked() : menus.showContextMenu(QPoint(20, 20)); }));
        settle();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the choice closed the menu";
        for (int i = 0; i < layers.size(); ++i) {
            SCOPED_TRACE(i);
            auto const playlist = layers[i]->player()->playlist();
            if (i != c.target) {
                EXPECT_EQ(playlist->count(), counts[std::size_t(i)]) << "another layer is left alone";
                continue;
            }
            ASSERT_EQ(playlist->count(), 1) << "the colour replaces the whole playlist";
            auto const item = playlist->item(playlist->orderedIdentifiers().front());
            ASSERT_EQ(item->type(), core::video::source::info::Type::Blank);
            EXPECT_EQ(item.staticCast<core::video::source::info::BlankInfo>()->color(), colour.first);
        }
        under.reset();
        owner->hide();
    }
}

// The layout picker stands first in both tile menus: a click with the real pointer on one of its buttons changes
// the scene's layout at once and closes the menu.
TEST_F(BoxMenus, ALayoutButtonInATileMenuSwitchesTheScenesLayout)
{
    struct Case
    {
        char const* name;
        bool boxMenu;
        int layersBefore;
        char const* button;
        core::video::pip::Type type;
        int layersAfter; // 0: as the split makes them
    } const cases[] = {
        {"box menu, vertical split", true, 1, "tools/presets/layer_types/vertically_splitted",
         core::video::pip::VerticallySplitted, 0},
        {"right-button menu, three free layers", false, 2, "tools/presets/layer_types/free_pip_three",
         core::video::pip::FreePip, 3},
        {"box menu, back to one free layer", true, 3, "tools/presets/layer_types/main", core::video::pip::FreePip, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        core::video::box::IBox* const scene = sceneWithLayers(1, c.layersBefore);
        ASSERT_EQ(scene->pipMode(), core::video::pip::FreePip);
        ui::video::BoxMenus& menus = menusFor(1);
        owner->move(40, 40);
        owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner));
        under = scene->layers().front();

        bool closed = false;
        EXPECT_TRUE(whileOpen(
            [&](QMenu* window) {
                ui::tools::presets::TypesLayerPanel* const panel = picker(window);
                ASSERT_NE(panel, nullptr);
                EXPECT_TRUE(picker(window->actions().front())) << "the picker is the first entry";
                auto* const button = panel->findChild<ui::controls::IconedButton*>(QString::fromLatin1(c.button));
                ASSERT_NE(button, nullptr);
                QPoint const at = button->mapToGlobal(button->rect().center());
                ASSERT_TRUE(test_support::runXdotool(
                    {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
                closed = QTest::qWaitFor([window] { return !window->isVisible(); }, 3000);
            },
            [&] { c.boxMenu ? menus.onMenuButtonClicked() : menus.showContextMenu(QPoint(20, 20)); }));
        EXPECT_TRUE(closed) << "the click closes the menu";
        settle();
        EXPECT_EQ(scene->pipMode(), c.type);
        if (c.layersAfter > 0) {
            EXPECT_EQ(scene->layerCount(), c.layersAfter);
        }
        under.reset();
        owner->hide();
        if (scene->pipMode() != core::video::pip::FreePip)
            scene->setPipMode(core::video::pip::FreePip);
    }
}

// A choice that yields no source changes nothing: the layer keeps its playlist, an empty slot gets no scene.
TEST_F(BoxMenus, AnEmptySourceListChangesNothing)
{
    core::video::box::IBox* const scene = sceneWithLayers(1, 2);
    LayerPtr const layer = scene->layers()[1];
    int const before = layer->player()->playlist()->count();
    ASSERT_GT(before, 0);
    ui::video::BoxMenus& menus = menusFor(1);
    menus.onCreateSourcesTriggered(idOfLayer(layer), {});
    EXPECT_EQ(layer->player()->playlist()->count(), before);

    ASSERT_EQ(collection()->idAtIndex(2), -1);
    ui::video::BoxMenus& empty = menusFor(2);
    empty.onCreateSourcesTriggered(QVariant(), {});
    EXPECT_EQ(collection()->idAtIndex(2), -1) << "no scene made for nothing";
    EXPECT_EQ(rebinds, 0);
}

// "Save Playlist" and "Open Playlist" of a playlist layer's menu go through the playlist file dialogs: the file
// written from the tile's menu reads back into the layer after it was cleared.
TEST_F(BoxMenus, PlaylistFilesFromATileMenuRoundTrip)
{
    core::video::box::IBox* const scene = sceneWithLayers(1, 1);
    LayerPtr const layer = scene->layers().front();
    layer->setAsPlaylist(true);
    auto const playlist = layer->player()->playlist();
    playlist->clear();
    for (QColor const& colour : {QColor(Qt::red), QColor(Qt::blue)})
        playlist->pushSource(QSharedPointer<core::video::source::info::BlankInfo>::create(colour));
    ASSERT_EQ(playlist->count(), 2);
    ui::video::BoxMenus& menus = menusFor(1);
    under = layer;
    QTemporaryDir folder;
    QString const path = folder.filePath(QStringLiteral("tile.mpl4"));

    auto const run = [&](char const* text) {
        std::unique_ptr<ui::controls::menu::Menu> menu(menus.createContextMenu(QPoint(5, 5)));
        ASSERT_NE(menu, nullptr);
        QAction* const playlistEntry = entry(menu->qMenu(), "Playlist");
        ASSERT_NE(playlistEntry, nullptr);
        ASSERT_NE(playlistEntry->menu(), nullptr);
        QAction* const action = entry(playlistEntry->menu(), text);
        ASSERT_NE(action, nullptr) << text;
        playlist_menu_test::FileDialogAnswer answer;
        auto const answering = playlist_menu_test::answerFileDialog(path, answer);
        action->trigger();
        EXPECT_TRUE(answer.answered) << text;
    };
    run("Save Playlist");
    ASSERT_TRUE(QFileInfo(path).isFile());
    playlist->clear();
    run("Open Playlist");
    ASSERT_EQ(playlist->count(), 2) << "the playlist read back";
    auto const first = playlist->item(playlist->orderedIdentifiers().front());
    ASSERT_EQ(first->type(), core::video::source::info::Type::Blank);
    EXPECT_EQ(first.staticCast<core::video::source::info::BlankInfo>()->color(), QColor(Qt::red));
    under.reset();
}

// "Playlist Settings" from a tile in a window of its own opens the settings over the main window, which comes to
// the front for it although it was hidden: behind a hidden main window they would wait unseen, and the program
// with them.
TEST_F(BoxMenus, PlaylistSettingsBringTheMainWindowToTheFront)
{
    std::unique_ptr<ui::main::MainWindow> const host = ui::main::MainWindow::createDialogHost();
    ui::app()->setWindow(host.get());
    host->windowWidget()->setGeometry(40, 40, 800, 600);
    core::video::box::IBox* const scene = sceneWithLayers(1, 1);
    under = scene->layers().front();
    ui::video::BoxMenus& menus = menusFor(1);
    owner->move(900, 100);
    owner->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner));
    ASSERT_FALSE(host->windowWidget()->isVisible());
    // The Overlay Mode strip, which shows the tiles too, goes out of the way first.
    ui::dialogs::video_overlay::Overlay overlay(nullptr, ui::Services{});
    ui::app()->setVideoOverlay(&overlay);
    overlay.showTools();
    ASSERT_FALSE(overlay.isHidden());

    bool seen = false;
    bool frontWhileOpen = false;
    bool stripHiddenWhileOpen = false;
    auto const settingsDialogs = [] {
        std::vector<ui::dialogs::PlaylistSettingsDialog*> found;
        for (QWidget* const widget : QApplication::allWidgets()) {
            if (auto* const dialog = qobject_cast<ui::dialogs::PlaylistSettingsDialog*>(widget))
                found.push_back(dialog);
        }
        return found;
    };
    QTimer::singleShot(100, [&] {
        bool const shown = test_support::eventuallyRunningEvents([&] {
            for (ui::dialogs::PlaylistSettingsDialog* const dialog : settingsDialogs()) {
                if (dialog->isVisible()) {
                    seen = true;
                    stripHiddenWhileOpen = overlay.isHidden();
                    // The settings show in the main window, or as a window of their own over it. The X server
                    // activates a window some events after it was shown (later on a busy machine), so the settings
                    // stay open until it has or the wait gives up.
                    QWidget* const active = QApplication::activeWindow();
                    frontWhileOpen = host->windowWidget()->isVisible() &&
                                     (active == host->windowWidget()->window() || active == dialog->window());
                    if (!frontWhileOpen)
                        return false;
                    dialog->reject();
                    return true;
                }
            }
            return false;
        });
        // Settings left waiting unseen behind a hidden window would hold the test in their loop.
        if (!shown) {
            for (ui::dialogs::PlaylistSettingsDialog* const dialog : settingsDialogs())
                dialog->reject();
        }
    });
    std::unique_ptr<ui::controls::menu::Menu> menu(menus.createContextMenu(QPoint(5, 5)));
    ASSERT_NE(menu, nullptr);
    QAction* const playlistEntry = entry(menu->qMenu(), "Playlist");
    ASSERT_TRUE(playlistEntry && playlistEntry->menu());
    QAction* const settings = entry(playlistEntry->menu(), "Playlist Settings");
    ASSERT_NE(settings, nullptr);
    settings->trigger();
    EXPECT_TRUE(seen) << "the settings opened";
    EXPECT_TRUE(frontWhileOpen) << "the main window was shown and active under them";
    EXPECT_TRUE(stripHiddenWhileOpen);
    ui::app()->setVideoOverlay(nullptr);
    ui::app()->setWindow(nullptr);
    under.reset();
}

} // namespace
