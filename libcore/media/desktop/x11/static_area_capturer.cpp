/*
 * Runs one display stream for each display that the captured rectangle touches. Pictures reach a
 * stream in onFrame(), leave through its callback and land in the map of the Impl, where
 * currentFrames() and draw() read them. A picture is delivered at once as an image or texture, or
 * goes through an upload queue and comes back in onSampleConverted(). rebuildStreams() works out
 * the streams and setStreams() swaps them in; the setters restart streams that are running. The
 * lock order is a stream's mutex, then the Impl's, so code holding the latter must neither lock a
 * stream nor wait for one to end.
 */
#include "libcore/media/desktop/x11/static_area_capturer.h"

#include "libcore/media/desktop/x11/display_capturer.h"
#include "libcore/media/desktop/x11/display_helpers.h"
#include "libcore/media/desktop/x11/reconfig_notifier.h"
#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_task_manager.h"
#include "libcore/video/interfaces/render/type.h"

#include <QMap>
#include <mutex>

#include <atomic>
#include <cmath>
#include <functional>

namespace core::media::desktop::x11 {

namespace {

using SampleCallback = std::function<void(std::shared_ptr<IVideoSample> const&)>;

// Marks a stream without an upload queue; the destructor and start() test for it.
constexpr unsigned long noQueue = ~0ul;

// The context's kind; a capturer without a context works as on the software back-end.
video::render::Type contextType(video::render::IContext* context)
{
    return context ? context->type() : video::render::Type::Software;
}

// One display's part of the capture.
class Stream final : public IVideoSampleCallback
{
public:
    Stream(unsigned int displayId, QRect const& localRect, video::render::IContext* context)
        : displayId(displayId), localRect(localRect), context(context), capturer(context)
    {}

    ~Stream() override
    {
        // The frame callback captures this, so the display stream must have ended before any
        // member goes away.
        capturer.stopAsync();
        capturer.waitFinished();
        if (queueId != noQueue && taskManager) {
            // The pool's textures belong to the render task thread's context and are released there.
            if (pool) {
                std::shared_ptr<video::render::IResource> resource = std::move(pool);
                taskManager->releaseResourceAsync(std::move(resource), queueId);
            }
            // Queued after the pool's release, which still names this queue.
            taskManager->removeQueueAsync(queueId);
        }
    }

    void onSampleConverted(std::shared_ptr<IVideoSample> const& sample) override { deliver(sample); }

    void deliver(std::shared_ptr<IVideoSample> const& sample)
    {
        // The callback runs under the mutex, so setCallback() waits for a delivery in progress,
        // and no later delivery sees the old function.
        std::unique_lock<std::mutex> locker(mutex);
        if (callback)
            callback(sample);
    }

    void setCallback(SampleCallback function)
    {
        std::unique_lock<std::mutex> locker(mutex);
        callback = std::move(function);
        // Written under the mutex together with the callback, so that start() can read the flag
        // without taking that lock.
        hasCallback.store(bool(callback));
    }

    // Called with the capturer's mutex held, which comes after the stream's own in the lock order: hence the flag.
    void start(double scale, int fps, bool cursor)
    {
        if (!hasCallback.load())
            return;
        video::render::Type const type = contextType(context);
        // Without a pool, queue or task manager a GPU stream could not upload its pictures, so it
        // stays idle.
        if (type != video::render::Type::Software && (!pool || queueId == noQueue || !taskManager))
            return;
        DisplayCapturer::StreamDesc desc;
        desc.displayId = displayId;
        desc.sourceRect = localRect;
        // Fractions are cut off: a part 1365 wide at scale 0.5 gives 682.
        desc.maxSize = QSize(int(localRect.width() * scale), int(localRect.height() * scale));
        desc.showCursor = cursor;
        // Whole milliseconds: 60 fps gives 16, 30 fps gives 33, and a rate above 1000 gives 0, the
        // same as unlimited.
        desc.minFrameTimeMs = fps > 0 ? 1000 / fps : 0;
        capturer.start(desc, [this, type](std::shared_ptr<IDisplayFrame> const& frame) { onFrame(type, frame); });
    }

