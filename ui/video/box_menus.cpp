/*
 * Builds and runs the pop-up menus of one scene tile and carries out what their entries ask for,
 * along with layer copy and paste and file drops. A menu is built from the facades' current state,
 * run modally and deleted afterwards; its entries carry layer IDs, not pointers. An ID is looked
 * up again when most source entries fire, and zero or a negative value stands for nothing to act
 * on. An empty slot gets its scene only when an action needs one, after which the host's rebind
 * callback is told. Entries may destroy the tile, so code that runs after a menu checks for that
 * first.
 */
#include "ui/video/box_menus.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/metrics/action.h"
#include "ui/application.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/controls/menu/action.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/dialogs/playlist_settings_dialog.h"
#include "ui/dialogs/trans/dialog.h"
#include "ui/dialogs/video_overlay/overlay.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/mime_types.h"
#include "ui/main/main_window.h"
#include "ui/project/export_manager.h"
#include "ui/project/import_manager.h"
#include "ui/tools/presets/types_layer_panel.h"
#include "ui/video/playlist/load_save_playlist_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <optional>

namespace ui::video {

namespace {

using ui::controls::menu::Menu;

// Takes the context as an argument because the entries draw their texts from several translation
// contexts, such as "Mix", "VideoControl" and "SourceMenu"; a text is found only under the context
// it is filed in.
QString translated(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

// The layer ID a layer entry or a layer's source menu carries; 0 for none.
int layerOf(QVariant const& content)
{
    // An invalid variant, one that does not convert to a number and a number below 1 end up the
    // same: 7 gives 7, while -3, "abc" and an unset value give 0. Callers can therefore test the
    // result as a plain truth value.
    bool ok = false;
    int const id = content.isValid() ? content.toInt(&ok) : 0;
    return ok && id > 0 ? id : 0;
}

QString const gainIcon = QStringLiteral(":images/video/gray_mute_action_icon");

} // namespace

// Keeps no state of its own beyond the host description: scenes and layers are looked up anew
// through the facades on each call. The host's callbacks are optional and are tested before each
// use, so a new use needs the same test.
class BoxMenus::Impl
{
public:
    Impl(BoxMenus* q, BoxMenuHost host) : q(q), host(std::move(host)) {}

    bool muteVideoPresetDisabled() const
    {
        core::feature::IHiddenFeatures const* const hidden = host.services.hiddenFeatures;
        return hidden && hidden->disableMuteVideoPreset();
    }

    bool muteVideoLayerDisabled() const
    {
        core::feature::IHiddenFeatures const* const hidden = host.services.hiddenFeatures;
        return hidden && hidden->disableMuteVideoLayer();
    }

    // Without an index callback the slot is -1, which the slot checks in layerForAction,
    // dropSources and the preset import turn away.
    int index() const { return host.index ? host.index() : -1; }
    core::facade::Scenes* scenes() const { return host.core ? &host.core->scenes() : nullptr; }
    core::facade::Layers* layers() const { return host.core ? &host.core->layers() : nullptr; }

    // The ID of the scene the menus are for: the one the tile shows, else the one in its slot; -1 for none or one
    // gone.
    int sceneId() const
    {
        core::facade::Scenes* const all = scenes();
        if (!all)
            return -1;
        // The scene a tile shows need not be the one in its slot, hence two lookups here and in
        // slotId. The existence check turns the ID of a removed scene into -1, so callers need to
        // test only the sign.
        int const shown = host.scene ? host.scene() : all->idAt(index());
        return shown >= 0 && all->exists(shown) ? shown : -1;
    }
    // The scene in the tile's slot (what edit, clear and mute act on); -1 for an empty slot.
    int slotId() const
    {
        core::facade::Scenes* const all = scenes();
        return all ? all->idAt(index()) : -1;
    }
    // An ID of 0 or more also proves that the scenes facade exists, as sceneId gives -1 without
    // it; that is why the pointer is used here without a test.
    std::optional<core::facade::SceneInfo> sceneInfo() const
    {
        int const id = sceneId();
        return id >= 0 ? scenes()->scene(id) : std::nullopt;
    }
    // Decides whether a layer's source menu is given its scene and layer, and whether a click
    // beside the layers opens a menu at all. Without a layers facade the answer is false.
    bool isFreeLayout(int scene) const
    {
        core::facade::Layers* const all = layers();
        return all && all->pipMode(scene) == core::video::pip::FreePip;
    }

