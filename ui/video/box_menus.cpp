#include "ui/video/box_menus.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/metrics/action.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/info.h"
#include "ui/application.h"
#include "ui/common/source_menu/opener_ids.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/controls/menu/action.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/dialogs/playlist_settings_dialog.h"
#include "ui/dialogs/trans/dialog.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/mime_types.h"
#include "ui/main/main_window.h"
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
#include <vector>

namespace ui::video {

namespace {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using ui::controls::menu::Menu;

// The number of scene slots the collection has; the slot after the last of them is never made a scene.
constexpr int slotCount = 200;

QString translated(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

core::feature::IHiddenFeatures const* hiddenFeatures()
{
    ui::Application const* const application = ui::app();
    return application ? application->hiddenFeatures() : nullptr;
}

bool muteVideoPresetDisabled()
{
    core::feature::IHiddenFeatures const* const hidden = hiddenFeatures();
    return hidden && hidden->disableMuteVideoPreset();
}

bool muteVideoLayerDisabled()
{
    core::feature::IHiddenFeatures const* const hidden = hiddenFeatures();
    return hidden && hidden->disableMuteVideoLayer();
}

bool layerIsMuted(LayerPtr const& layer)
{
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    return player && player->isMuted();
}

LayerPtr layerOf(QVariant const& content)
{
    return content.value<LayerPtr>();
}

QString const gainIcon = QStringLiteral(":images/video/gray_mute_action_icon");

} // namespace

class BoxMenus::Impl
{
public:
    Impl(BoxMenus* q, BoxMenuHost host) : q(q), host(std::move(host)) {}

    int index() const { return host.index ? host.index() : -1; }
    core::video::box::ICollection* collection() const
    {
        core::video::ICore* const video = host.core ? host.core->videoCore() : nullptr;
        return video ? video->boxCollection() : nullptr;
    }
    core::video::box::IBox* box() const
    {
        core::video::box::ICollection* const scenes = collection();
        if (!scenes)
            return nullptr;
        if (host.scene) {
            int const shown = host.scene();
            return shown >= 0 ? scenes->boxByID(shown) : nullptr;
        }
        return index() >= 0 ? scenes->boxAtIndex(std::size_t(index())) : nullptr;
    }
    int id() const
    {
        core::video::box::ICollection* const scenes = collection();
        return index() >= 0 && scenes ? scenes->idAtIndex(std::size_t(index())) : -1;
    }

    // The layers' facade names the scene's layers in the same order as the scene lists them.
    int layerID(LayerPtr const& layer) const
    {
        core::video::box::IBox* const scene = box();
        if (!layer || !scene || !host.core)
            return 0;
        QList<int> const ids = host.core->layers().order(scene->id());
        int const at = scene->layers().indexOf(layer);
        return at >= 0 && at < ids.size() ? ids.at(at) : 0;
    }
    LayerPtr layerByID(int layerId) const
    {
        core::video::box::IBox* const scene = box();
        if (!layerId || !scene || !host.core)
            return {};
        QList<LayerPtr> const layers = scene->layers();
        int const at = host.core->layers().order(scene->id()).indexOf(layerId);
        return at >= 0 && at < layers.size() ? layers.at(at) : LayerPtr();
    }

    void setFocusedLayer(LayerPtr const& layer) const
    {
        if (host.setFocusedLayer)
            host.setFocusedLayer(layerID(layer));
    }

    void focusOwner() const
    {
        if (host.owner)
            host.owner->setFocus(Qt::OtherFocusReason);
    }

    bool hasAudioLayer(core::video::box::IBox* scene) const
    {
        if (!scene)
            return false;
        for (LayerPtr const& layer : scene->layers()) {
            if (layer && layer->hasAudio())
                return true;
        }
        return false;
    }

    void edit() const
    {
        if (host.edit) {
            host.edit();
            return;
        }
        try {
            if (host.scenes)
                host.scenes->setPreview(id());
            focusOwner();
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::Video)
                << "could not open scene " << id() << " for editing: " << error.what();
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::Video) << "could not open scene " << id() << " for editing";
        }
    }

    void clear() const
    {
        if (host.clear) {
            host.clear();
            return;
        }
        if (host.scenes)
            host.scenes->remove(id());
    }