    void onFrame(video::render::Type type, std::shared_ptr<IDisplayFrame> const& frame)
    {
        switch (type) {
        case video::render::Type::Software: {
            QImage const image = frame->image();
            // A null image is skipped, so the last good picture stays current.
            if (!image.isNull())
                deliver(std::make_shared<ImageSample>(image));
            break;
        }
        case video::render::Type::Metal:
            if (ITexture* texture = frame->texture()) {
                deliver(std::make_shared<TextureSample>(texture, true));
                break;
            }
            // No context of this platform makes a texture over the frame's own pixels: they are uploaded, as for
            // OpenGL.
            [[fallthrough]];
        case video::render::Type::OpenGL: {
            // When the pool has no sample to give, this frame is dropped and nothing waits for one
            // to come free.
            std::shared_ptr<IVideoSample> target = pool->getAnySample(frame->size());
            if (!target)
                return;
            QImage const image = frame->image();
            if (!image.isNull())
                taskManager->uploadFrame(std::make_shared<ImageSample>(image), target, queueId);
            break;
        }
        }
    }

    unsigned int const displayId;
    QRect const localRect;
    video::render::IContext* const context;
    DisplayCapturer capturer;
    // This and the next two fields are filled in by createSubAreaStream() before the stream can be
    // started; on the software back-end they keep these values.
    unsigned long queueId = noQueue;
    video::render::ITaskManager* taskManager = nullptr;
    std::shared_ptr<VideoSamplePool> pool;
    SampleCallback callback;
    std::atomic<bool> hasCallback{false};
    std::mutex mutex;
};

using StreamPtr = std::shared_ptr<Stream>;

} // namespace

struct StaticAreaCapturer::Impl
{
    Mode mode;
    unsigned int displayId;
    QRect area;
    video::ICore* core;
    ReconfigNotifier notifier;
    // Guards the hints, the started flag, the capture rectangle, the scale, the streams and the
    // frames. Mode, display id, area and core are set at construction and read without it.
    mutable std::mutex mutex;
    bool started = false;
    // A negative width or height means no bound, hence scale 1.0.
    QSize maxResolutionHint{-1, -1};
    bool cursorCaptured = true;
    int fpsHint = -1;
    // In global desktop coordinates, like the rectangles in the frames; draw() places the parts
    // relative to it.
    QRect captureRect;
    // The scale last handed to the streams; negative until the first start.
    double scale = -1.0;
    QVector<StreamPtr> streams;
    // Has one entry for each current stream, with an empty sample until a picture arrives. A
    // delivery for a display without an entry is discarded.
    QMap<unsigned int, DesktopFrame> frames;

    Impl(Mode mode, unsigned int displayId, QRect const& area, video::ICore* core)
        : mode(mode), displayId(displayId), area(area), core(core)
    {}

    // Displays are queried and streams built with the mutex free; setStreams() then takes it for
    // the exchange.
    void rebuildStreams()
    {
        QVector<StreamPtr> built;
        QRect rect;
        if (mode == Mode::Display) {
            QRect const geometry = getDisplayGeometry(displayId);
            // The area is local to the display: (100, 50) on a display at (1920, 0) becomes (2020,
            // 50). It is not clipped here, so the capture rectangle may reach past the display.
            rect = area.isValid() ? area.translated(geometry.topLeft()) : geometry;
            if (StreamPtr stream = createSubAreaStream(displayId, rect))
                built.append(stream);
        } else {
            QVector<unsigned int> const displays = enumerateDisplays();
            if (area.isValid()) {
                rect = area;
            } else {
                for (unsigned int id : displays)
                    rect = rect | getDisplayGeometry(id);
            }
            for (unsigned int id : displays) {
                if (StreamPtr stream = createSubAreaStream(id, rect))
                    built.append(stream);
            }
        }
        setStreams(built, rect);
    }

    StreamPtr createSubAreaStream(unsigned int id, QRect const& rect)
    {
        // The union of no displays is such a rectangle, and gives no streams.
        if (!rect.isValid())
            return nullptr;
        QRect const geometry = getDisplayGeometry(id);
        if (!geometry.intersects(rect))
            return nullptr;
        // Clips to the display, then makes the part local to it. For a display of 1920x1080 at
        // (1920, 0) and a rectangle of 400x300 at (1800, 100), the part is 280x300 at (1920, 100)
        // and the local one starts at (0, 100).
        QRect const part = geometry & rect;
        video::render::IContext* context = core ? core->uiContext() : nullptr;
        auto stream = std::make_shared<Stream>(id, part.translated(-geometry.topLeft()), context);
        stream->setCallback([this, id, part](std::shared_ptr<IVideoSample> const& sample) {
            // Runs with the stream's mutex already held; this is the second lock of the order.
            std::unique_lock<std::mutex> locker(mutex);
            auto it = frames.find(id);
            if (it != frames.end())
                *it = DesktopFrame{sample, part};
        });
        if (contextType(context) != video::render::Type::Software && core && core->taskManager()) {
            stream->pool = context->factory()->createSamplePool(VideoSampleType::Texture,
                                                                (unsigned long)DisplayCapturer::maxFrames());
            // The stream registers itself as the receiver of converted samples, and its destructor
            // removes the queue.
            stream->queueId = core->taskManager()->prepareQueue(stream.get(), DisplayCapturer::maxFrames());
            stream->taskManager = core->taskManager();
        }
        return stream;
    }