    // A layer ID of 0 takes the focus mark away; the callers pass it when a menu closes or the
    // hovered entry names no layer.
    void setFocusedLayer(int layerId) const
    {
        if (host.setFocusedLayer)
            host.setFocusedLayer(layerId);
    }

    void focusOwner() const
    {
        if (host.owner)
            host.owner->setFocus(Qt::OtherFocusReason);
    }

    // Looks at whether a layer has audio, not at whether it is muted, so a scene whose layers are
    // all muted still counts.
    bool hasAudioLayer(int scene) const
    {
        core::facade::Layers* const all = layers();
        if (!all)
            return false;
        for (core::facade::LayerInfo const& layer : all->layers(scene)) {
            if (layer.hasAudio)
                return true;
        }
        return false;
    }

    // A host with its own edit callback replaces the default entirely, focus change included. The
    // default catches everything, since it runs from a menu entry and Qt does not support
    // exceptions passing through its signal delivery.
    void edit() const
    {
        if (host.edit) {
            host.edit();
            return;
        }
        int const id = slotId();
        try {
            if (core::facade::Scenes* const all = scenes())
                all->setPreview(id);
            focusOwner();
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::Video)
                << "could not open scene " << id << " for editing: " << error.what();
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::Video) << "could not open scene " << id << " for editing";
        }
    }

    // As with edit, a host callback replaces the default, which removes the whole scene in the
    // slot, not just its layers. onClearLayer is the one that acts on a single layer.
    void clear() const
    {
        if (host.clear) {
            host.clear();
            return;
        }
        if (core::facade::Scenes* const all = scenes())
            all->remove(slotId());
    }

    // The layer's source menu: what it hands back goes to the layer through the slots of the same names. Only in
    // the free layout does it learn the scene and the layer, and with them offer its layer section.
    Menu* createLayerMenu(core::facade::LayerInfo const& layer, bool clearable, bool showMute, bool freeLayout)
    {
        // Made once for each source menu built, not for each menu opened: the box menu of a scene
        // with three layers makes three.
        core::metrics::Action(QStringLiteral("CreateSourceMenuInVideoBox"), core::metrics::ActionTrackingType::Invoke,
                              QStringLiteral("common"));
        QVariant const content(layer.id);
        // Left at its defaults outside the free layout, which is how the source menu is kept from
        // learning the scene and layer. The layer ID still travels in the content, so the handlers
        // can find their layer in either layout.
        ui::common::SourceMenu::LayerMenuInfo info;
        if (freeLayout)
            info = {layer.sceneId, layer.id};
        auto* const menu =
            new ui::common::SourceMenu(host.core, clearable, false, true, info, content, host.services, host.owner);
        if (showMute) {
            // The feature switch holds back only the muting. A layer that is already muted keeps
            // its unmute entry, so it can be made audible again while muting is disabled.
            if (!layer.muted && !muteVideoLayerDisabled()) {
                QAction* const mute = menu->addAction(gainIcon, 1, translated("VideoControl", "Mute layer"));
                // muteLayer has no argument and reads the layer from the data of the action that
                // sent the signal; without this line it would find layer 0.
                mute->setData(content);
                QObject::connect(mute, &QAction::triggered, q, &BoxMenus::muteLayer);
            }
            if (layer.muted) {
                QAction* const unmute = menu->addAction(gainIcon, 0, translated("VideoControl", "Unmute layer"));
                unmute->setData(content);
                QObject::connect(unmute, &QAction::triggered, q, &BoxMenus::unmuteLayer);
            }
        }
        using ui::common::SourceMenu;
        QObject::connect(menu, &SourceMenu::itemTriggeredCreateSources, q, &BoxMenus::onCreateSourcesTriggered);
        QObject::connect(menu, &SourceMenu::itemTriggeredCreatePlaylist, q, &BoxMenus::onCreatePlaylistTriggered);
        QObject::connect(menu, &SourceMenu::itemTriggeredOpenPlaylist, q, &BoxMenus::onOpenPlaylistTriggered);
        QObject::connect(menu, &SourceMenu::itemTriggeredSavePlaylist, q, &BoxMenus::onSavePlaylistTriggered);
        QObject::connect(menu, &SourceMenu::itemTriggeredPlaylistProperties, q,
                         &BoxMenus::onPlaylistPropertiesTriggered);
        if (clearable)
            QObject::connect(menu, &SourceMenu::itemTriggeredClear, q, &BoxMenus::onClearLayer);
        return menu;
    }

