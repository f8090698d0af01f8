#include "ui/tools/presets/video_preset_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "core/facade/scenes.h"
#include "libcore/video/pip/type.h"
#include "ui/tools/presets/i_video_preset_view.h"

#include <QList>
#include <QObject>
#include <QVector>

#include <algorithm>

namespace ui::tools::presets {

namespace {

QList<int> toggledOrder(QList<int> layers, bool reversed)
{
    if (reversed)
        std::reverse(layers.begin(), layers.end());
    return layers;
}

} // namespace

class VideoPresetPresenter::Impl : public QObject
{
public:
    Impl(IVideoPresetView* view, core::facade::Facades* core, int sceneId) : view(view), core(core), sceneId(sceneId) {}

    bool exists() const { return core && core->scenes().exists(sceneId); }

    // In the free layout the layer drawn last is the top row; every other layout lists its layers in order from the
    // top.
    bool showsLayersReversed(int layerCount) const
    {
        return core && core->layers().pipMode(sceneId) == core::video::pip::FreePip && layerCount >= 2;
    }

    void updateName()
    {
        if (std::optional<core::facade::SceneInfo> const scene = core ? core->scenes().scene(sceneId) : std::nullopt)
            view->setBoxName(scene->name);
    }

    QList<int> objectIds() const
    {
        QList<int> ids;
        if (core)
            for (core::facade::ObjectInfo const& object : core->objects().objects(sceneId))
                ids << object.id;
        return ids;
    }

    void updateObjectList()
    {
        if (!exists())
            return;
        QList<int> const objects = objectIds();
        int const n = objects.size();
        while (objectRows.size() < n)
            objectRows.append(view->addObjectItem());
        while (objectRows.size() > n) {
            if (n != 0)
                moveSelectionOffLeavingRows(objects);
            view->removeObjectItem(objectRows.takeLast());
        }
        for (int i = 0; i < n; ++i)
            view->setObjectItem(objectRows.at(n - 1 - i), objects.at(i));
        updateSelection();
    }

    // Rows still show the objects of before the change here. The selection goes to the row above the selected
    // one, or below it from the top row; an object that has already left the scene is never made the selection.
    void moveSelectionOffLeavingRows(QList<int> const& remaining)
    {
        int const selected = core->objects().selection().objectId;
        if (selected == 0)
            return;
        for (int row = 0; row < objectRows.size(); ++row) {
            if (view->objectItem(objectRows.at(row)) != selected)
                continue;
            int next = 0;
            if (row > 0)
                next = view->objectItem(objectRows.at(row - 1));
            else if (row + 1 < objectRows.size())
                next = view->objectItem(objectRows.at(row + 1));
            if (next != 0 && remaining.contains(next))
                core->objects().selectObject(next);
            return;
        }
    }

    QList<int> layersInDisplayOrder() const
    {
        QList<int> const layers = core ? core->layers().order(sceneId) : QList<int>();
        return toggledOrder(layers, showsLayersReversed(layers.size()));
    }

    void updatePIP()
    {
        if (!exists())
            return;
        QList<int> const shown = layersInDisplayOrder();
        while (layerRows.size() < shown.size())
            layerRows.append(view->addLayerItem(sceneId));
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
        if (!exists())
            return;
        core::facade::Selection const selection = core->objects().selection();
        if (selection.objectId != 0) {
            for (int const id : qAsConst(objectRows)) {
                if (view->objectItem(id) == selection.objectId)
                    view->setObjectItemSelected(id, true);
            }
            return;
        }
        if (selection.layerId == 0 || core->objects().selectedScene() != sceneId)
            return;
        VideoLayerState const state =
            core->scenes().liveID() == sceneId ? VideoLayerState::SelectedLive : VideoLayerState::SelectedNotLive;
        for (int const id : qAsConst(layerRows)) {
            if (view->layerItem(id) == selection.layerId)
                view->setLayerItemState(id, state);
        }
    }