    void setStreams(QVector<StreamPtr> newStreams, QRect const& rect)
    {
        QVector<StreamPtr> oldStreams;
        QMap<unsigned int, DesktopFrame> oldFrames;
        {
            std::unique_lock<std::mutex> locker(mutex);
            // Only asks the streams to stop; waiting here could deadlock with a delivery that
            // wants this mutex.
            for (StreamPtr const& stream : streams)
                stream->capturer.stopAsync();
            oldStreams.swap(streams);
            streams = std::move(newStreams);
            captureRect = rect;
            QMap<unsigned int, DesktopFrame> map;
            // A display that stays keeps its last picture, with its old rectangle, until the new
            // stream delivers. A new display starts with an empty frame.
            for (StreamPtr const& stream : streams)
                map.insert(stream->displayId, frames.value(stream->displayId));
            oldFrames.swap(frames);
            frames = std::move(map);
            if (started)
                restartStreams();
        }
        // Old streams wait for their display streams to end, and those may be delivering into the map under the
        // mutex: they go only now that it is free.
        oldFrames.clear();
        oldStreams.clear();
    }

    // Mutex held.
    void restartStreams()
    {
        // Remembered so that setMaxResolutionHint() can tell whether a new hint changes anything.
        scale = scaleFor(maxResolutionHint);
        for (StreamPtr const& stream : streams)
            stream->start(scale, fpsHint, cursorCaptured);
    }

    // The scale restartStreams() would apply now; mutex held.
    double scaleFor(QSize const& hint) const
    {
        QSize const whole = captureRect.size();
        if (hint.width() < 0 || hint.height() < 0 || whole.width() <= 0)
            return 1.0;
        // The bound never exceeds the capture, so nothing is enlarged. A capture of 3840x1080 with
        // a hint of 1920x1080 is fitted to 1920x540, scale 0.5.
        QSize const bound(qMin(whole.width(), hint.width()), qMin(whole.height(), hint.height()));
        QSize const fitted = whole.scaled(bound, Qt::KeepAspectRatio);
        return fitted == whole ? 1.0 : double(fitted.width()) / double(whole.width());
    }

    QVector<DesktopFrame> frameList() const
    {
        QVector<DesktopFrame> result;
        for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
            if (it->sample)
                result.append(*it);
        }
        return result;
    }
};

StaticAreaCapturer::StaticAreaCapturer(QRect const& area, video::ICore* core)
    : d(std::make_unique<Impl>(Mode::Desktop, 0u, area, core))
{
    d->notifier.setCallback([impl = d.get()] { impl->rebuildStreams(); });
    d->rebuildStreams();
}

StaticAreaCapturer::StaticAreaCapturer(unsigned int displayId, QRect const& area, video::ICore* core)
    : d(std::make_unique<Impl>(Mode::Display, displayId, area, core))
{
    // No notifier callback is set in this mode, so the display's geometry is read once, here.
    d->rebuildStreams();
}

StaticAreaCapturer::~StaticAreaCapturer()
{
    // The notifier goes first: a rebuild it started must not run into a capturer that is being taken apart.
    d->notifier.setCallback({});
    QVector<StreamPtr> streams;
    QMap<unsigned int, DesktopFrame> frames;
    {
        std::unique_lock<std::mutex> locker(d->mutex);
        // With the map emptied, a delivery still under way finds no entry and stores nothing.
        streams.swap(d->streams);
        frames.swap(d->frames);
    }
    // A delivery holds a stream's mutex and then wants the capturer's: the callbacks are cleared with the
    // capturer's mutex free.
    for (StreamPtr const& stream : streams) {
        // Waits for a delivery in progress; afterwards the stream no longer calls into the Impl.
        stream->setCallback(nullptr);
        stream->capturer.stopAsync();
    }
    frames.clear();
    // Destroying a stream waits for its capturer, so this must come before the Impl goes.
    streams.clear();
}