    // The picker of the scene's layout, in front of every other entry. The menu's entry owns the strip, so it goes
    // with the menu.
    void insertLayoutPicker(Menu* menu, int scene)
    {
        auto* const picker = new ui::controls::menu::Action(menu);
        picker->setDefaultWidget(new ui::tools::presets::TypesLayerPanel(host.core, scene));
        QWidget* const window = menu->qMenu();
        QList<QAction*> const entries = window->actions();
        // Qt appends the action when the one to insert before is null, so a menu without entries
        // gets the picker as its only entry. Otherwise it goes before the current first entry.
        window->insertAction(entries.isEmpty() ? nullptr : entries.front(), picker);
    }

    void addPresetAudioAction(Menu* menu, core::facade::SceneInfo const& scene)
    {
        // The slot is checked besides the scene because the two handlers mute the scene in the
        // slot, while the scene passed in is the one the tile shows. With an empty slot the entry
        // would have nothing to act on.
        if (!hasAudioLayer(scene.id) || slotId() < 0)
            return;
        if (scene.muted) {
            QAction* const on = menu->addAction(gainIcon, 0, translated("VideoControl", "Preset Audio On"));
            // Offered whatever the feature switch says; only the entry for turning the audio off
            // is withheld. An audible scene with the switch on therefore gets no audio entry.
            QObject::connect(on, &QAction::triggered, q, &BoxMenus::unmuteMenuItemClicked);
        } else if (!muteVideoPresetDisabled()) {
            QAction* const off = menu->addAction(gainIcon, 1, translated("VideoControl", "Preset Audio Off"));
            QObject::connect(off, &QAction::triggered, q, &BoxMenus::muteMenuItemClicked);
        }
    }

    void addPresetEntries(Menu* menu)
    {
        menu->addSeparator();
        QAction* const exportPreset = menu->addAction(translated("ExportPresets", "Export Preset"));
        // Queued, so the handler starts from the event loop and not inside the menu's own signal.
        // If the tile and these menus are destroyed before then, Qt drops the pending call. The
        // handlers look up the scene or slot when they run, not when the entry is chosen.
        QObject::connect(exportPreset, &QAction::triggered, q, &BoxMenus::onExportPresetTriggered,
                         Qt::QueuedConnection);
        QAction* const importPreset = menu->addAction(translated("ExportPresets", "Import Preset"));
        QObject::connect(importPreset, &QAction::triggered, q, &BoxMenus::onImportPresetTriggered,
                         Qt::QueuedConnection);
        // Without an application or its manager the entries stay visible but greyed out, so the
        // menu keeps its shape.
        exportPreset->setEnabled(exporter() != nullptr);
        importPreset->setEnabled(importer() != nullptr);
    }

    ui::project::ExportManager* exporter() const
    {
        return host.services.application ? host.services.application->exportManager() : nullptr;
    }
    ui::project::ImportManager* importer() const
    {
        return host.services.application ? host.services.application->importManager() : nullptr;
    }

    QAction* addTransitionEntry(Menu* menu)
    {
        QAction* const transition = menu->addAction(translated("PlayListTab", "Transition"));
        QObject::connect(transition, &QAction::triggered, q, &BoxMenus::onTransitionSettingsTriggered);
        return transition;
    }

    QAction* addClearEntry(Menu* menu)
    {
        QAction* const clearEntry = menu->addAction(translated("Mix", "Clear"));
        QObject::connect(clearEntry, &QAction::triggered, q, [this] { clear(); });
        return clearEntry;
    }

