#include "libcore/video/source/pool.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/misc/read_write_lockers.h"
#include "libcore/video/helpers/deferred_canvas.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/source/none_source.h"
#include "libcore/video/source/source.h"
#include "libcore/video/transition/engine.h"
#include "libcore/video/transition/transition.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QReadWriteLock>

#include <exception>
#include <utility>
#include <vector>

namespace core::video::source {

namespace {

// Keeps the UI render context current for a scope, so that sources holding GPU resources free them in the context
// they were made in. Nothing to bind on the software pipeline. A context that was current already stays current:
// the caller (a render pass on the UI thread) goes on drawing in it.
class UiContextBinding
{
public:
    explicit UiContextBinding(ICore* core) : m_context(core ? core->uiContext() : nullptr)
    {
        m_bound = m_context && m_context->isGpuAccelerated() && !m_context->isCurrent() && m_context->makeCurrent();
    }
    ~UiContextBinding()
    {
        if (m_bound)
            m_context->doneCurrent();
    }

    UiContextBinding(UiContextBinding const&) = delete;
    UiContextBinding& operator=(UiContextBinding const&) = delete;

private:
    render::IContext* const m_context;
    bool m_bound = false;
};

media::ITexture* textureOf(std::shared_ptr<media::IVideoSample> const& sample)
{
    auto* const textureSample = dynamic_cast<media::TextureSample*>(sample.get());
    return textureSample ? textureSample->texture() : nullptr;
}

QImage* imageOf(std::shared_ptr<media::IVideoSample> const& sample)
{
    auto* const imageSample = dynamic_cast<media::ImageSample*>(sample.get());
    return imageSample ? &imageSample->image() : nullptr;
}

// A GPU sample of that size, made once and resized when the layer's size changes.
bool prepareSample(std::shared_ptr<media::IVideoSample>& sample, render::IFactory& factory, int width, int height)
{
    if (!sample)
        sample.reset(factory.createSample(unsigned(width), unsigned(height), nullptr));
    else if (sample->size() != QSize(width, height))
        sample->resize(QSize(width, height));
    return bool(sample);
}

void preparePicture(QImage& picture, int width, int height)
{
    if (picture.size() != QSize(width, height) || picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
}

} // namespace

struct Pool::Impl
{
    Impl(Pool* q, ICore* core) : q(q), core(core), current(QSharedPointer<None>::create(core, -1)) {}

    // Both ends of the change. Under the write lock; the caller announces it once the lock is released.
    void startTransition(QSharedPointer<Source> const& from, QSharedPointer<Source> const& to)
    {
        outgoing = from;
        incoming = to;
        engine.start(transition.type(), transition.duration());
    }

    void onTransitionFinished();
    void drawDirect(std::shared_ptr<media::IVideoSample> const& given,
                    std::shared_ptr<media::IVideoSample> const& target, QRectF const& rect,
                    LayerTransform const& transform, render::IContext* context, QSizeF* sourceSize, QRect* paintedRect,
                    helpers::DeferredCanvas* deferred = nullptr);
    void drawTransition(std::shared_ptr<media::IVideoSample> const& target, QRectF const& rect,
                        LayerTransform const& transform, render::IContext* context, QRect* paintedRect);
    IPainter* painterFor(std::shared_ptr<IPainter>& painter, render::IContext* context);

