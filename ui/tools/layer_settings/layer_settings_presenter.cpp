/*
 * Keeps the view and the Layers facade in step around one held layer ID. Reports from the facade
 * arrive as queued calls and reach the view only if they concern the held layer. Edits go to the
 * facade under that ID and are not echoed to the view here, so the view is refreshed by the
 * facade's reports. updateActiveLayer() is the one place that sets a nonzero ID, and it runs only
 * with facades present, so a nonzero ID also proves that the core pointer is not null.
 */
#include "ui/tools/layer_settings/layer_settings_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/preview.h"
#include "libcore/settings/types/source_type.h"
#include "ui/helpers/video_layer_watcher.h"
#include "ui/tools/layer_settings/i_layer_settings_view.h"

#include <QObject>

#include <algorithm>
#include <optional>

namespace ui::tools::layer_settings {

// A QObject so that it can be the context of the connections: destroying it disconnects them and
// drops queued calls still waiting for it.
class LayerSettingsPresenter::Impl : public QObject
{
public:
    Impl(ILayerSettingsView* view, core::facade::Facades* core) : view(view), core(core), watcher(core)
    {
        // Without facades nothing is connected and layerId stays 0, which keeps the edit methods
        // from dereferencing core.
        if (!core)
            return;
        // Queued: the view refreshes from the event loop once the change that was reported is over.
        auto const queued = Qt::QueuedConnection;
        // The slot asks the watcher for the selection when it runs, so after several quick changes
        // it shows the latest one.
        connect(&watcher, &helpers::VideoLayerWatcher::activeLayerChanged, this, &Impl::updateActiveLayer, queued);
        core::facade::Layers* const layers = &core->layers();
        using core::facade::Layers;
        // The ID is compared when the queued call arrives, not when the signal was sent, so a
        // report about a layer no longer held is dropped. The lambda needs this->view because
        // plain view would name the constructor's parameter, which it does not capture.
        connect(
            layers, &Layers::geometryChanged, this,
            [this](int id, QRectF const& geometry) {
                if (id == layerId && layerId != 0)
                    this->view->showGeometry(frameSize(), geometry);
            },
            queued);
        // Geometry is kept as fractions of the frame, so a new frame size changes the pixel values
        // although the layer did not move: a width of 0.5 is 960 pixels in a 1920 frame and 640 in
        // a 1280 one.
        connect(
            &core->preview(), &core::facade::Preview::frameSizeChanged, this, [this] { showGeometry(); }, queued);
        connect(
            layers, &Layers::transformChanged, this,
            [this](int id, core::facade::LayerTransformInfo const& transform) {
                if (id == layerId && layerId != 0)
                    this->view->showTransform(transform);
            },
            queued);
        connect(
            layers, &Layers::opacityChanged, this,
            [this](int id, int opacity) {
                if (id == layerId && layerId != 0)
                    this->view->showOpacity(opacity);
            },
            queued);
        connect(
            layers, &Layers::cornerRadiusChanged, this,
            [this](int id, float radius) {
                if (id == layerId && layerId != 0)
                    this->view->showCornerRadius(radius);
            },
            queued);
        connect(
            layers, &Layers::lockedChanged, this,
            [this](int id, bool locked) {
                if (id == layerId && layerId != 0)
                    this->view->setGeometryLocked(locked);
            },
            queued);
        connect(
            layers, &Layers::nativeSizeChanged, this,
            [this](int id, bool native) {
                if (id == layerId && layerId != 0)
                    this->view->setNativeSizeButtonVisible(!native);
            },
            queued);
        // The item the layer plays decides the crop button and the source row.
        auto const itemChanged = [this](int id) {
            if (id == layerId && layerId != 0)
                showItem();
        };
        connect(layers, &Layers::activeItemChanged, this, itemChanged, queued);
        connect(layers, &Layers::sourceChanged, this, itemChanged, queued);
        connect(layers, &Layers::nameChanged, this, itemChanged, queued);
        connect(layers, &Layers::playlistChanged, this, itemChanged, queued);
        // Not queued, unlike the others: on the same thread the ID is cleared during the signal
        // itself, so queued reports delivered later no longer match it and edits stop at once.
        connect(layers, &Layers::layerGone, this, [this](int id) {
            if (id == layerId)
                layerId = 0;
        });
        // A layer can still be known to the facade after leaving its scene, so the scene is
        // checked here as well.
        connect(layers, &Layers::layersChanged, this, [this] {
            if (layerId != 0 && !inScene(layerId))
                layerId = 0;
        });
        // Shows a layer that is already selected without waiting for a signal. The view is
        // therefore called while the presenter is still being constructed and must be ready for
        // it.
        updateActiveLayer();
    }

    // Holds the selected layer and shows it whole. Without a selected layer the last one stays, and so do the
    // view's values.
    void updateActiveLayer()
    {
        int const selected = watcher.activeLayer();
        if (selected == 0 || !inScene(selected))
            return;
        layerId = selected;
        std::optional<core::facade::LayerInfo> const info = core->layers().layer(layerId);
        if (!info)
            return;
        view->showGeometry(frameSize(), info->geometry);
        view->showTransform(info->transform);
        // The fallbacks stand in when the facade has no value: full opacity, square corners, and a
        // native size, which hides the button.
        view->showOpacity(core->layers().opacity(layerId).value_or(100));
        view->showCornerRadius(core->layers().cornerRadius(layerId).value_or(0.0f));
        view->setGeometryLocked(info->locked);
        view->setNativeSizeButtonVisible(!core->layers().isNativeSize(layerId).value_or(true));
        showItem(*info);
    }

