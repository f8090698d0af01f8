#pragma once

#include "ui/controls/menu/menu.h"

#include "core/facade/sources.h"
#include "ui/services.h"

#include <QList>
#include <QVariant>

class QWidget;

namespace core::facade {
class Facades;
}

namespace ui::common {

// The one menu through which any kind of video source is added to a layer, and the actions of that layer. The
// opener builds it for one scene and one layer, connects its signals, executes it and discards it. Source entries
// only hand choices back; the opener decides where they go (Layers::placeSources, say). Object-tool and layer
// entries act through the facades.
class SourceMenu : public ui::controls::menu::Menu
{
    Q_OBJECT

public:
    // Whom the menu is for: the collection's scene ID (-1 for none) and the Layers facade's layer ID (0 for none).
    // The scene or the layer may go while the menu is open; the menu then treats it as absent.
    struct LayerMenuInfo
    {
        int sceneId = -1;
        int layerId = 0;
    };

    // forceLayerActions: the layer section even where the scene's layout would not show it, with "Paste layer"
    // and "Clear layer". offerProperties: allows "Properties" where the layer's source can use it.
    // showObjectTools: the overlay object entries. content is handed back unchanged with every signal. Without
    // core (nullptr) the entries that need the engine list nothing and act on nothing. Of the services the menu
    // uses the hidden features (none hidden without them) and the application (web video brings its main window to
    // the front; PowerPoint picks files through its presentation manager, else through the plain file dialog).
    SourceMenu(core::facade::Facades* core, bool forceLayerActions, bool offerProperties, bool showObjectTools,
               LayerMenuInfo const& info, QVariant const& content, Services const& services, QWidget* parent);
    ~SourceMenu() override;

signals:
    // Never emitted with an empty list: a choice that yields no source changes nothing.
    void itemTriggeredCreateSources(QVariant const& content, QList<core::facade::SourceChoice> choices);
    void itemTriggeredCreatePlaylist(QVariant const& content);
    void itemTriggeredOpenPlaylist(QVariant const& content);
    void itemTriggeredSavePlaylist(QVariant const& content);
    void itemTriggeredPlaylistProperties(QVariant const& content);
    void itemTriggeredProperties(QVariant const& content);
    void itemTriggeredClear(QVariant const& content);

private:
    class Impl;
    Impl* d;
};

} // namespace ui::common
