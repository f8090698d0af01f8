#include "libcore/video/object_controller.h"
#include "libcore/video/transition/transition.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/strip/strip_fixture.h"
#include "ui/dialogs/trans/dialog.h"
#include "ui/helpers/mime_types.h"
#include "ui/main/main_window.h"

#include <QClipboard>
#include <QMimeData>
#include <QProcess>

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
};

// One layer: its entries come first with no "Layer 1" and no mute entry; several: a sub-menu per layer, each with
// its mute entry when the layer has sound. "Preview and edit" only for a scene that is neither live nor edited.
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
    EXPECT_EQ(texts(single.get()),
              (QStringList{QString(), "Transition", "Clear", QString(), "Export Preset", "Import Preset"}));

    core::video::box::IBox* const other = sceneWithLayers(1, 3);
    other->layers().front()->player()->playlist()->clear();
    std::unique_ptr<ui::controls::menu::Menu> several(menusFor(1).createBoxMenu());
    ASSERT_NE(several, nullptr);
    EXPECT_EQ(texts(several.get()),
              (QStringList{"Layer 1", "Layer 2", "Layer 3", QString(), "Transition", "Preview and edit",
                           "Preset Audio Off", "Clear", QString(), "Export Preset", "Import Preset"}));
    QList<QAction*> const entries = several->qMenu()->actions();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(entries[i]->menu(), nullptr);
        EXPECT_EQ(entries[i]->data().value<LayerPtr>(), other->layers()[i]);
        EXPECT_EQ(texts(entries[i]->menu()), i == 0 ? QStringList() : QStringList{"Mute layer"})
            << "the first layer has no sound";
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
    EXPECT_EQ(texts(layerEntry->menu()), QStringList{"Unmute layer"});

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
    std::unique_ptr<ui::controls::menu::Menu> menu(menus.createContextMenu(QPoint(5, 5)));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(menu.get()), (QStringList{"Mute layer", QString(), "Transition", "Preview and edit", "Clear",
                                              QString(), "Export Preset", "Import Preset"}));

    core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
    ui::video::BoxMenus& liveMenus = menusFor(int(collection()->indexById(live->id())));
    under = addSilentLayer(live);
    std::unique_ptr<ui::controls::menu::Menu> liveMenu(liveMenus.createContextMenu(QPoint(5, 5)));
    ASSERT_NE(liveMenu, nullptr);
    EXPECT_FALSE(texts(liveMenu.get()).contains("Preview and edit"));
    EXPECT_FALSE(texts(liveMenu.get()).contains("Mute layer")) << "a silent layer";

    under = LayerPtr();
    LayerPtr none;
    EXPECT_EQ(menus.createContextMenu(QPoint(5, 5), &none), nullptr);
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
    QList<QSharedPointer<core::video::source::info::Info>> const sources{
        QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::red)),
        QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::green))};
    menus.onCreateSourcesTriggered(QVariant(), sources);
    core::video::box::IBox* const made = collection()->boxAtIndex(1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(rebinds, 1);
    ASSERT_NE(made->activeLayer(), nullptr);
    EXPECT_EQ(made->activeLayer()->player()->playlist()->count(), 2);

    LayerPtr const layer = made->activeLayer();
    menus.onCreatePlaylistTriggered(QVariant::fromValue(layer));
    EXPECT_TRUE(layer->isPlaylist());
    menus.onClearLayer(QVariant::fromValue(layer));
    EXPECT_EQ(layer->player()->playlist()->count(), 0);
    menus.onClearLayer(QVariant());
    EXPECT_EQ(rebinds, 1) << "clearing has no fallback layer and makes no scene";

    rebinds = 0;
    ui::video::BoxMenus& past = menusFor(200);
    EXPECT_EQ(past.layerForAction(QVariant()), LayerPtr());
    EXPECT_EQ(rebinds, 0);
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

} // namespace