unsigned int StaticAreaCapturer::displayID() const
{
    return d->displayId;
}

QRect StaticAreaCapturer::area() const
{
    return d->area;
}

void StaticAreaCapturer::setMaxResolutionHint(QSize const& size)
{
    std::unique_lock<std::mutex> locker(d->mutex);
    d->maxResolutionHint = size;
    // On a 1920x1080 capture, going from a hint of 2000x2000 to 4000x4000 leaves the scale at 1.0
    // and the streams undisturbed. Before start() the hint is just stored.
    if (d->started && std::abs(d->scaleFor(size) - d->scale) > 0.0001)
        d->restartStreams();
}

void StaticAreaCapturer::setCursorCaptured(bool captured)
{
    std::unique_lock<std::mutex> locker(d->mutex);
    if (d->cursorCaptured == captured)
        return;
    d->cursorCaptured = captured;
    if (d->started)
        d->restartStreams();
}

void StaticAreaCapturer::setFPSHint(int fps)
{
    std::unique_lock<std::mutex> locker(d->mutex);
    // All values of 0 or less mean the same, so going from -1 to 0 restarts nothing.
    if (fps == d->fpsHint || (fps <= 0 && d->fpsHint <= 0))
        return;
    d->fpsHint = fps;
    if (d->started)
        d->restartStreams();
}

void StaticAreaCapturer::start()
{
    std::unique_lock<std::mutex> locker(d->mutex);
    if (d->started)
        return;
    d->started = true;
    d->restartStreams();
}

void StaticAreaCapturer::stop()
{
    std::unique_lock<std::mutex> locker(d->mutex);
    if (!d->started)
        return;
    d->started = false;
    // The stream objects stay, ready for the next start().
    for (StreamPtr const& stream : d->streams)
        stream->capturer.stopAsync();
}

QVector<DesktopFrame> StaticAreaCapturer::currentFrames() const
{
    std::unique_lock<std::mutex> locker(d->mutex);
    return d->frameList();
}

QVector<DesktopFrame> StaticAreaCapturer::detachedCurrentFrames()
{
    std::unique_lock<std::mutex> locker(d->mutex);
    // Taken under the same lock as the restart, so no delivery can change the map in between.
    QVector<DesktopFrame> result = d->frameList();
    if (d->started)
        d->restartStreams();
    return result;
}

void StaticAreaCapturer::draw(video::IPainter* painter, QRectF const& target, QRect* painted)
{
    if (!painter)
        return;
    if (d->mode == Mode::Display) {
        std::shared_ptr<IVideoSample> sample;
        {
            std::unique_lock<std::mutex> locker(d->mutex);
            // The map is empty when the area misses the display, and first() needs an entry.
            if (d->frames.isEmpty())
                return;
            sample = d->frames.first().sample;
        }
        if (sample)
            painter->drawSample(target, sample, painted);
        return;
    }
    QMap<unsigned int, DesktopFrame> frames;
    QRect whole;
    {
        std::unique_lock<std::mutex> locker(d->mutex);
        // Copied so that painting runs with the mutex free and deliveries need not wait for it.
        frames = d->frames;
        whole = d->captureRect;
    }
    // Also keeps the divisions below from dividing by zero.
    if (whole.width() <= 0 || whole.height() <= 0)
        return;
    QRect accumulated;
    for (DesktopFrame const& frame : frames) {
        if (!frame.sample)
            continue;
        QRect const e = frame.rect;
        double const sx = target.width() / whole.width();
        double const sy = target.height() / whole.height();
        // With a 3840x1080 capture at the origin and a 1920x540 target at the origin, both factors
        // are 0.5, and a part at (1920, 0) of 1920x1080 lands at (960, 0) with size 960x540.
        QRectF const destination((e.left() - whole.left()) * sx + target.left(),
                                 (e.top() - whole.top()) * sy + target.top(), e.width() * sx, e.height() * sy);
        QRect reported;
        painter->drawSample(destination, frame.sample, painted ? &reported : nullptr);
        if (painted)
            accumulated = accumulated.isValid() ? (accumulated | reported) : reported;
    }
    if (painted)
        *painted = accumulated;
}

} // namespace core::media::desktop::x11