    void connectFacades()
    {
        if (!core)
            return;
        connect(&core->objects(), &core::facade::Objects::selectionChanged, this, &Impl::updateSelection);
        // Names and layers follow queued: a row's own request may change the layers while its handler still runs.
        connect(
            &core->scenes(), &core::facade::Scenes::renamed, this,
            [this](int id) {
                if (id == sceneId)
                    updateName();
            },
            Qt::QueuedConnection);
        connect(
            &core->layers(), &core::facade::Layers::layersChanged, this,
            [this](int id) {
                if (id == sceneId)
                    updatePIP();
            },
            Qt::QueuedConnection);
        // The display order depends on the layout, and a switch that keeps the number of layers says nothing else.
        connect(
            &core->layers(), &core::facade::Layers::pipModeChanged, this,
            [this](int id) {
                if (id == sceneId)
                    updatePIP();
            },
            Qt::QueuedConnection);
        connect(&core->objects(), &core::facade::Objects::sceneObjectsChanged, this, [this](int id) {
            if (id == sceneId)
                updateObjectList();
        });
    }

    IVideoPresetView* const view;
    core::facade::Facades* const core;
    // A scene gone before its preset is replaced answers nothing; the rows then stay as they were.
    int const sceneId;
    QVector<int> objectRows;
    QVector<int> layerRows;
};

VideoPresetPresenter::VideoPresetPresenter(IVideoPresetView* view, core::facade::Facades* core, int sceneId)
    : d(std::make_unique<Impl>(view, core, sceneId))
{
    view->createHeader(sceneId);
    d->updateName();
    d->connectFacades();
    d->updateObjectList();
    d->updatePIP();
}

VideoPresetPresenter::~VideoPresetPresenter() = default;

void VideoPresetPresenter::selectLayer(int layerId)
{
    if (d->core)
        d->core->layers().selectLayer(layerId);
}

void VideoPresetPresenter::editLayer(int layerId)
{
    if (d->core)
        d->core->layers().editLayer(layerId);
}

void VideoPresetPresenter::selectObject(int objectId)
{
    if (d->core)
        d->core->objects().selectObject(objectId);
}

void VideoPresetPresenter::editObject(int objectId)
{
    if (d->core)
        d->core->objects().editObject(objectId);
}

void VideoPresetPresenter::removeObject(int objectId)
{
    if (d->core)
        d->core->objects().removeObject(objectId);
}

void VideoPresetPresenter::removeLayer(int layerId)
{
    // A row without a layer, or one still showing a layer the scene no longer holds, must not clear the scene.
    if (!d->core || layerId <= 0)
        return;
    QList<int> const layers = d->core->layers().order(d->sceneId);
    if (!layers.contains(layerId))
        return;
    if (layers.size() > 1)
        d->core->layers().removeLayer(layerId);
    else
        d->core->scenes().clear(d->sceneId);
}

void VideoPresetPresenter::changeObjectPos(int objectId, int rows)
{
    if (!d->core || objectId <= 0)
        return;
    int const index = d->objectIds().indexOf(objectId);
    if (index < 0)
        return;
    // Rows show the list from its end, and a drop below the object's own row lands one row higher once the row
    // has left its place.
    d->core->objects().moveObject(objectId, rows > 0 ? index - rows + 1 : index - rows);
}

void VideoPresetPresenter::changeLayerPos(int layerId, int dropRow)
{
    if (!d->core || layerId <= 0)
        return;
    core::facade::Layers& layers = d->core->layers();
    QList<int> shown = d->layersInDisplayOrder();
    if (!shown.contains(layerId))
        return;
    bool const reversed = d->showsLayersReversed(shown.size());
    int const row = std::max(dropRow, 0);
    if (row < d->layerRows.size() && row < shown.size()) {
        int const before = shown.at(row);
        if (before == layerId || !shown.removeOne(layerId))
            return;
        shown.insert(shown.indexOf(before), layerId);
        layers.setOrder(d->sceneId, toggledOrder(shown, reversed));
    } else if (layers.pipMode(d->sceneId) != core::video::pip::FreePip) {
        shown.removeOne(layerId);
        layers.setOrder(d->sceneId, shown);
    } else {
        layers.setOrder(d->sceneId, {layerId});
    }
}

void VideoPresetPresenter::transToPreview()
{
    if (d->core)
        d->core->scenes().transTo(d->core->scenes().previewID());
}

void VideoPresetPresenter::closePreview()
{
    if (d->core)
        d->core->scenes().setPreview(d->core->scenes().liveID());
}

} // namespace ui::tools::presets
