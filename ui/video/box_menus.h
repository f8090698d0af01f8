#pragma once

#include "ui/services.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QVariant>

#include <functional>
#include <vector>

class QAction;
class QPoint;
class QWidget;

namespace core::facade {
class Facades;
struct SourceChoice;
} // namespace core::facade

namespace ui::controls::menu {
class Menu;
}

namespace ui::video {

// The menus of a scene tile and the actions behind their entries: the box menu (the outline's menu button and
// the more button), the right-button menu over a layer and the menu over empty picture space. The tile keeps
// the slot, the preview and its own actions; it hands them over as functions so that the menus need nothing of
// the tile's classes.
//
// Scenes are named by the collection's scene ID, layers by the layers' facade's IDs: a layer entry carries its
// layer's ID in its data (and as the content of its source menu), and an ID whose layer went while a menu was open
// makes its entries do nothing.
struct BoxMenuHost
{
    // The tile widget: parent of the menus, the one given focus, the origin of positions.
    QWidget* owner = nullptr;
    // The facades (not owned) through which every entry acts; without them no menu shows and no entry acts.
    core::facade::Facades* core = nullptr;
    // The slot index of the tile.
    std::function<int()> index;
    // The ID of the scene the tile's preview shows, -1 for none; without it the scene in the slot.
    std::function<int()> scene;
    // The preview's rectangle in the owner's coordinates; the box menu opens at its top-right corner.
    std::function<QRect()> previewRect;
    // Highlights a layer, by the layers' facade's ID, in the preview while a menu is open; 0 clears it.
    std::function<void(int)> setFocusedLayer;
    // The layers' facade's ID of the layer under a point of the owner, 0 for none.
    std::function<int(QPoint const&)> layerUnderPoint;
    // Binds the tile to the scene now in its slot, after a menu action made one there.
    std::function<void()> rebind;
    // The tile's "Preview and edit" and "Clear"; without them the menus ask the scenes' facade directly.
    std::function<void()> edit;
    std::function<void()> clear;
    // The hidden features (the mute entries they disable are left out; none without them) and the application,
    // whose main window comes to the front for the playlist settings; the source menus get them too.
    Services services;
};

class BoxMenus : public QObject
{
    Q_OBJECT

public:
    explicit BoxMenus(BoxMenuHost host, QObject* parent = nullptr);
    ~BoxMenus() override;

    // Built and returned without showing, for callers that place it themselves and for tests; null without a
    // scene. The caller deletes it.
    ui::controls::menu::Menu* createBoxMenu();
    // The right-button menu for a press at `point` (owner coordinates); null when no layer lies there. `layerUnder`
    // receives the ID of the layer under the point, 0 for none.
    ui::controls::menu::Menu* createContextMenu(QPoint const& point, int* layerUnder = nullptr);
    // Null without a scene or when the scene's layout is not free.
    ui::controls::menu::Menu* createEmptySpaceMenu();

    // The ID of the layer an action of a layer menu works on: the one the content names (0 once it is gone), or
    // without one the active layer of the slot's scene, which is made first when the slot is empty (never on the
    // slot after the last one the collection takes). 0 for none.
    int layerForAction(QVariant const& content);

    // The tile's drop of files: the sources replace the playlist of the scene's active layer and play, the scene made
    // first in an empty slot and taken away again when nothing could be played. False when nothing was dropped.
    bool dropSources(QList<core::facade::SourceChoice> const& sources);
    // The tile's copy and paste: the scene's active layer onto the clipboard, and a layer of the clipboard into the
    // scene, selected.
    void copyActiveLayer();
    void pasteLayerAndSelect();
public slots:
    // Opens the box menu at the preview's top-right corner and returns when it has closed.
    void onMenuButtonClicked();
    // A press with the right button held: the layer's menu, or the empty-space menu without a layer.
    void showContextMenu(QPoint const& point);
    void showEmptySpaceMenu(QPoint const& point);

    void onTransitionSettingsTriggered();
    void onEditBeforeLiveTriggered();
    void onExportPresetTriggered();
    void onImportPresetTriggered();
    void muteMenuItemClicked();
    void unmuteMenuItemClicked();
    void muteLayer();
    void unmuteLayer();
    void addLayer();
    void pasteLayer();

    // The actions of a layer's source entries. An empty list of sources changes nothing.
    void onCreateSourcesTriggered(QVariant const& content, QList<core::facade::SourceChoice> const& sources);
    void onCreatePlaylistTriggered(QVariant const& content);
    void onOpenPlaylistTriggered(QVariant const& content);
    void onSavePlaylistTriggered(QVariant const& content);
    void onPlaylistPropertiesTriggered(QVariant const& content);
    void onClearLayer(QVariant const& content);

private:
    // Shows the menu modally and deletes it; false when this object went while the menu was open.
    bool runMenu(ui::controls::menu::Menu* menu, QPoint const& at);

    class Impl;
    Impl* d;
};

} // namespace ui::video