    // Gives null when there is no scene to show, and the caller must allow for that. Otherwise the
    // caller owns the running and deletion of the menu, which runMenu does.
    Menu* createBoxMenu()
    {
        std::optional<core::facade::SceneInfo> const scene = sceneInfo();
        if (!scene)
            return nullptr;
        bool const freeLayout = isFreeLayout(scene->id);
        QList<core::facade::LayerInfo> const all = layers()->layers(scene->id);
        Menu* menu = nullptr;
        // A single layer needs no submenu: its source menu becomes the box menu itself and the
        // scene's entries are appended to it. It has no layer mute entry there; the preset audio
        // entry further down covers sound.
        if (all.size() == 1) {
            menu = createLayerMenu(all.front(), true, false, freeLayout);
        } else {
            menu = new Menu(host.owner);
            // Numbers the layers by position and not by ID: layers with the IDs 12 and 15 are
            // shown as "Layer 1" and "Layer 2". The ID goes into the entry's data, where the hover
            // handler reads it.
            int number = 1;
            for (core::facade::LayerInfo const& layer : all) {
                Menu* const sub = createLayerMenu(layer, true, layer.hasAudio, freeLayout);
                QAction* const entry = menu->addMenu(sub, translated("Mix", "Layer ") + QString::number(number++));
                entry->setData(layer.id);
            }
            // Pointing at a layer's entry marks that layer in the tile. Entries without layer
            // data, such as the transition one, give 0 and take the mark away.
            QObject::connect(menu, &Menu::hovered, q,
                             [this](QAction* action) { setFocusedLayer(action ? layerOf(action->data()) : 0); });
        }
        menu->addSeparator();
        addTransitionEntry(menu);
        if (!scene->preview && !scene->live) {
            QAction* const editEntry = menu->addAction(translated("PresetsTab", "Preview and edit"));
            QObject::connect(editEntry, &QAction::triggered, q, [this] { edit(); });
        }
        addPresetAudioAction(menu, *scene);
        addClearEntry(menu);
        addPresetEntries(menu);
        // Comes after the other entries are in place because the picker puts itself before
        // whatever is first at that moment.
        insertLayoutPicker(menu, scene->id);
        return menu;
    }

    // The layer under the point, when it lies in the scene the menus are for.
    std::optional<core::facade::LayerInfo> layerUnder(QPoint const& point, int scene) const
    {
        core::facade::Layers* const all = layers();
        // A nonzero ID is possible only when the layers facade exists, so the lookup on the next
        // line needs no test of its own.
        int const id = host.layerUnderPoint && all ? host.layerUnderPoint(point) : 0;
        std::optional<core::facade::LayerInfo> layer = id ? all->layer(id) : std::nullopt;
        if (layer && layer->sceneId != scene)
            layer.reset();
        return layer;
    }

    // Builds the menu for the layer under the point, with the scene's entries below it. A null
    // result comes with 0 in underPoint, which showContextMenu takes as the cue for the empty
    // space menu.
    Menu* createContextMenu(QPoint const& point, int* underPoint)
    {
        std::optional<core::facade::SceneInfo> const scene = sceneInfo();
        std::optional<core::facade::LayerInfo> const layer = scene ? layerUnder(point, scene->id) : std::nullopt;
        // Written before the early return, so the caller's variable is set on both paths.
        if (underPoint)
            *underPoint = layer ? layer->id : 0;
        if (!layer)
            return nullptr;
        Menu* const menu = createLayerMenu(*layer, true, layer->hasAudio, isFreeLayout(scene->id));
        menu->addSeparator();
        addTransitionEntry(menu);
        if (!scene->live) {
            QAction* const editEntry = menu->addAction(translated("PresetsTab", "Preview and edit"));
            QObject::connect(editEntry, &QAction::triggered, q, &BoxMenus::onEditBeforeLiveTriggered);
        }
        addClearEntry(menu);
        addPresetEntries(menu);
        insertLayoutPicker(menu, scene->id);
        return menu;
    }

    // Offered only in the free layout; in other layouts, or without a scene, the result is null
    // and a click beside the layers opens nothing.
    Menu* createEmptySpaceMenu()
    {
        int const scene = sceneId();
        if (scene < 0 || !isFreeLayout(scene))
            return nullptr;
        auto* const menu = new Menu(host.owner);
        QAction* const add =
            menu->addAction(QStringLiteral(":images/video/add_pip_layer"), translated("SourceMenu", "Add new layer"));
        QObject::connect(add, &QAction::triggered, q, &BoxMenus::addLayer);
        // Decides only whether the paste entry is shown. The clipboard can change while the menu
        // is open, so pasteInto reads it again when the entry is chosen.
        QMimeData const* const data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (data && data->hasFormat(ui::mimetypes::exportedLayerData())) {
            QAction* const paste = menu->addAction(translated("SourceMenu", "Paste layer"));
            QObject::connect(paste, &QAction::triggered, q, &BoxMenus::pasteLayer);
        }
        return menu;
    }

