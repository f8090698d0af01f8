#include "libcore/video/chromakey/pipette.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/misc/geometry.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/mouse/i_mouse_manager.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>

#include <atomic>
#include <mutex>

namespace core::video::chromakey {

struct Pipette::Impl
{
    explicit Impl(core::video::ICore* videoCore) : core(videoCore) {}

    // Null until the engine has built its scenes.
    mouse::IMouseManager* mouseManager() const
    {
        box::ICollection* const collection = core ? core->boxCollection() : nullptr;
        return collection ? collection->mouseManager() : nullptr;
    }

    // Under downloaderMutex, on the composing thread with the context current.
    void sampleTexture(media::TextureSample const& frame, render::IContext& context)
    {
        QPoint pixel;
        {
            std::lock_guard<std::mutex> locker(mutex);
            pixel = core::misc::relativePositionToGlobal(position, frame.rect());
        }
        if (!pixelDownloader) {
            if (auto const factory = context.factory())
                pixelDownloader.reset(factory->createPixelDownloader());
            if (!pixelDownloader)
                return;
        }
        // The downloader answers opaque black for a point outside the texture, and that is what is shown then.
        QColor const sampled = pixelDownloader->getPixel(pixel, frame.texture());
        std::lock_guard<std::mutex> locker(mutex);
        color = sampled;
    }

    // Under the mutex.
    void sampleImage(QImage const& image)
    {
        QPoint const pixel = core::misc::relativePositionToGlobal(position, image.rect());
        if (!image.rect().contains(pixel))
            return;
        QColor sampled = image.pixelColor(pixel);
        sampled.setAlpha(255);
        color = sampled;
    }

    // A standard mutex, whose ordering ThreadSanitizer follows.
    mutable std::mutex mutex;
    core::video::ICore* const core;
    std::atomic<bool> enabled{false};
    std::atomic<bool> hovered{false};
    QColor color = QColor::fromRgb(0, 0, 0, 0);
    // Outside the layer, so that nothing is sampled before the first move.
    QPointF position{-1.0, -1.0};

    // Made on the first texture frame and kept as long as the pipette.
    std::mutex downloaderMutex;
    std::shared_ptr<render::IPixelDownloader> pixelDownloader;
};

Pipette::Pipette(core::video::ICore* core) : d(std::make_unique<Impl>(core)) {}

Pipette::~Pipette() = default;

void Pipette::setEnabled(bool enabled)
{
    d->enabled = enabled;
    mouse::IMouseManager* const manager = d->mouseManager();
    if (!manager)
        return;
    if (enabled)
        manager->setMouseMode(mouse::Mode::PickingKeyColor);
    else if (manager->mouseMode() == mouse::Mode::PickingKeyColor)
        // Another tool that took the mode meanwhile keeps it.
        manager->setMouseMode(mouse::Mode::Normal);
}

bool Pipette::isEnabled() const
{
    return d->enabled;
}

core::misc::CursorShape Pipette::cursorShape() const
{
    return d->enabled ? core::misc::CursorShape::Pipette : core::misc::CursorShape::Arrow;
}

void Pipette::mouseEnterEvent()
{
    d->hovered = true;
}

void Pipette::mouseLeaveEvent()
{
    d->hovered = false;
}

void Pipette::mouseMoveEvent(QPointF const& position)
{
    if (!d->enabled)
        return;
    std::lock_guard<std::mutex> locker(d->mutex);
    d->position = position;
}

bool Pipette::mouseLeftButtonPressEvent(QPointF const&)
{
    if (!d->enabled)
        return false;
    // The colour is the one last sampled at the last move, not at the click.
    QColor picked;
    {
        std::lock_guard<std::mutex> locker(d->mutex);
        picked = d->color.toHsl();
    }
    emit colorPicked(picked);
    return true;
}

void Pipette::mouseLeftButtonReleaseEvent(QPointF const&) {}

void Pipette::drawForUser(QPainter* painter, QRectF const& rect) const
{
    if (!painter || !d->hovered || !d->enabled)
        return;
    std::lock_guard<std::mutex> locker(d->mutex);
    QPointF const centre = core::misc::relativePositionToGlobal(d->position, rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(QBrush(d->color, Qt::SolidPattern));
    painter->setPen(QPen(QColor(255, 255, 255, 100)));
    painter->drawEllipse(QRectF(centre.x() - 15.0, centre.y() - 15.0, 30.0, 30.0));
    painter->restore();
}

void Pipette::updateColor(QImage* image)
{
    if (!image || !d->enabled)
        return;
    std::lock_guard<std::mutex> locker(d->mutex);
    d->sampleImage(*image);
}

void Pipette::updateColor(std::shared_ptr<core::media::IVideoSample> const& frame)
{
    if (!frame || !d->enabled)
        return;
    render::IContext* const context = d->core ? d->core->uiContext() : nullptr;
    if (frame->m_sampleType != core::media::VideoSampleType::Texture) {
        auto const* sample = dynamic_cast<core::media::ImageSample const*>(frame.get());
        if (!sample)
            return;
        std::lock_guard<std::mutex> locker(d->mutex);
        d->sampleImage(sample->image());
        return;
    }
    // Without GPU acceleration there is nothing to read a texture back with: the colour stays.
    auto const* texture = dynamic_cast<core::media::TextureSample const*>(frame.get());
    if (!texture || !context || !context->isGpuAccelerated())
        return;
    std::lock_guard<std::mutex> locker(d->downloaderMutex);
    d->sampleTexture(*texture, *context);
}

} // namespace core::video::chromakey

#include "moc_pipette.cpp"
