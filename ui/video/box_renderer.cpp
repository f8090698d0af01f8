/*
 * Paints a scene's picture into a widget and, on request, highlights one of its layers. setScene
 * runs or stops a repaint timer; its steps and the live-frame signal both end in update(), and
 * paintEvent then asks the facades for the picture and layers anew. Painting and hit testing share
 * previewRect. A scene ID of 0 or more is stored only when the scenes' facade exists, so code
 * behind a sceneID check uses that facade without testing it.
 */
#include "ui/video/box_renderer.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "libcore/misc/geometry.h"
#include "ui/video/layer_illumination.h"

#include <QPainter>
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
    // Each half is rounded down by itself. A 1920x1080 source in a 400x400 area scales to 400x225,
    // so top is 199 - 112 = 87, with 88 rows left below.
    int const left = area.left() + (area.width() - 1) / 2 - (scaled.width() - 1) / 2;
    int const top = area.top() + (area.height() - 1) / 2 - (scaled.height() - 1) / 2;
    return QRect(QPoint(left, top), scaled);
}

class BoxRenderer::Impl
{
public:
    Impl(BoxRenderer* owner, core::facade::Facades* core)
        : owner(owner), scenes(core ? &core->scenes() : nullptr), layers(core ? &core->layers() : nullptr)
    {}

    // Asked again at each step and frame, so a tile changes its pace by itself when its scene
    // becomes the live one or stops being it.
    bool followsLiveFrames() const { return liveFrames && scenes && sceneID >= 0 && scenes->liveID() == sceneID; }

    // A step of the repaint timer: a tile of the live scene waits for the next live frame, up to two steps more.
    void onStep()
    {
        if (!followsLiveFrames()) {
            owner->update();
            return;
        }
        // Steps 1 and 2 after a paint only count; the third, about 600 ms after it, repaints
        // without a live frame.
        if (++stepsWaiting > 2)
            owner->update();
    }

    void onLiveFrame()
    {
        // Frames arriving before the first step after a paint are passed over, which holds the
        // tile to the timer's pace however fast frames come.
        if (stepsWaiting > 0 && followsLiveFrames())
            owner->update();
    }

    BoxRenderer* const owner;
    core::facade::Scenes* const scenes;
    core::facade::Layers* const layers;
    int sceneID = -1;
    bool liveFrames = false;
    // The timer's steps since the tile last painted.
    int stepsWaiting = 0;
    int focused = 0;
    QColor background = Qt::transparent;
    QTimer repaint;
};

BoxRenderer::BoxRenderer(core::facade::Facades* core, QWidget* parent) : QWidget(parent), d(new Impl(this, core))
{
    // The facade takes the live frame's signal from the video thread onto this one.
    if (d->scenes)
        connect(d->scenes, &core::facade::Scenes::liveFrameRendered, this, [this] { d->onLiveFrame(); });
    // Qt then no longer clears the widget before a paint, so paintEvent must fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->repaint.setInterval(repaintIntervalMs);
    connect(&d->repaint, &QTimer::timeout, this, [this] { d->onStep(); });
}

BoxRenderer::~BoxRenderer()
{
    delete d;
}

void BoxRenderer::setScene(int id)
{
    if (id < 0 || !d->scenes)
        id = -1;
    if (d->sceneID >= 0) {
        d->repaint.stop();
        // Only queues a paint, which runs once the new ID is stored; with -1 this is what wipes
        // the old picture.
        update();
    }
    d->sceneID = id;
    if (id < 0) {
        d->repaint.stop();
        return;
    }
    d->repaint.start();
    update();
}

int BoxRenderer::scene() const
{
    return d->sceneID;
}

void BoxRenderer::setFollowsLiveFrames(bool follows)
{
    d->liveFrames = follows;
}

void BoxRenderer::setFocusedLayer(int layerId)
{
    d->focused = layerId;
    update();
}

int BoxRenderer::focusedLayer() const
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
    if (d->sceneID < 0)
        return {};
    return boxPreviewRect(d->scenes->pictureSize(d->sceneID), QRect(0, 0, width(), height()));
}

bool BoxRenderer::isRepainting() const
{
    return d->repaint.isActive();
}

int BoxRenderer::layerUnderPoint(QPoint const& point) const
{
    if (d->sceneID < 0 || !d->layers)
        return 0;
    QRect const preview = previewRect();
    // A scene without a preview image yet has no area to hit.
    if (preview.isEmpty())
        return 0;
    return d->layers->layerAt(d->sceneID, core::misc::globalPositionToRelative(QPointF(point), QRectF(preview)));
}

void BoxRenderer::paintEvent(QPaintEvent*)
{
    d->stepsWaiting = 0;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Source replaces the old pixels even with a transparent colour, where SourceOver would leave
    // them standing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), d->background);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (d->sceneID < 0)
        return;
    QRect const preview = previewRect();
    // The scene's picture comes scaled to the device pixels it covers and is drawn one to one.
    qreal const ratio = devicePixelRatioF();
    // A 400x225 preview at ratio 2 asks for 800x450 pixels; setting the ratio on the image makes
    // it cover 400x225 again.
    QImage picture = d->scenes->picture(d->sceneID, (QSizeF(preview.size()) * ratio).toSize());
    if (!picture.isNull()) {
        picture.setDevicePixelRatio(ratio);
        painter.drawImage(preview.topLeft(), picture);
    }
    if (!d->focused || !d->layers)
        return;

    std::vector<QRect> rects;
    unsigned long focusedIndex = 0;
    // Index 0 is a valid layer, so a separate flag tells when the focused ID is not in this scene;
    // nothing is highlighted then.
    bool found = false;
    for (core::facade::LayerInfo const& layer : d->layers->layers(d->sceneID)) {
        if (layer.id == d->focused) {
            focusedIndex = static_cast<unsigned long>(rects.size());
            found = true;
        }
        rects.push_back(core::misc::relativePositionToGlobal(layer.geometry, preview));
    }
    if (found)
        drawLayerIllumination(&painter, preview, rects, focusedIndex);
}

} // namespace ui::video

#include "moc_box_renderer.cpp"