    // Works only inside a slot that an action's signal called directly: sender() is null when the
    // slot is called as a plain function, and the result is then 0.
    int senderLayer() const
    {
        auto const* const action = qobject_cast<QAction const*>(q->sender());
        return action ? layerOf(action->data()) : 0;
    }

    // The layer of the ID while it lives; a menu may outlive its layer.
    std::optional<core::facade::LayerInfo> living(int layerId) const
    {
        core::facade::Layers* const all = layers();
        return layerId && all ? all->layer(layerId) : std::nullopt;
    }

    // A layer of the clipboard's exported bytes, made on top of the scene; its ID, 0 for none. Bytes another
    // program put there are the engine's to judge: what it cannot read gives no layer.
    int pasteInto(int scene) const
    {
        QMimeData const* const data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (scene < 0 || !data || !layers())
            return 0;
        QByteArray const bytes = data->data(ui::mimetypes::exportedLayerData());
        if (bytes.isEmpty())
            return 0;
        // Both handlers end in the 0 below, so for the callers a failed import looks the same as
        // an empty clipboard; only the log tells them apart.
        try {
            return layers()->importLayer(scene, bytes);
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::Video)
                << "scene " << scene << ": paste of a layer failed: " << error.what();
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::Video) << "scene " << scene << ": paste of a layer failed";
        }
        return 0;
    }

    BoxMenus* const q;
    BoxMenuHost const host;
};

BoxMenus::BoxMenus(BoxMenuHost host, QObject* parent) : QObject(parent), d(new Impl(this, std::move(host))) {}

BoxMenus::~BoxMenus()
{
    delete d;
}

ui::controls::menu::Menu* BoxMenus::createBoxMenu()
{
    return d->createBoxMenu();
}

ui::controls::menu::Menu* BoxMenus::createContextMenu(QPoint const& point, int* layerUnder)
{
    return d->createContextMenu(point, layerUnder);
}

ui::controls::menu::Menu* BoxMenus::createEmptySpaceMenu()
{
    return d->createEmptySpaceMenu();
}

// Opens the box menu beside the preview's upper right corner, or the owner's when the host gives
// no preview rectangle. QRect::right() is left + width - 1, so a preview at 0,0 with width 100 has
// its right edge at 99 and, with an unscaled offset, the menu opens at 101,-1 in the owner's
// coordinates.
void BoxMenus::onMenuButtonClicked()
{
    Menu* const menu = d->createBoxMenu();
    if (!menu)
        return;
    QRect const preview = d->host.previewRect ? d->host.previewRect() : d->host.owner->rect();
    QPoint const corner = QPoint(preview.right(), preview.top()) + ui::helpers::considerDpi(QPoint(2, -1));
    // A false result means this object is gone, and d with it, so the focus mark may be cleared
    // only on true.
    if (runMenu(menu, d->host.owner->mapToGlobal(corner)))
        d->setFocusedLayer(0);
}

// The point selects the layer, while the layer menu opens at the cursor. The layer is marked for
// as long as its menu is open, so the user sees which one the entries act on.
void BoxMenus::showContextMenu(QPoint const& point)
{
    int layer = 0;
    Menu* const menu = d->createContextMenu(point, &layer);
    if (!layer) {
        showEmptySpaceMenu(point);
        return;
    }
    if (!menu)
        return;
    d->setFocusedLayer(layer);
    if (runMenu(menu, QCursor::pos()))
        d->setFocusedLayer(0);
}

void BoxMenus::showEmptySpaceMenu(QPoint const& point)
{
    Menu* const menu = d->createEmptySpaceMenu();
    if (!menu)
        return;
    runMenu(menu, d->host.owner->mapToGlobal(point));
}

// Runs the menu modally and deletes it. Returns false when this object was destroyed meanwhile;
// the caller must then return without touching a member.
bool BoxMenus::runMenu(ui::controls::menu::Menu* menu, QPoint const& at)
{
    // An entry may take the tile away while the menu is open (the menu goes with it, as its child): only what is
    // left afterwards is touched.
    QPointer<BoxMenus> const alive(this);
    QPointer<Menu> const open(menu);
    menu->exec(at);
    // The guarded pointer is null if the menu was already destroyed along with its owner, and
    // deleting null does nothing, so the menu is not deleted twice.
    delete open.data();
    return bool(alive);
}

