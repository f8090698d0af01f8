/*
 * Turns a platform display stream into frames handed to one callback. start() checks the request
 * against the display's bounds, works out the output size and opens a stream; the stream's handler
 * wraps each complete surface in a frame and posts it to the callback queue, which delivers it
 * unless its stream has been told to stop meanwhile. One mutex guards the current stream and the
 * list of running ones. A context leaves that list when its stream reports Stopped, and
 * waitFinished() waits for the list to empty before it flushes the queue.
 */
#include "libcore/media/desktop/x11/display_capturer.h"

#include "libcore/media/desktop/x11/display_helpers.h"
#include "platform/executor/serial_queue.h"
#include "platform/screen/display_stream.h"

#include <QVector>
#include <condition_variable>
#include <mutex>

#include <atomic>

namespace core::media::desktop::x11 {

namespace {

// Both the buffer count given to each stream and the answer of maxFrames(), so the two cannot
// drift apart.
constexpr int queueDepth = 5;

// The delivery thread: what it has not delivered when the capturer goes is dropped.
platform::executor::SerialQueue::Options callbackQueueOptions()
{
    platform::executor::SerialQueue::Options options;
    options.name = "queue.Callback.DisplayCapturer";
    return options;
}

class DisplayFrame final : public IDisplayFrame
{
public:
    DisplayFrame(QRect const& sourceRect, std::shared_ptr<platform::screen::Surface> surface,
                 video::render::IContext* context)
        : m_sourceRect(sourceRect), m_surface(std::move(surface)), m_context(context)
    {}

    QRect sourceRect() const override { return m_sourceRect; }
    QSize size() const override { return QSize(m_surface->width(), m_surface->height()); }
    // The Metal back-end, the only one that could wrap the buffer in a texture, has no device on this platform.
    media::ITexture* texture() const override { return nullptr; }

    QImage image() const override
    {
        // The image keeps the surface, and with it the ring buffer, until its last copy goes.
        auto* holder = new std::shared_ptr<platform::screen::Surface>(m_surface);
        return QImage(
            m_surface->data(), m_surface->width(), m_surface->height(), m_surface->bytesPerRow(),
            QImage::Format_ARGB32_Premultiplied,
            [](void* info) { delete static_cast<std::shared_ptr<platform::screen::Surface>*>(info); }, holder);
    }

private:
    QRect m_sourceRect;
    std::shared_ptr<platform::screen::Surface> m_surface;
    [[maybe_unused]] video::render::IContext* m_context;
};

// What one stream needs while it runs. The stopped flag is atomic because the delivery thread
// reads it without taking the Impl mutex.
struct StreamContext
{
    DisplayCapturer::StreamDesc desc;
    DisplayCapturer::FrameCallback callback;
    std::unique_ptr<platform::screen::DisplayStream> stream;
    std::atomic<bool> stopped{false};
};

} // namespace

struct DisplayCapturer::Impl : std::enable_shared_from_this<DisplayCapturer::Impl>
{
    std::mutex mutex;
    std::condition_variable allStopped;
    video::render::IContext* context = nullptr;
    std::shared_ptr<StreamContext> current;
    // Holds each started context until its stream reports Stopped, so a stream that is winding
    // down is in here but no longer in current.
    QVector<std::shared_ptr<StreamContext>> running;
    // Declared last and therefore destroyed first, while the members above still exist.
    platform::executor::SerialQueue callbackQueue{callbackQueueOptions()};

    // Mutex held.
    void stopCurrent()
    {
        if (!current)
            return;
        // The flag is set before the stream is told to stop, so frames already queued, or still
        // arriving while it winds down, are skipped at delivery.
        current->stopped.store(true);
        current->stream->stop();
        current.reset();
    }

