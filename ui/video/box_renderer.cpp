#include "ui/video/box_renderer.h"

#include "libcore/misc/geometry.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "ui/video/layer_illumination.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace ui::video {

namespace {

// Five repaints a second: a tile shows the scene's last preview image, not every composed frame.
constexpr int repaintIntervalMs = 200;

} // namespace

QRect boxPreviewRect(QSize const& source, QRect const& area)
{
    QSize const scaled = source.scaled(area.size(), Qt::KeepAspectRatio);
    int const left = area.left() + (area.width() - 1) / 2 - (scaled.width() - 1) / 2;
    int const top = area.top() + (area.height() - 1) / 2 - (scaled.height() - 1) / 2;
    return QRect(QPoint(left, top), scaled);
}

class BoxRenderer::Impl
{
public:
    explicit Impl(BoxRenderer* owner) : owner(owner) {}

    bool followsLiveFrames() const { return liveFrames && box && box->isLiveBox(); }

    // A step of the repaint timer: a tile of the live scene waits for the next live frame, up to two steps more.
    void onStep()
    {
        if (!followsLiveFrames()) {
            owner->update();
            return;
        }
        if (++stepsWaiting > 2)
            owner->update();
    }

    void onLiveFrame()
    {
        if (stepsWaiting > 0 && followsLiveFrames())
            owner->update();
    }

    BoxRenderer* const owner;
    core::video::box::IBox* box = nullptr;
    core::video::box::ICollection* liveFrames = nullptr;
    QMetaObject::Connection liveFramesConnection;
    // The timer's steps since the tile last painted.
    int stepsWaiting = 0;
    QSharedPointer<core::video::layer::ILayer> focused;
    QColor background = Qt::transparent;
    QTimer repaint;
};

BoxRenderer::BoxRenderer(QWidget* parent) : QWidget(parent), d(new Impl(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->repaint.setInterval(repaintIntervalMs);
    connect(&d->repaint, &QTimer::timeout, this, [this] { d->onStep(); });
}

BoxRenderer::~BoxRenderer()
{
    delete d;
}

void BoxRenderer::setBox(core::video::box::IBox* box)
{
    if (d->box) {
        disconnect(d->box, nullptr, this, nullptr);
        d->repaint.stop();
        update();
    }
    d->box = box;
    if (!box) {
        d->repaint.stop();
        return;
    }
    d->repaint.start();
    update();
}

core::video::box::IBox* BoxRenderer::box() const
{
    return d->box;
}

void BoxRenderer::setLiveFrames(core::video::box::ICollection* collection)
{
    if (collection == d->liveFrames)
        return;
    disconnect(d->liveFramesConnection);
    d->liveFrames = collection;
    // The signal comes from the video thread; the tile takes it on its own.
    if (collection)
        d->liveFramesConnection = connect(
            collection, &core::video::box::ICollection::liveFrameRendered, this, [this] { d->onLiveFrame(); },
            Qt::QueuedConnection);
}

void BoxRenderer::setFocusedLayer(QSharedPointer<core::video::layer::ILayer> const& layer)
{
    d->focused = layer;
    update();
}

QSharedPointer<core::video::layer::ILayer> BoxRenderer::focusedLayer() const
{
    return d->focused;
}

void BoxRenderer::setBackgroundColor(QColor const& color)
{
    d->background = color;
    update();
}

QColor BoxRenderer::backgroundColor() const
{
    return d->background;
}

QRect BoxRenderer::previewRect() const
{
    if (!d->box)
        return {};
    return boxPreviewRect(d->box->previewSize(), QRect(0, 0, width(), height()));
}

bool BoxRenderer::isRepainting() const
{
    return d->repaint.isActive();
}

QSharedPointer<core::video::layer::ILayer> BoxRenderer::layerUnderPoint(QPoint const& point) const
{
    if (!d->box)
        return {};
    QRect const preview = previewRect();
    // A scene without a preview image yet has no area to hit.
    if (preview.isEmpty())
        return {};
    return d->box->layerAtPoint(core::misc::globalPositionToRelative(QPointF(point), QRectF(preview)));
}

void BoxRenderer::paintEvent(QPaintEvent*)
{
    d->stepsWaiting = 0;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), d->background);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!d->box)
        return;
    QRect const preview = previewRect();
    d->box->drawPreview(&painter, QRectF(preview));
    if (!d->focused)
        return;

    std::vector<QRect> rects;
    unsigned long focusedIndex = 0;
    bool found = false;
    for (auto const& layer : d->box->layers()) {
        if (layer == d->focused) {
            focusedIndex = static_cast<unsigned long>(rects.size());
            found = true;
        }
        rects.push_back(core::misc::relativePositionToGlobal(layer->geometry(), preview));
    }
    if (found)
        drawLayerIllumination(&painter, preview, rects, focusedIndex);
}

} // namespace ui::video

#include "moc_box_renderer.cpp"
