/*
 * Keeps a small row of buttons in the top right corner of one layer, at present an optional lock
 * button. Binding a layer replaces the connections to the layers object, whose signals then
 * refresh the lock icon and the position. Hovering shows or hides the lock, and the row is placed
 * again because its size changes with it.
 */
#include "ui/video/layer_controls/common_buttons.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/controls/iconed_button.h"
#include "ui/helpers/dpi.h"

#include <QHBoxLayout>
#include <QPointer>

namespace ui::video {

class CommonButtons::Impl : public QObject
{
public:
    Impl(CommonButtons* widget, core::facade::Facades* core) : widget(widget), layers(core ? &core->layers() : nullptr)
    {}

    // Reads the current state from the layers and asks for its opposite. The icon is not touched
    // here; it follows lockedChanged.
    void onLockClicked()
    {
        std::optional<core::facade::LayerInfo> const info = layers && layerId ? layers->layer(layerId) : std::nullopt;
        if (info)
            layers->setLocked(layerId, !info->locked);
    }

    void refreshLock(bool locked)
    {
        if (lock)
            lock->activateState(locked ? 1 : 0);
    }

    CommonButtons* const widget;
    QPointer<core::facade::Layers> const layers;
    // Stays null when the feature is off, so each use checks it first.
    ui::controls::IconedButton* lock = nullptr;
    int const marginX = ui::helpers::considerDpiX(8);
    int const marginY = ui::helpers::considerDpiY(8);
    // The bound layer, or 0 for none.
    int layerId = 0;
    bool over = false;
    QMetaObject::Connection lockConnection;
    QMetaObject::Connection geometryConnection;
};

CommonButtons::CommonButtons(QWidget* parent, core::facade::Facades* core)
    : QWidget(parent), d(std::make_unique<Impl>(this, core))
{
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ui::helpers::considerDpiX(8));
    layout->addStretch(1);
    auto const features = core::feature::manager()->uiFeatureManager();
    if (features && features->useLayerLockIconOnLiveRender()) {
        d->lock = new ui::controls::IconedButton(QStringLiteral("video_layer/lock"), this);
        d->lock->hide();
        layout->addWidget(d->lock);
        connect(d->lock, &ui::controls::IconedButton::clicked, d.get(), &Impl::onLockClicked);
    }
    hide();
}

CommonButtons::~CommonButtons() = default;

// Binds the row to a layer. An ID that cannot be found, or missing layers, resets it to 0 and
// hides the row.
void CommonButtons::setLayer(int layerId)
{
    // The old connections go first, or signals would keep arriving for the previously bound layer
    // as well.
    disconnect(d->lockConnection);
    disconnect(d->geometryConnection);
    d->layerId = d->layers ? layerId : 0;
    std::optional<core::facade::LayerInfo> const info = d->layerId ? d->layers->layer(d->layerId) : std::nullopt;
    if (!info) {
        d->layerId = 0;
        hide();
        return;
    }
    int const bound = d->layerId;
    // The signal is emitted with a layer's ID, so the handler ignores those of other layers.
    d->lockConnection =
        connect(d->layers, &core::facade::Layers::lockedChanged, d.get(), [this, bound](int id, bool locked) {
            if (id == bound)
                d->refreshLock(locked);
        });
    d->geometryConnection = connect(d->layers, &core::facade::Layers::geometryChanged, d.get(), [this, bound](int id) {
        if (id == bound)
            updatePosition();
    });
    d->refreshLock(info->locked);
    show();
}

int CommonButtons::layer() const
{
    return d->layerId;
}

void CommonButtons::setMouseOverLayer(bool over)
{
    if (over == d->over)
        return;
    d->over = over;
    // isVisibleTo tells whether the lock would show if this row did, so the comparison also holds
    // while the row itself is hidden.
    if (d->lock && d->lock->isVisibleTo(this) != over) {
        d->lock->setVisible(over);
        updatePosition();
    }
}

// Scales the layer's fractions to the parent and aligns the row's right edge. In a 640x360 parent,
// a layer at 0.5, 0.25 of size 0.5x0.5 ends at x 640 and starts at y 90. With margins of 8 and a
// hint of 24x24 the row lands at 608, 98.
void CommonButtons::updatePosition()
{
    QWidget const* const parent = parentWidget();
    std::optional<core::facade::LayerInfo> const info =
        d->layers && d->layerId ? d->layers->layer(d->layerId) : std::nullopt;
    // Without a layer, a parent or a positive layer size, the row stays where it was.
    if (!info || !parent || info->geometry.width() <= 0 || info->geometry.height() <= 0)
        return;
    QRectF const g = info->geometry;
    double const right = (g.x() + g.width()) * parent->width();
    double const top = g.y() * parent->height();
    QSize const hint = sizeHint();
    int const left = int(right - (d->marginX + hint.width()));
    int const topEdge = int(d->marginY + top);
    setGeometry(left, topEdge, hint.width(), hint.height());
}

ui::controls::IconedButton* CommonButtons::lockButton() const
{
    return d->lock;
}

} // namespace ui::video

#include "moc_common_buttons.cpp"
