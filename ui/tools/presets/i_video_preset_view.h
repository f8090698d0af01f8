#pragma once

#include "ui/tools/presets/types.h"

#include <QString>

namespace ui::tools::presets {

// The rows of one preset as its presenter drives them. Rows are named by the ids the view hands out; an id that no
// row has is ignored by the setters and removers and gives 0 from the getters. A row shows an overlay object by the
// objects facade's ID, a layer by the layers facade's ID (0: none yet).
class IVideoPresetView
{
public:
    // Appends an object row at the bottom.
    virtual int addObjectItem() = 0;
    virtual void setObjectItem(int id, int objectId) = 0;
    virtual int objectItem(int id) const = 0;
    virtual void setObjectItemSelected(int id, bool selected) = 0;
    virtual void removeObjectItem(int id) = 0;

    // Appends a layer row of the scene at the bottom.
    virtual int addLayerItem(int sceneId) = 0;
    virtual void setLayerItem(int id, int layerId) = 0;
    virtual int layerItem(int id) const = 0;
    virtual void setLayerItemState(int id, VideoLayerState state) = 0;
    virtual void removeLayerItem(int id) = 0;

    // Only the first call makes a header.
    virtual void createHeader(int sceneId) = 0;
    virtual void setBoxName(QString const& name) = 0;

    virtual ~IVideoPresetView() = default;
};

} // namespace ui::tools::presets
