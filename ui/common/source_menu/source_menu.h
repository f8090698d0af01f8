#pragma once

#include "ui/controls/menu/menu.h"

#include "libcore/video/layer/i_layer.h"
#include "libcore/video/source/info/info.h"

#include <QMetaType>
#include <QPointer>
#include <QSharedPointer>
#include <QVariant>

#include <vector>

class QWidget;

namespace core::video::box {
class IBox;
}

namespace ui::common {

// The one menu through which any kind of video source is added to a layer, and the actions of that layer. The
// opener builds it for one box and one layer, connects its signals, executes it and discards it. Source entries
// only hand descriptors back; the opener decides where they go. Object-tool and layer entries act on the engine.
class SourceMenu : public ui::controls::menu::Menu
{
    Q_OBJECT

public:
    // Whom the menu is for. The box may go while the menu is open; the menu then treats it as absent.
    struct LayerMenuInfo
    {
        QPointer<core::video::box::IBox> box;
        QSharedPointer<core::video::layer::ILayer> layer;
    };

    // forceLayerActions: the layer section even where the box's layout would not show it, with "Paste layer"
    // and "Clear layer". offerProperties: allows "Properties" where the layer's source can use it.
    // showObjectTools: the overlay object entries. content is handed back unchanged with every signal.
    SourceMenu(bool forceLayerActions, bool offerProperties, bool showObjectTools, LayerMenuInfo const& info,
               QVariant const& content, QWidget* parent);
    ~SourceMenu() override;

signals:
    // Never emitted with an empty vector: a choice that yields no source changes nothing.
    void itemTriggeredCreateSources(QVariant const& content, std::vector<core::video::source::info::info_ptr> items);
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

// What an opener does with the sources a menu hands back: the layer's playlist becomes those sources, in their order,
// and plays. Nothing changes, and false comes back, for an empty choice or a layer without a player.
bool playSourcesOnLayer(QSharedPointer<core::video::layer::ILayer> const& layer,
                        std::vector<core::video::source::info::info_ptr> const& sources);

} // namespace ui::common

// The content the openers put in: the target layer. Qt declares shared pointers to QObject classes itself, so
// every file that puts a layer into a QVariant agrees on the one type id without a declaration of ours.
static_assert(QMetaTypeId2<QSharedPointer<core::video::layer::ILayer>>::Defined,
              "a layer must travel in a QVariant as the openers' content");