    // The layer's source menu: what it hands back goes to the layer through the slots of the same names. Only in
    // the free layout does it learn the scene and the layer, and with them offer its layer section.
    Menu* createLayerMenu(LayerPtr const& layer, bool clearable, bool showMute, bool freeLayout, bool notMuted)
    {
        core::metrics::Action(QStringLiteral("CreateSourceMenuInVideoBox"), core::metrics::ActionTrackingType::Invoke,
                              QStringLiteral("common"));
        QVariant const content = QVariant::fromValue(layer);
        ui::common::SourceMenu::LayerMenuInfo info;
        if (freeLayout)
            info = ui::common::menuInfoOf(box(), layer);
        auto* const menu = new ui::common::SourceMenu(clearable, false, true, info, content, host.owner);
        if (showMute) {
            if (notMuted && !muteVideoLayerDisabled()) {
                QAction* const mute = menu->addAction(gainIcon, 1, translated("VideoControl", "Mute layer"));
                mute->setData(content);
                QObject::connect(mute, &QAction::triggered, q, &BoxMenus::muteLayer);
            }
            if (!notMuted) {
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
    void insertLayoutPicker(Menu* menu, core::video::box::IBox* scene)
    {
        auto* const picker = new ui::controls::menu::Action(menu);
        picker->setDefaultWidget(new ui::tools::presets::TypesLayerPanel(scene ? scene->id() : -1));
        QWidget* const window = menu->qMenu();
        QList<QAction*> const entries = window->actions();
        window->insertAction(entries.isEmpty() ? nullptr : entries.front(), picker);
    }

    void addPresetAudioAction(Menu* menu, core::video::box::IBox* scene)
    {
        core::video::box::ICollection* const scenes = collection();
        if (!hasAudioLayer(scene) || !scenes || !scenes->boxAtIndex(std::size_t(index())))
            return;
        if (scene->isMuted()) {
            QAction* const on = menu->addAction(gainIcon, 0, translated("VideoControl", "Preset Audio On"));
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
        QObject::connect(exportPreset, &QAction::triggered, q, &BoxMenus::onExportPresetTriggered,
                         Qt::QueuedConnection);
        QAction* const importPreset = menu->addAction(translated("ExportPresets", "Import Preset"));
        QObject::connect(importPreset, &QAction::triggered, q, &BoxMenus::onImportPresetTriggered,
                         Qt::QueuedConnection);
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

    Menu* createBoxMenu()
    {
        core::video::box::IBox* const scene = box();
        if (!scene)
            return nullptr;
        bool const freeLayout = scene->pipMode() == core::video::pip::FreePip;
        QList<LayerPtr> const layers = scene->layers();
        Menu* menu = nullptr;
        if (layers.size() == 1) {
            menu = createLayerMenu(layers.front(), true, false, freeLayout, false);
        } else {
            menu = new Menu(host.owner);
            int number = 1;
            for (LayerPtr const& layer : layers) {
                Menu* const sub = createLayerMenu(layer, true, layer->hasAudio(), freeLayout, !layerIsMuted(layer));
                QAction* const entry = menu->addMenu(sub, translated("Mix", "Layer ") + QString::number(number++));
                entry->setData(QVariant::fromValue(layer));
            }
            QObject::connect(menu, &Menu::hovered, q, [this](QAction* action) {
                setFocusedLayer(action ? layerOf(action->data()) : LayerPtr());
            });
        }
        menu->addSeparator();
        addTransitionEntry(menu);
        if (!scene->isPreviewBox() && !scene->isLiveBox()) {
            QAction* const editEntry = menu->addAction(translated("PresetsTab", "Preview and edit"));
            QObject::connect(editEntry, &QAction::triggered, q, [this] { edit(); });
        }
        addPresetAudioAction(menu, scene);
        addClearEntry(menu);
        addPresetEntries(menu);
        insertLayoutPicker(menu, scene);
        return menu;
    }

    Menu* createContextMenu(QPoint const& point, LayerPtr* layerUnder)
    {
        LayerPtr const layer = host.layerUnderPoint ? layerByID(host.layerUnderPoint(point)) : LayerPtr();
        if (layerUnder)
            *layerUnder = layer;
        core::video::box::IBox* const scene = box();
        if (!layer || !scene)
            return nullptr;
        Menu* const menu = createLayerMenu(layer, true, layer->hasAudio(),
                                           scene->pipMode() == core::video::pip::FreePip, !layerIsMuted(layer));
        menu->addSeparator();
        addTransitionEntry(menu);
        if (!scene->isLiveBox()) {
            QAction* const editEntry = menu->addAction(translated("PresetsTab", "Preview and edit"));
            QObject::connect(editEntry, &QAction::triggered, q, &BoxMenus::onEditBeforeLiveTriggered);
        }
        addClearEntry(menu);
        addPresetEntries(menu);
        insertLayoutPicker(menu, scene);
        return menu;
    }

    Menu* createEmptySpaceMenu()
    {
        core::video::box::IBox* const scene = box();
        if (!scene || scene->pipMode() != core::video::pip::FreePip)
            return nullptr;
        auto* const menu = new Menu(host.owner);
        QAction* const add =
            menu->addAction(QStringLiteral(":images/video/add_pip_layer"), translated("SourceMenu", "Add new layer"));
        QObject::connect(add, &QAction::triggered, q, &BoxMenus::addLayer);
        QMimeData const* const data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (data && data->hasFormat(ui::mimetypes::exportedLayerData())) {
            QAction* const paste = menu->addAction(translated("SourceMenu", "Paste layer"));
            QObject::connect(paste, &QAction::triggered, q, &BoxMenus::pasteLayer);
        }
        return menu;
    }

    LayerPtr senderLayer() const
    {
        auto const* const action = qobject_cast<QAction const*>(q->sender());
        return action ? layerOf(action->data()) : LayerPtr();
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

ui::controls::menu::Menu* BoxMenus::createContextMenu(QPoint const& point, LayerPtr* layerUnder)
{
    return d->createContextMenu(point, layerUnder);
}

ui::controls::menu::Menu* BoxMenus::createEmptySpaceMenu()
{
    return d->createEmptySpaceMenu();
}

void BoxMenus::onMenuButtonClicked()
{
    Menu* const menu = d->createBoxMenu();
    if (!menu)
        return;
    QRect const preview = d->host.previewRect ? d->host.previewRect() : d->host.owner->rect();
    QPoint const corner = QPoint(preview.right(), preview.top()) + ui::helpers::considerDpi(QPoint(2, -1));
    if (runMenu(menu, d->host.owner->mapToGlobal(corner)))
        d->setFocusedLayer(LayerPtr());
}

void BoxMenus::showContextMenu(QPoint const& point)
{
    LayerPtr layer;
    Menu* const menu = d->createContextMenu(point, &layer);
    if (!layer) {
        showEmptySpaceMenu(point);
        return;
    }
    if (!menu)
        return;
    d->setFocusedLayer(layer);
    if (runMenu(menu, QCursor::pos()))
        d->setFocusedLayer(LayerPtr());
}

void BoxMenus::showEmptySpaceMenu(QPoint const& point)
{
    Menu* const menu = d->createEmptySpaceMenu();
    if (!menu)
        return;
    runMenu(menu, d->host.owner->mapToGlobal(point));
}

bool BoxMenus::runMenu(ui::controls::menu::Menu* menu, QPoint const& at)
{
    // An entry may take the tile away while the menu is open (the menu goes with it, as its child): only what is
    // left afterwards is touched.
    QPointer<BoxMenus> const alive(this);
    QPointer<Menu> const open(menu);
    menu->exec(at);
    delete open.data();
    return bool(alive);
}

void BoxMenus::onTransitionSettingsTriggered()
{
    ui::dialogs::trans::editTransition(d->host.scenes);
}

void BoxMenus::onEditBeforeLiveTriggered()
{
    if (d->host.scenes)
        d->host.scenes->setPreview(d->id());
}

void BoxMenus::onExportPresetTriggered()
{
    // The scene is handed to the preset export (with its id) once the project export exists.
}

void BoxMenus::onImportPresetTriggered()
{
    // The preset import takes the slot index once the project import exists.
}

void BoxMenus::muteMenuItemClicked()
{
    if (d->host.scenes)
        d->host.scenes->setMuted(d->id(), true);
}

void BoxMenus::unmuteMenuItemClicked()
{
    if (d->host.scenes)
        d->host.scenes->setMuted(d->id(), false);
}

void BoxMenus::muteLayer()
{
    if (muteVideoLayerDisabled())
        return;
    LayerPtr const layer = d->senderLayer();
    if (layer && layer->player())
        layer->player()->mute();
}

void BoxMenus::unmuteLayer()
{
    LayerPtr const layer = d->senderLayer();
    if (layer && layer->player())
        layer->player()->unmute();
}

void BoxMenus::addLayer()
{
    if (core::video::box::IBox* const scene = d->box())
        scene->createLayer();
}

void BoxMenus::pasteLayer()
{
    core::video::box::IBox* const scene = d->box();
    QMimeData const* const data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!scene || !data)
        return;
    QByteArray const bytes = data->data(ui::mimetypes::exportedLayerData());
    if (!bytes.isEmpty())
        scene->importLayer(bytes);
}

LayerPtr BoxMenus::layerForAction(QVariant const& content)
{
    if (LayerPtr const layer = layerOf(content))
        return layer;
    int const slot = d->index();
    core::video::box::IBox* scene = d->box();
    core::video::box::ICollection* const scenes = d->collection();
    if (!scene && scenes && slot >= 0 && slot < slotCount) {
        // The collection packs its slots, so the new scene is looked up by its id, not by the slot asked for.
        int const id = scenes->createBoxAtIndex(std::size_t(slot));
        scene = id >= 0 ? scenes->boxByID(id) : nullptr;
        if (scene && d->host.rebind)
            d->host.rebind();
    }
    return scene ? scene->activeLayer() : LayerPtr();
}

void BoxMenus::onCreateSourcesTriggered(QVariant const& content, QList<core::facade::SourceChoice> const& sources)
{
    // A choice that yielded no source leaves the layer as it is, and makes no scene in an empty slot.
    if (sources.empty())
        return;
    ui::common::placeSourcesOn(layerForAction(content), sources);
}

void BoxMenus::onCreatePlaylistTriggered(QVariant const& content)
{
    if (LayerPtr const layer = layerForAction(content))
        layer->setAsPlaylist(true);
}

void BoxMenus::onOpenPlaylistTriggered(QVariant const& content)
{
    LayerPtr const layer = layerForAction(content);
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    if (player && player->playlist())
        ui::video::playlist::LoadSavePlaylistDialog().execLoad(d->host.core, ui::common::layerIdOf(layer));
}

void BoxMenus::onSavePlaylistTriggered(QVariant const& content)
{
    LayerPtr const layer = layerForAction(content);
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    if (player && player->playlist())
        ui::video::playlist::LoadSavePlaylistDialog().execSave(d->host.core, ui::common::layerIdOf(layer));
}

void BoxMenus::onPlaylistPropertiesTriggered(QVariant const& content)
{
    LayerPtr const layer = layerForAction(content);
    if (!layer)
        return;
    // The Overlay Mode window hides its floating tools here once it exists.
    // The settings open over the main window, so that comes to the front, also when the tile sits in another.
    if (ui::main::MainWindow* const window = ui::main::mainWindow())
        window->bringToFront();
    ui::dialogs::PlaylistSettingsDialog::showFor(d->host.core, ui::common::layerIdOf(layer));
}

void BoxMenus::onClearLayer(QVariant const& content)
{
    LayerPtr const layer = layerOf(content);
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    if (player && player->playlist())
        player->playlist()->clear();
}

bool BoxMenus::dropSources(QList<core::facade::SourceChoice> const& sources)
{
    if (sources.empty())
        return false;
    core::video::box::IBox* scene = d->box();
    core::video::box::ICollection* const scenes = d->collection();
    int const slot = d->index();
    bool created = false;
    if (!scene) {
        if (!scenes || slot < 0 || slot >= slotCount)
            return false;
        try {
            int const id = scenes->createBoxAtIndex(std::size_t(slot));
            scene = id >= 0 ? scenes->boxByID(id) : nullptr;
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::Video)
                << "no scene could be made in slot " << slot << ": " << error.what();
            return false;
        }
        if (!scene)
            return false;
        created = true;
        if (d->host.rebind)
            d->host.rebind();
    }
    int const id = scene->id();
    // A drop that made the slot's scene and then gave it nothing takes the scene away again.
    auto const undo = [&] {
        if (!created)
            return;
        try {
            scenes->removeBoxByID(id);
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::Video) << "scene " << id << ": removal of an unused scene failed";
        }
        if (d->host.rebind)
            d->host.rebind();
    };
    try {
        int const layerId = d->host.core ? d->host.core->layers().activeLayer(id) : 0;
        if (layerId && d->host.core->layers().placeSources(layerId, sources))
            return true;
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, vz::log::Channel::Video) << "scene " << id << ": drop of files failed: " << error.what();
    } catch (...) {
        VZ_LOG(P7::Error, vz::log::Channel::Video) << "scene " << id << ": drop of files failed";
    }
    undo();
    return false;
}

void BoxMenus::copyActiveLayer()
{
    core::video::box::IBox const* const scene = d->box();
    LayerPtr const layer = scene ? scene->activeLayer() : LayerPtr();
    if (!layer)
        return;
    auto* const data = new QMimeData();
    data->setData(ui::mimetypes::exportedLayerData(), scene->exportLayer(layer));
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void BoxMenus::pasteLayerAndSelect()
{
    core::video::box::IBox* const scene = d->box();
    QMimeData const* const data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!scene || !data)
        return;
    QByteArray const bytes = data->data(ui::mimetypes::exportedLayerData());
    if (bytes.isEmpty())
        return;
    // Bytes of another program are the engine's to judge: what it cannot read gives no layer.
    LayerPtr layer;
    try {
        layer = scene->importLayer(bytes);
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, vz::log::Channel::Video)
            << "scene " << scene->id() << ": paste of a layer failed: " << error.what();
    } catch (...) {
        VZ_LOG(P7::Error, vz::log::Channel::Video) << "scene " << scene->id() << ": paste of a layer failed";
    }
    core::video::box::ICollection* const scenes = d->collection();
    if (layer && scenes && scenes->objectController())
        scenes->objectController()->selectLayer(layer);
}

} // namespace ui::video

#include "moc_box_menus.cpp"
