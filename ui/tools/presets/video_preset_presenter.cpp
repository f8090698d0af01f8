#include "ui/tools/presets/video_preset_presenter.h"

#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/i_object_item.h"
#include "ui/tools/presets/i_video_preset_view.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <algorithm>
#include <vector>

namespace ui::tools::presets {

namespace {

using core::video::IObjectItem;
using core::video::ObjectController;
using core::video::box::IBox;
using core::video::box::ICollection;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using ObjectPtr = QSharedPointer<IObjectItem>;

// In the free layout the layer drawn last is the top row; every other layout lists its layers in order from the
// top.
bool showsLayersReversed(IBox const* box, int layerCount)
{
    return box->pipMode() == core::video::pip::FreePip && layerCount >= 2;
}

QList<LayerPtr> toggledOrder(QList<LayerPtr> layers, bool reversed)
{
    if (reversed)
        std::reverse(layers.begin(), layers.end());
    return layers;
}

} // namespace

class VideoPresetPresenter::Impl : public QObject
{
public:
    Impl(IVideoPresetView* view, ICollection* collection, IBox* box) : view(view), collection(collection), box(box) {}

    ObjectController* controller() const { return collection ? collection->objectController() : nullptr; }

    void updateName()
    {
        if (box)
            view->setBoxName(box->name());
    }

    void updateObjectList()
    {
        if (!box)
            return;
        std::vector<ObjectPtr> const objects = box->objects();
        int const n = int(objects.size());
        while (objectRows.size() < n)
            objectRows.append(view->addObjectItem());
        while (objectRows.size() > n) {
            if (n != 0)
                moveSelectionOffLeavingRows(objects);
            view->removeObjectItem(objectRows.takeLast());
        }
        for (int i = 0; i < n; ++i)
            view->setObjectItem(objectRows.at(n - 1 - i), objects.at(std::size_t(i)));
        updateSelection();
    }

    // Rows still show the objects of before the change here. The selection goes to the row above the selected
    // one, or below it from the top row; an object that has already left the box is never made the selection.
    void moveSelectionOffLeavingRows(std::vector<ObjectPtr> const& remaining)
    {
        ObjectController* const objects = controller();
        if (!objects)
            return;
        ObjectPtr const selected = objects->selectedObject();
        if (!selected)
            return;
        for (int row = 0; row < objectRows.size(); ++row) {
            if (view->objectItem(objectRows.at(row)) != selected)
                continue;
            ObjectPtr next;
            if (row > 0)
                next = view->objectItem(objectRows.at(row - 1));
            else if (row + 1 < objectRows.size())
                next = view->objectItem(objectRows.at(row + 1));
            bool const gone = next && std::find(remaining.begin(), remaining.end(), next) == remaining.end();
            if (!gone)
                objects->selectObject(next);
            return;
        }
    }

    QList<LayerPtr> layersInDisplayOrder() const
    {
        QList<LayerPtr> const layers = box->layers();
        return toggledOrder(layers, showsLayersReversed(box, layers.size()));
    }

    void updatePIP()
    {
        if (!box)
            return;
        QList<LayerPtr> const shown = layersInDisplayOrder();
        while (layerRows.size() < shown.size())
            layerRows.append(view->addLayerItem(box));
        while (layerRows.size() > shown.size())
            view->removeLayerItem(layerRows.takeLast());
        for (int row = 0; row < shown.size(); ++row)
            view->setLayerItem(layerRows.at(row), shown.at(row));
        updateSelection();
    }

    void updateSelection()
    {
        for (int const id : qAsConst(objectRows))
            view->setObjectItemSelected(id, false);
        for (int const id : qAsConst(layerRows))
            view->setLayerItemState(id, VideoLayerState::NotSelected);
        ObjectController* const objects = controller();
        if (!objects || !box)
            return;
        if (ObjectPtr const selected = objects->selectedObject()) {
            for (int const id : qAsConst(objectRows)) {
                if (view->objectItem(id) == selected)
                    view->setObjectItemSelected(id, true);
            }
            return;
        }
        LayerPtr const layer = objects->selectedLayer();
        if (!layer || objects->selectedBox() != box)
            return;
        VideoLayerState const state =
            box->isLiveBox() ? VideoLayerState::SelectedLive : VideoLayerState::SelectedNotLive;
        for (int const id : qAsConst(layerRows)) {
            if (view->layerItem(id) == layer)
                view->setLayerItemState(id, state);
        }
    }