    void showGeometry()
    {
        if (std::optional<core::facade::LayerInfo> const info = held())
            view->showGeometry(frameSize(), info->geometry);
    }

    void showItem()
    {
        if (std::optional<core::facade::LayerInfo> const info = held())
            showItem(*info);
    }

    void showItem(core::facade::LayerInfo const& info)
    {
        view->setCropVisible(core::video::source::info::canSourceBeCropped(info.kind));
        view->showSource(viewmodel::Source{info.kind, info.name});
    }

    // Looked up on each call instead of cached, so the values are current, and a layer the facade
    // does not know gives nullopt even while layerId is nonzero.
    std::optional<core::facade::LayerInfo> held() const
    {
        return layerId != 0 ? core->layers().layer(layerId) : std::nullopt;
    }

    // Scene 0 counts as a scene; a negative scene ID means the layer is in none.
    bool inScene(int id) const
    {
        std::optional<core::facade::LayerInfo> const info = core->layers().layer(id);
        return info && info->sceneId >= 0;
    }

    QSize frameSize() const { return core->preview().frameSize(); }

    // The held layer's transform with one change, written back whole; nothing without a layer.
    template <typename Change> void changeTransform(Change&& change)
    {
        std::optional<core::facade::LayerInfo> const info = held();
        if (!info)
            return;
        // Starts from the facade's current transform, so changing the zoom, for example, keeps the
        // scale behaviour and the other fields.
        core::facade::LayerTransformInfo transform = info->transform;
        change(transform);
        core->layers().setTransform(layerId, transform);
    }

    ILayerSettingsView* const view;
    core::facade::Facades* const core;
    helpers::VideoLayerWatcher watcher;
    int layerId = 0;
};

LayerSettingsPresenter::LayerSettingsPresenter(ILayerSettingsView* view, core::facade::Facades* core)
    : d(std::make_unique<Impl>(view, core))
{}

LayerSettingsPresenter::~LayerSettingsPresenter() = default;

void LayerSettingsPresenter::stopEdit()
{
    // Tests core and not layerId, because this ends editing for the scene even when no layer is
    // held.
    if (d->core)
        d->core->layers().stopEditingObjects();
}

void LayerSettingsPresenter::changeSource(QList<core::facade::SourceChoice> const& sources)
{
    // An empty list leaves the layer's playlist as it is.
    if (d->layerId != 0 && !sources.isEmpty())
        d->core->layers().placeSources(d->layerId, sources);
}

void LayerSettingsPresenter::setGeometry(int x, int y, int width, int height)
{
    if (d->layerId == 0)
        return;
    QSize const frame = d->frameSize();
    // A frame without width or height would make the divisions below meaningless.
    if (frame.isEmpty())
        return;
    // Doubles, because integer division would cut the fractions to 0. In a 1920x1080 frame, x 480
    // and width 960 become 0.25 and 0.5. Positions outside the frame are not clamped.
    double const fw = frame.width();
    double const fh = frame.height();
    d->core->layers().setGeometry(d->layerId, QRectF(x / fw, y / fh, width / fw, height / fh));
}

void LayerSettingsPresenter::changeRotation(viewmodel::RotateDirection direction)
{
    if (d->layerId == 0)
        return;
    // The same quarter turns as the transform balloon's buttons.
    if (direction == viewmodel::RotateDirection::Clockwise)
        d->core->layers().rotateRight(d->layerId);
    else
        d->core->layers().rotateLeft(d->layerId);
}

void LayerSettingsPresenter::flipHorizontal()
{
    if (d->layerId != 0)
        d->core->layers().flipHorizontal(d->layerId);
}

void LayerSettingsPresenter::flipVertical()
{
    if (d->layerId != 0)
        d->core->layers().flipVertical(d->layerId);
}

void LayerSettingsPresenter::setScaleBehavior(int behavior)
{
    // The value is checked before it enters the transform, so 5 or -1 changes nothing.
    std::vector<int> const behaviors = viewmodel::enumScaleBehaviors();
    if (std::find(behaviors.begin(), behaviors.end(), behavior) == behaviors.end())
        return;
    d->changeTransform([behavior](core::facade::LayerTransformInfo& t) { t.scaleBehavior = behavior; });
}

void LayerSettingsPresenter::setZoomValue(int percent)
{
    // The transform takes a factor: 150 percent becomes 1.5. The range is not checked here.
    d->changeTransform([percent](core::facade::LayerTransformInfo& t) { t.scale = float(percent / 100.0); });
}

void LayerSettingsPresenter::setCornerRadius(int percent)
{
    // The facade takes a fraction, so 25 becomes 0.25; opacity below is passed on in whole
    // percent.
    if (d->layerId != 0)
        d->core->layers().setCornerRadius(d->layerId, float(percent) / 100.0f);
}

void LayerSettingsPresenter::setOpacity(int percent)
{
    if (d->layerId != 0)
        d->core->layers().setOpacity(d->layerId, percent);
}

void LayerSettingsPresenter::fitLayer()
{
    if (d->layerId != 0)
        d->core->layers().fitToNativeSize(d->layerId);
}

int LayerSettingsPresenter::layer() const
{
    return d->layerId;
}

} // namespace ui::tools::layer_settings
