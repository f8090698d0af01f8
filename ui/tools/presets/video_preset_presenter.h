#pragma once

#include <QSharedPointer>

#include <memory>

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

class IVideoPresetView;

// Keeps the rows of one preset in step with its box: object rows over layer rows in the order the user sees them
// (the object drawn last on top; in the free layout the layer drawn last on top too), the box's name and the
// highlight of the selection. It turns what the user does with a row into calls on the box, the collection and the
// shared object controller. Rows are reused on every update: only the count changes, at the bottom. UI thread.
class VideoPresetPresenter
{
public:
    // The view is not owned and must outlive the presenter. Makes the header and fills the rows at once.
    VideoPresetPresenter(IVideoPresetView* view, core::video::box::ICollection* collection,
                         core::video::box::IBox* box);
    ~VideoPresetPresenter();

    VideoPresetPresenter(VideoPresetPresenter const&) = delete;
    VideoPresetPresenter& operator=(VideoPresetPresenter const&) = delete;

    void selectLayer(QSharedPointer<core::video::layer::ILayer> const& layer);
    // Selects and starts editing.
    void editLayer(QSharedPointer<core::video::layer::ILayer> const& layer);
    void selectObject(QSharedPointer<core::video::IObjectItem> const& object);
    void editObject(QSharedPointer<core::video::IObjectItem> const& object);
    void removeObject(QSharedPointer<core::video::IObjectItem> const& object);
    // The last layer of the box is not removed: the box is cleared instead.
    void removeLayer(QSharedPointer<core::video::layer::ILayer> const& layer);

    // `rows` is the drop row minus the object's current row.
    void changeObjectPos(QSharedPointer<core::video::IObjectItem> const& object, int rows);
    // `dropRow` is the row before which the layer was dropped, counted with the dragged row still in place; the
    // row count and beyond mean after the last row.
    void changeLayerPos(QSharedPointer<core::video::layer::ILayer> const& layer, int dropRow);

    // The previewed box goes live through the collection's transition.
    void transToPreview();
    // Editing returns to the live box.
    void closePreview();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::presets