    Pool* const q;
    bool focus = false;
    // Weak: a layer the interface still holds may be released after the engine is gone, and then there is no UI
    // context left to bind (the engine freed its GPU resources with it).
    QPointer<ICore> const core;
    // The running transition's target and the source it leaves; both null while none runs, which is what the video
    // and audio threads go by (the engine's own running flag is not theirs to read).
    QSharedPointer<Source> incoming;
    QSharedPointer<Source> outgoing;
    QSharedPointer<Source> current;
    QImage outgoingPicture;
    QImage incomingPicture;
    transition::Transition transition;
    transition::Engine engine;
    // Written on the UI thread to switch sources, read by drawing and sound. Not recursive: nothing that runs under
    // it may call back into the pool.
    QReadWriteLock lock;
    std::shared_ptr<IPainter> layerPainter;
    std::shared_ptr<IPainter> transitionPainter;
    std::shared_ptr<media::IVideoSample> incomingSample;
    std::shared_ptr<media::IVideoSample> outgoingSample;
    std::shared_ptr<media::IVideoSample> composedSample;
    bool active = true;
};

void Pool::Impl::onTransitionFinished()
{
    if (!incoming)
        return;
    QSharedPointer<Source> leaving;
    bool const done = incoming == current;
    if (done) {
        core::misc::WriteLocker locker(lock);
        leaving = std::move(outgoing);
        outgoing.reset();
        incoming.reset();
    } else {
        // The current source changed while the transition ran: go on from the source just reached to the latest
        // one. Those set in between are no longer held and go without being shown.
        current->setActive(active);
        core::misc::WriteLocker locker(lock);
        leaving = std::move(outgoing);
        startTransition(incoming, current);
    }
    {
        UiContextBinding binding(core.data());
        if (leaving && leaving != current && leaving != incoming)
            leaving->setActive(false);
        leaving.reset();
    }
    if (done)
        emit q->transitionFinished();
    else
        emit q->transitionStarted();
}

IPainter* Pool::Impl::painterFor(std::shared_ptr<IPainter>& painter, render::IContext* context)
{
    if (!painter) {
        std::shared_ptr<render::IFactory> const factory = context->factory();
        if (factory)
            painter.reset(factory->createPainter(nullptr));
    }
    return painter.get();
}

void Pool::Impl::drawDirect(std::shared_ptr<media::IVideoSample> const& given,
                            std::shared_ptr<media::IVideoSample> const& target, QRectF const& rect,
                            LayerTransform const& transform, render::IContext* context, QSizeF* sourceSize,
                            QRect* paintedRect, helpers::DeferredCanvas* deferred)
{
    auto const paint = [&](IPainter* painter) {
        if (given && current->state() == Source::Ready)
            painter->drawSample(rect, given, paintedRect);
        else
            current->draw(painter, rect, sourceSize, paintedRect);
    };
    if (context && context->isGpuAccelerated()) {
        if (deferred)
            deferred->flush();
        IPainter* const painter = painterFor(layerPainter, context);
        if (!painter)
            return;
        painter->setLayerTransform(transform);
        painter->resetTexture(textureOf(target));
        paint(painter);
        return;
    }
    QImage* const image = imageOf(target);
    if (!image)
        return;
    helpers::Painter painter(image);
    painter.setDeferredCanvas(deferred);
    painter.setLayerTransform(transform);
    paint(&painter);
}

void Pool::Impl::drawTransition(std::shared_ptr<media::IVideoSample> const& target, QRectF const& rect,
                                LayerTransform const& transform, render::IContext* context, QRect* paintedRect)
{
    // The buffers have whole pixels; the sources still draw into the layer's exact size.
    int const width = int(rect.width());
    int const height = int(rect.height());
    QRectF const area(0, 0, rect.width(), rect.height());
    if (width <= 0 || height <= 0)
        return;

    if (context && context->isGpuAccelerated()) {
        std::shared_ptr<render::IFactory> const factory = context->factory();
        if (!factory || !prepareSample(incomingSample, *factory, width, height) ||
            !prepareSample(outgoingSample, *factory, width, height) ||
            !prepareSample(composedSample, *factory, width, height))
            return;
        IPainter* const painter = painterFor(transitionPainter, context);
        IPainter* const layer = painterFor(layerPainter, context);
        if (!painter || !layer)
            return;
        // Each source gets the layer's geometry; its filter is applied once, to the composed picture.
        LayerTransform geometry = transform;
        geometry.gpuLayerTransform = nullptr;
        painter->setLayerTransform(geometry);
        if (engine.needBackground()) {
            outgoingSample->clear(QColor(0, 0, 0, 0));
            painter->resetTexture(textureOf(outgoingSample));
            outgoing->draw(painter, area, nullptr, nullptr);
        }
        if (engine.needForeground()) {
            incomingSample->clear(QColor(0, 0, 0, 0));
            painter->resetTexture(textureOf(incomingSample));
            incoming->draw(painter, area, nullptr, nullptr);
        }
        try {
            engine.draw(composedSample, QRect(0, 0, width, height), incomingSample, outgoingSample, context);
        } catch (std::exception const&) {
            // A back-end without a transition renderer: show the source being changed to rather than nothing.
            drawDirect(nullptr, target, rect, transform, context, nullptr, paintedRect);
            return;
        }
        LayerTransform filterOnly;
        filterOnly.gpuLayerTransform = transform.gpuLayerTransform;
        layer->setLayerTransform(filterOnly);
        layer->resetTexture(textureOf(target));
        layer->drawSample(rect, composedSample, paintedRect);
        return;
    }

    QImage* const image = imageOf(target);
    if (!image)
        return;
    preparePicture(outgoingPicture, width, height);
    preparePicture(incomingPicture, width, height);
    {
        helpers::Painter painter(&outgoingPicture);
        painter.setLayerTransform(transform);
        outgoing->draw(&painter, area, nullptr, nullptr);
    }
    {
        helpers::Painter painter(&incomingPicture);
        painter.setLayerTransform(transform);
        incoming->draw(&painter, area, nullptr, nullptr);
    }
    QRect const placed(int(rect.x()), int(rect.y()), width, height);
    {
        QPainter painter(image);
        engine.draw(&painter, placed, incomingPicture, outgoingPicture);
    }
    if (paintedRect)
        *paintedRect = placed.intersected(image->rect());
}

Pool::Pool(ICore* core) : d(std::make_unique<Impl>(this, core))
{
    connect(&d->engine, &transition::Engine::finished, this, [this] { d->onTransitionFinished(); });
}

Pool::~Pool()
{
    UiContextBinding binding(d->core.data());
    QSharedPointer<Source> incoming;
    QSharedPointer<Source> outgoing;
    QSharedPointer<Source> current;
    {
        core::misc::WriteLocker locker(d->lock);
        incoming = std::move(d->incoming);
        outgoing = std::move(d->outgoing);
        current = std::move(d->current);
    }
    incoming.reset();
    outgoing.reset();
    current.reset();
    d->layerPainter.reset();
    d->transitionPainter.reset();
    d->incomingSample.reset();
    d->outgoingSample.reset();
    d->composedSample.reset();
    d.reset();
}

void Pool::setSource(QSharedPointer<Source> source)
{
    if (!source)
        source = QSharedPointer<None>::create(d->core.data(), -1);
    if (source == d->current)
        return;
    bool const start = !d->incoming;
    // Before it can be drawn, and outside the lock: receivers of activeChanged may call back into the pool.
    if (start)
        source->setActive(d->active);
    QSharedPointer<Source> previous;
    {
        core::misc::WriteLocker locker(d->lock);
        previous = std::exchange(d->current, source);
        if (d->focus) {
            previous->setFocus(false);
            source->setFocus(true);
        }
        if (start)
            d->startTransition(previous, source);
    }
    // While a transition runs, a source that was waiting for it and is replaced now goes here unseen.
    if (!start && previous != d->incoming) {
        UiContextBinding binding(d->core.data());
        previous.reset();
    }
    previous.reset();
    if (start)
        emit transitionStarted();
}

QSharedPointer<Source> Pool::source() const
{
    return d->current;
}

transition::Transition& Pool::transition() const
{
    return d->transition;
}

void Pool::setFocus(bool focus)
{
    if (d->focus == focus)
        return;
    d->focus = focus;
    d->current->setFocus(focus);
}

void Pool::setActive(bool active)
{
    if (d->active == active)
        return;
    d->active = active;
    d->current->setActive(active);
}

void Pool::draw(std::shared_ptr<media::IVideoSample> const& target, QRectF const& rect, LayerTransform const& transform,
                render::IContext* context, QSizeF* sourceSize, QRect* paintedRect, helpers::DeferredCanvas* deferred)
{
    if (!target)
        return;
    core::misc::ReadLocker locker(d->lock);
    if (!d->incoming || d->engine.isCutType()) {
        d->drawDirect(nullptr, target, rect, transform, context, sourceSize, paintedRect, deferred);
        return;
    }
    if (deferred)
        deferred->flush();
    d->drawTransition(target, rect, transform, context, paintedRect);
}

void Pool::drawImage(std::shared_ptr<media::IVideoSample> const& sample,
                     std::shared_ptr<media::IVideoSample> const& target, QRectF const& rect,
                     LayerTransform const& transform, render::IContext* context)
{
    if (!sample || !target)
        return;
    // The lock keeps the current source alive and in place while it is read on the video thread.
    core::misc::ReadLocker locker(d->lock);
    d->drawDirect(sample, target, rect, transform, context, nullptr, nullptr);
}

void Pool::readAudio(float* buffer, unsigned int frames)
{
    if (!buffer || frames == 0)
        return;
    core::misc::ReadLocker locker(d->lock);
    if (!d->incoming) {
        d->current->readAudio(buffer, frames);
        return;
    }
    std::vector<float> outgoing(std::size_t(frames) * 2, 0.0f);
    d->outgoing->readAudio(outgoing.data(), frames);
    d->incoming->readAudio(buffer, frames);
    d->engine.mergeAudio(buffer, buffer, outgoing.data(), frames);
}

bool Pool::hasAudio() const
{
    return d->current->hasAudio() || (d->incoming && d->incoming->hasAudio()) ||
           (d->outgoing && d->outgoing->hasAudio());
}

} // namespace core::video::source

#include "moc_pool.cpp"