void BoxMenus::onTransitionSettingsTriggered()
{
    ui::dialogs::trans::editTransition(d->scenes());
}

void BoxMenus::onEditBeforeLiveTriggered()
{
    if (core::facade::Scenes* const scenes = d->scenes())
        scenes->setPreview(d->slotId());
}

void BoxMenus::onExportPresetTriggered()
{
    int const scene = d->sceneId();
    if (ui::project::ExportManager* const manager = d->exporter(); manager && scene >= 0)
        manager->exportPreset(scene);
}

void BoxMenus::onImportPresetTriggered()
{
    ui::project::ImportManager* const manager = d->importer();
    int const slot = d->index();
    if (!manager || slot < 0)
        return;
    // The import replaces the scene of the slot; the tile, and these menus with it, may go meanwhile.
    QPointer<BoxMenus> const alive(this);
    // The order of the tests matters: the import comes first, then the check that this object
    // still exists, and only then is d read, which is deleted with it.
    if (manager->importPreset(slot) && alive && d->host.rebind)
        d->host.rebind();
}

void BoxMenus::muteMenuItemClicked()
{
    if (core::facade::Scenes* const scenes = d->scenes())
        scenes->setMuted(d->slotId(), true);
}

void BoxMenus::unmuteMenuItemClicked()
{
    if (core::facade::Scenes* const scenes = d->scenes())
        scenes->setMuted(d->slotId(), false);
}

void BoxMenus::muteLayer()
{
    if (d->muteVideoLayerDisabled())
        return;
    if (core::facade::Layers* const layers = d->layers())
        layers->setMuted(d->senderLayer(), true);
}

void BoxMenus::unmuteLayer()
{
    if (core::facade::Layers* const layers = d->layers())
        layers->setMuted(d->senderLayer(), false);
}

void BoxMenus::addLayer()
{
    int const scene = d->sceneId();
    // A valid scene ID is only possible with a core, so the layers facade exists here.
    if (scene >= 0)
        d->layers()->addLayer(scene);
}

void BoxMenus::pasteLayer()
{
    d->pasteInto(d->sceneId());
}

// Finds the layer a source entry acts on; 0 tells the handler to do nothing. A named layer is used
// or, if it is gone, gives 0: it never falls back to another layer. Only content without a layer
// leads to the scene's active layer, and in an empty slot to a new scene. With no layer named and
// slot 3 empty, add(3) may return 9, and the result is the active layer of scene 9. Calling this
// can thus change the collection, so handlers call it only once they mean to act.
int BoxMenus::layerForAction(QVariant const& content)
{
    core::facade::Layers* const layers = d->layers();
    if (!layers)
        return 0;
    if (int const named = layerOf(content))
        return d->living(named) ? named : 0;
    int const slot = d->index();
    int scene = d->sceneId();
    // slotLimit is exclusive: a slot equal to it makes no scene, and the result is 0.
    if (scene < 0 && slot >= 0 && slot < core::facade::Scenes::slotLimit) {
        // The collection packs its slots, so the new scene is named by the ID it got, not by the slot asked for.
        scene = d->scenes()->add(slot);
        if (scene >= 0 && d->host.rebind)
            d->host.rebind();
    }
    return scene >= 0 ? layers->activeLayer(scene) : 0;
}

void BoxMenus::onCreateSourcesTriggered(QVariant const& content, QList<core::facade::SourceChoice> const& sources)
{
    // A choice that yielded no source leaves the layer as it is, and makes no scene in an empty slot.
    if (sources.empty())
        return;
    if (int const layer = layerForAction(content))
        d->layers()->placeSources(layer, sources);
}

void BoxMenus::onCreatePlaylistTriggered(QVariant const& content)
{
    if (int const layer = layerForAction(content))
        d->layers()->setAsPlaylist(layer, true);
}

void BoxMenus::onOpenPlaylistTriggered(QVariant const& content)
{
    // The dialog works on an existing layer, so an empty slot gets its scene before the dialog
    // opens.
    if (int const layer = layerForAction(content))
        ui::video::playlist::LoadSavePlaylistDialog().execLoad(d->host.core, layer);
}

