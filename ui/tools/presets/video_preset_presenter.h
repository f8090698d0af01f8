#pragma once

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::presets {

class IVideoPresetView;

// Keeps the rows of one preset in step with its scene: object rows over layer rows in the order the user sees them
// (the object drawn last on top; in the free layout the layer drawn last on top too), the scene's name and the
// highlight of the selection. It turns what the user does with a row into calls on the facades. The scene is named
// by its collection ID, its layers by the layers facade's IDs and its overlay objects by the objects facade's IDs.
// Rows are reused on every update: only the count changes, at the bottom. UI thread.
class VideoPresetPresenter
{
public:
    // The view is not owned and must outlive the presenter; the facades outlive it too (without them the rows stay
    // empty and every request is ignored). Makes the header and fills the rows at once.
    VideoPresetPresenter(IVideoPresetView* view, core::facade::Facades* core, int sceneId);
    ~VideoPresetPresenter();

    VideoPresetPresenter(VideoPresetPresenter const&) = delete;
    VideoPresetPresenter& operator=(VideoPresetPresenter const&) = delete;

    void selectLayer(int layerId);
    // Selects and starts editing.
    void editLayer(int layerId);
    void selectObject(int objectId);
    void editObject(int objectId);
    void removeObject(int objectId);
    // The last layer of the scene is not removed: the scene is cleared instead. A layer of another scene, or one
    // gone, changes nothing.
    void removeLayer(int layerId);

    // `rows` is the drop row minus the object's current row.
    void changeObjectPos(int objectId, int rows);
    // `dropRow` is the row before which the layer was dropped, counted with the dragged row still in place; the
    // row count and beyond mean after the last row.
    void changeLayerPos(int layerId, int dropRow);

    // The previewed scene goes live through the transition.
    void transToPreview();
    // Editing returns to the live scene.
    void closePreview();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::presets