    // Also covers a stream that ended without stopCurrent(), in which case current still points to
    // it. The handler that calls this holds its own reference, so removing the entry does not
    // destroy the context under the mutex.
    void onStopped(StreamContext* context)
    {
        std::unique_lock<std::mutex> locker(mutex);
        // Backwards, so that a removal does not shift entries not yet visited.
        for (int i = running.size() - 1; i >= 0; --i) {
            if (running[i].get() == context)
                running.remove(i);
        }
        if (current.get() == context)
            current.reset();
        if (running.isEmpty())
            allStopped.notify_all();
    }
};

DisplayCapturer::DisplayCapturer(video::render::IContext* context)
{
    auto impl = std::make_shared<Impl>();
    // Without a delivery thread d stays null, which start(), stopAsync() and waitFinished() each
    // check for.
    if (!impl->callbackQueue.isValid())
        return;
    impl->context = context;
    d = std::move(impl);
}

DisplayCapturer::~DisplayCapturer()
{
    stopAsync();
}

bool DisplayCapturer::start(StreamDesc const& desc, FrameCallback const& callback)
{
    if (!callback || !d)
        return false;
    QRect const bounds = getDisplayGeometry(desc.displayId);
    if (bounds.isNull() || bounds.width() < 0 || bounds.height() < 0)
        return false;
    QSize size = bounds.size();
    QRect const source = desc.sourceRect.isValid() ? desc.sourceRect : QRect(QPoint(0, 0), bounds.size());
    if (desc.sourceRect.isValid()) {
        // Touching the display's edge is allowed: on a 1920x1080 display a 960x1080 source at x
        // 960 passes, and the same size at x 961 is refused.
        if (!QRect(0, 0, bounds.width(), bounds.height()).contains(desc.sourceRect, false))
            return false;
        size = desc.sourceRect.size();
    }
    // Taking the smaller value per side keeps scaled() from enlarging the picture. A 1920x1080
    // source with a maximum of 1280x1280 gets the bound 1280x1080 and comes out as 1280x720.
    if (desc.maxSize.width() >= 0 && desc.maxSize.height() >= 0) {
        QSize const bound(qMin(desc.maxSize.width(), size.width()), qMin(desc.maxSize.height(), size.height()));
        size = size.scaled(bound, Qt::KeepAspectRatio);
    }
    // Reached with a maximum of 0 on either side, or one so small that a side rounds down to 0,
    // such as 1x1 for a 1920x1080 source.
    if (size.isEmpty())
        return false;

    // The source is display-local while the stream wants desktop coordinates: for a display at x
    // 1920, a source at x 100 is captured from x 2020.
    platform::screen::DisplayStream::Options options;
    options.x = bounds.x() + source.x();
    options.y = bounds.y() + source.y();
    options.width = source.width();
    options.height = source.height();
    options.outputWidth = size.width();
    options.outputHeight = size.height();
    options.showCursor = desc.showCursor;
    options.minFrameTimeMs = desc.minFrameTimeMs > 0 ? desc.minFrameTimeMs : 0;
    options.queueDepth = queueDepth;

    auto context = std::make_shared<StreamContext>();
    context->desc = desc;
    context->callback = callback;
    std::weak_ptr<Impl> const weakImpl = d;
    std::weak_ptr<StreamContext> const weakContext = context;
    // Weak on both sides: the capturer owns its streams, and a stream's thread must not keep them alive in turn.
    // While a stream runs, the capturer's list of running streams holds its context.
    context->stream = platform::screen::DisplayStream::create(
        options, [weakImpl, weakContext](platform::screen::DisplayStream::Status status,
                                         std::shared_ptr<platform::screen::Surface> const& surface) {
            std::shared_ptr<Impl> impl = weakImpl.lock();
            std::shared_ptr<StreamContext> ctx = weakContext.lock();
            if (!impl || !ctx)
                return;
            if (status == platform::screen::DisplayStream::Status::Stopped) {
                impl->onStopped(ctx.get());
                return;
            }
            if (status != platform::screen::DisplayStream::Status::FrameComplete || !surface)
                return;
            auto frame = std::make_shared<DisplayFrame>(ctx->desc.sourceRect, surface, impl->context);
            // The task's reference to impl keeps the queue's owner alive until the task is done.
            // The flag is read at delivery, not here, so that a stop also reaches frames already
            // waiting.
            impl->callbackQueue.post([weakContext, frame, impl] {
                if (std::shared_ptr<StreamContext> target = weakContext.lock(); target && !target->stopped.load())
                    target->callback(frame);
            });
        });
    if (!context->stream)
        return false;

    // Held from the stop of the old stream until the new one is listed. A stream that ends at once
    // has to wait for this mutex in onStopped(), so it cannot report its end before it is in the
    // list, which would leave an entry that nothing removes.
    std::unique_lock<std::mutex> locker(d->mutex);
    d->stopCurrent();
    if (!context->stream->start())
        return false;
    d->running.append(context);
    d->current = context;
    return true;
}

void DisplayCapturer::stopAsync()
{
    if (!d)
        return;
    std::unique_lock<std::mutex> locker(d->mutex);
    d->stopCurrent();
}

void DisplayCapturer::waitFinished()
{
    if (!d)
        return;
    {
        std::unique_lock<std::mutex> locker(d->mutex);
        d->stopCurrent();
        // Waits on running rather than current, so streams replaced by earlier start() calls count
        // too. The wait releases the mutex, which onStopped() needs to remove them.
        while (!d->running.isEmpty())
            d->allStopped.wait(locker);
    }
    // Every stream has stopped, so every frame is queued: a task behind them runs once they are delivered. Called
    // from a frame callback, it runs at once (the callback's own frame is the last one).
    d->callbackQueue.postAndWait([] {});
}

int DisplayCapturer::maxFrames()
{
    return queueDepth;
}

} // namespace core::media::desktop::x11
