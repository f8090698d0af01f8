#pragma once

#include "ui/tools/presets/types.h"

#include <QSharedPointer>
#include <QString>

namespace core::video {
class IObjectItem;
}
namespace core::video::layer {
class ILayer;
}
namespace core::video::box {
class IBox;
class ICollection;
} // namespace core::video::box

namespace ui::tools::presets {

// The rows of one preset as its presenter drives them. Rows are named by the ids the view hands out; an id that no
// row has is ignored by the setters and removers and gives a null pointer from the getters.
class IVideoPresetView
{
public:
    // Appends an object row at the bottom.
    virtual int addObjectItem() = 0;
    virtual void setObjectItem(int id, QSharedPointer<core::video::IObjectItem> const& object) = 0;
    virtual QSharedPointer<core::video::IObjectItem> objectItem(int id) const = 0;
    virtual void setObjectItemSelected(int id, bool selected) = 0;
    virtual void removeObjectItem(int id) = 0;

    // Appends a layer row for the box at the bottom.
    virtual int addLayerItem(core::video::box::IBox* box) = 0;
    virtual void setLayerItem(int id, QSharedPointer<core::video::layer::ILayer> const& layer) = 0;
    virtual QSharedPointer<core::video::layer::ILayer> layerItem(int id) const = 0;
    virtual void setLayerItemState(int id, VideoLayerState state) = 0;
    virtual void removeLayerItem(int id) = 0;

    // Only the first call makes a header.
    virtual void createHeader(core::video::box::IBox* box, core::video::box::ICollection* collection) = 0;
    virtual void setBoxName(QString const& name) = 0;

    virtual ~IVideoPresetView() = default;
};

} // namespace ui::tools::presets