void BoxMenus::onSavePlaylistTriggered(QVariant const& content)
{
    if (int const layer = layerForAction(content))
        ui::video::playlist::LoadSavePlaylistDialog().execSave(d->host.core, layer);
}

void BoxMenus::onPlaylistPropertiesTriggered(QVariant const& content)
{
    int const layer = layerForAction(content);
    if (!layer)
        return;
    // The settings open over the main window, so that comes to the front, also when the tile sits in another (the
    // Overlay Mode strip's scene list), whose strip goes first.
    ui::Application* const application = d->host.services.application;
    if (ui::dialogs::video_overlay::Overlay* const overlay = application ? application->videoOverlay() : nullptr)
        overlay->hideTools();
    if (ui::main::MainWindow* const window = application ? application->window() : nullptr)
        window->bringToFront();
    ui::dialogs::PlaylistSettingsDialog::showFor(d->host.core, layer);
}

void BoxMenus::onClearLayer(QVariant const& content)
{
    // Clearing acts only on the layer named: it has no fallback layer and makes no scene.
    int const layer = layerOf(content);
    if (layer && d->layers())
        d->layers()->clearPlaylist(layer);
}

// Puts dropped sources into the active layer of the tile's scene, making the scene first when
// there is none. True means that the sources were placed; on false, a scene made for this drop has
// been sent for removal, while one that was there before stays.
bool BoxMenus::dropSources(QList<core::facade::SourceChoice> const& sources)
{
    core::facade::Scenes* const scenes = d->scenes();
    if (sources.empty() || !scenes)
        return false;
    int id = d->sceneId();
    int const slot = d->index();
    bool created = false;
    if (id < 0) {
        if (slot < 0 || slot >= core::facade::Scenes::slotLimit)
            return false;
        try {
            id = scenes->add(slot);
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::Video)
                << "no scene could be made in slot " << slot << ": " << error.what();
            return false;
        }
        if (id < 0)
            return false;
        // Set only after the scene exists, so undo never removes a scene that this drop did not
        // make.
        created = true;
        if (d->host.rebind)
            d->host.rebind();
    }
    // A drop that made the slot's scene and then gave it nothing takes the scene away again.
    auto const undo = [&] {
        // Removes by the ID that add returned and not by the slot. If slot 4 was empty and add
        // gave 17, a failed drop removes scene 17 and then has the host rebind, as the tile was
        // bound to that scene just before.
        if (!created)
            return;
        try {
            scenes->remove(id);
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::Video) << "scene " << id << ": removal of an unused scene failed";
        }
        if (d->host.rebind)
            d->host.rebind();
    };
    try {
        core::facade::Layers& layers = d->host.core->layers();
        int const layerId = layers.activeLayer(id);
        // No active layer and a refused placement both fall through to undo, as does a caught
        // exception; success is the only path that skips it.
        if (layerId && layers.placeSources(layerId, sources))
            return true;
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, vz::log::Channel::Video) << "scene " << id << ": drop of files failed: " << error.what();
    } catch (...) {
        VZ_LOG(P7::Error, vz::log::Channel::Video) << "scene " << id << ": drop of files failed";
    }
    undo();
    return false;
}

// Puts the active layer on the clipboard in the same format that the paste entry looks for and
// pasteInto reads. Without a scene or an active layer the clipboard keeps its content.
void BoxMenus::copyActiveLayer()
{
    int const scene = d->sceneId();
    core::facade::Layers* const layers = d->layers();
    int const layer = scene >= 0 && layers ? layers->activeLayer(scene) : 0;
    if (!layer)
        return;
    auto* const data = new QMimeData();
    data->setData(ui::mimetypes::exportedLayerData(), layers->exportLayer(layer));
    // The clipboard takes ownership of the data object, so it must not be deleted or used here
    // afterwards.
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

// Unlike pasteLayer, also selects the new layer. When nothing could be pasted the ID is 0 and the
// selection stays as it was.
void BoxMenus::pasteLayerAndSelect()
{
    if (int const layer = d->pasteInto(d->sceneId()))
        d->layers()->selectLayer(layer);
}

} // namespace ui::video

#include "moc_box_menus.cpp"