    IVideoPresetView* const view;
    ICollection* const collection;
    // The box may go before its preset is replaced; queued updates that arrive after it find it null.
    QPointer<IBox> const box;
    QVector<int> objectRows;
    QVector<int> layerRows;
};

VideoPresetPresenter::VideoPresetPresenter(IVideoPresetView* view, ICollection* collection, IBox* box)
    : d(std::make_unique<Impl>(view, collection, box))
{
    view->createHeader(box, collection);
    if (box)
        view->setBoxName(box->name());
    Impl* const impl = d.get();
    if (ObjectController* const objects = impl->controller())
        QObject::connect(objects, &ObjectController::selectionChanged, impl, &Impl::updateSelection);
    if (box) {
        QObject::connect(box, &IBox::nameChanged, impl, &Impl::updateName, Qt::QueuedConnection);
        QObject::connect(box, &IBox::layersChanged, impl, &Impl::updatePIP, Qt::QueuedConnection);
        // The display order depends on the layout, and a switch that keeps the number of layers says nothing else.
        QObject::connect(box, &IBox::pipModeChanged, impl, &Impl::updatePIP, Qt::QueuedConnection);
        QObject::connect(box, &IBox::objectsChanged, impl, &Impl::updateObjectList);
    }
    d->updateObjectList();
    d->updatePIP();
}

VideoPresetPresenter::~VideoPresetPresenter() = default;

void VideoPresetPresenter::selectLayer(LayerPtr const& layer)
{
    if (ObjectController* const objects = d->controller())
        objects->selectLayer(layer);
}

void VideoPresetPresenter::editLayer(LayerPtr const& layer)
{
    if (ObjectController* const objects = d->controller()) {
        objects->selectLayer(layer);
        objects->startEdit();
    }
}

void VideoPresetPresenter::selectObject(ObjectPtr const& object)
{
    if (ObjectController* const objects = d->controller())
        objects->selectObject(object);
}

void VideoPresetPresenter::editObject(ObjectPtr const& object)
{
    if (ObjectController* const objects = d->controller()) {
        objects->selectObject(object);
        objects->startEdit();
    }
}

void VideoPresetPresenter::removeObject(ObjectPtr const& object)
{
    if (ObjectController* const objects = d->controller())
        objects->deleteObject(object);
}

void VideoPresetPresenter::removeLayer(LayerPtr const& layer)
{
    // A row without a layer, or one still showing a layer the box no longer holds, must not clear the scene.
    if (!d->box || !layer || !d->box->layers().contains(layer))
        return;
    if (d->box->layerCount() > 1)
        d->box->removeLayer(layer);
    else
        d->box->clear();
}

void VideoPresetPresenter::changeObjectPos(ObjectPtr const& object, int rows)
{
    if (!d->box || !object)
        return;
    std::vector<ObjectPtr> const objects = d->box->objects();
    auto const found = std::find(objects.begin(), objects.end(), object);
    ObjectController* const controller = d->controller();
    if (found == objects.end() || !controller)
        return;
    // Rows show the list from its end, and a drop below the object's own row lands one row higher once the row
    // has left its place.
    int const index = int(found - objects.begin());
    controller->moveObject(object, rows > 0 ? index - rows + 1 : index - rows);
}

void VideoPresetPresenter::changeLayerPos(LayerPtr const& layer, int dropRow)
{
    if (!d->box)
        return;
    IBox* const box = d->box;
    QList<LayerPtr> shown = d->layersInDisplayOrder();
    bool const reversed = showsLayersReversed(box, shown.size());
    int const row = std::max(dropRow, 0);
    if (row < d->layerRows.size() && row < shown.size()) {
        LayerPtr const before = shown.at(row);
        if (before == layer || !shown.removeOne(layer))
            return;
        shown.insert(shown.indexOf(before), layer);
        box->setLayersOrder(toggledOrder(shown, reversed));
    } else if (box->pipMode() != core::video::pip::FreePip) {
        shown.removeOne(layer);
        box->setLayersOrder(shown);
    } else {
        box->setLayersOrder({layer});
    }
}

void VideoPresetPresenter::transToPreview()
{
    if (d->collection)
        d->collection->transTo(d->collection->previewBoxID());
}

void VideoPresetPresenter::closePreview()
{
    if (d->collection)
        d->collection->editBoxWithID(d->collection->liveBoxID());
}

} // namespace ui::tools::presets
