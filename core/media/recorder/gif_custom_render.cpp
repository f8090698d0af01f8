#include "core/media/recorder/gif_custom_render.h"

#include "core/media/recorder/gif_thread_transform_base.h"
#include "core/media/recorder/gif_writer.h"
#include "libcore/log/logger.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <limits>

namespace core::media::recorder {

// One entry of the GIF worker's queue: a frame, or a control item that tells the worker to write the frame it holds
// back with the given time on screen.
struct QueueItem
{
    enum Kind : std::int32_t
    {
        Frame = 0,
        Stop = 1,
        Pause = 2,
    };

    std::shared_ptr<ImageSample> frame;
    std::int32_t kind = Frame;
    // Milliseconds; used by Stop and Pause.
    std::int32_t delay = 0;
};

namespace {

constexpr int kQueueLength = 2;
QString const kThreadName = QStringLiteral("Gif recorder thread");

std::int32_t clampedDelay(qint64 ms)
{
    return static_cast<std::int32_t>(std::clamp<qint64>(ms, 0, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// The worker and the recording's state. The video thread reads started, paused, the frame rate, the rate clock and
// the last accepted time, all under the queue lock; the owner's thread sets them under it too. The held-back frame,
// the writer and the failed mark belong to the worker while it runs; stopRecording() touches them only after it has
// ended.
class GifCustomRender::Impl : public ThreadTransformBase<QueueItem>
{
public:
    explicit Impl(GifCustomRender* owner) : ThreadTransformBase(kQueueLength), owner(owner)
    {
        // Named before it starts, so that the system's thread list shows the name too.
        setObjectName(kThreadName);
    }

    ~Impl() override { stopWhenDone(); }

    // Under the queue lock, so that no frame gets behind a Pause or Stop item that the caller is queueing.
    void acceptFrame(std::shared_ptr<ImageSample> const& frame)
    {
        std::lock_guard<std::mutex> locker(queueLock());
        if (!started || paused || queuedCountLocked() >= kQueueLength)
            return;
        qint64 const now = rateClock.elapsed();
        qint64 const interval = frameRate == 0 ? 0 : 1000 / frameRate;
        if (now - lastAccepted + 1 < interval)
            return;
        lastAccepted = now;
        appendLocked(QueueItem{frame, QueueItem::Frame, 0});
    }

    // The video thread reads the rate and the clock under the queue lock.
    void restartClock(unsigned char framesPerSecond)
    {
        std::lock_guard<std::mutex> locker(queueLock());
        frameRate = framesPerSecond;
        lastAccepted = 0;
        paused = false;
        rateClock.restart();
    }

    void setPaused(bool value)
    {
        std::lock_guard<std::mutex> locker(queueLock());
        paused = value;
        if (value)
            appendLocked(QueueItem{nullptr, QueueItem::Pause, clampedDelay(rateClock.elapsed() - lastAccepted)});
    }

    GifCustomRender* const owner;
    QSize targetSize{-1, -1};
    std::atomic<bool> started{false};
    std::atomic<bool> paused{false};
    std::unique_ptr<gif::Writer> writer;
    unsigned char frameRate = 0;
    QElapsedTimer rateClock;
    std::atomic<qint64> lastAccepted{0};
    std::shared_ptr<ImageSample> heldBack;
    // After a frame was refused the recording is over: later frames are not written and failed() is not repeated.
    bool writeFailed = false;

    void process(QueueItem const& item) override
    {
        if (item.kind == QueueItem::Frame) {
            std::shared_ptr<ImageSample> const previous = std::move(heldBack);
            heldBack = item.frame;
            if (previous) {
                qint64 const shown = (item.frame->startTime() - previous->startTime()).count();
                writeSample(previous, clampedDelay(shown));
            }
            return;
        }
        if (heldBack) {
            writeSample(heldBack, item.delay);
            heldBack.reset();
        }
    }

protected:
    void onThreadStarted() override
    {
        setPriority(QThread::TimeCriticalPriority);
        P7::Logger::registerThread(kThreadName);
    }

    void onThreadFinished() override { P7::Logger::unregisterThread(); }

    // Frames may make room for newer frames; the control items carry the times on screen and must all be seen.
    bool isDroppable(QueueItem const& item) const override { return item.kind == QueueItem::Frame; }

private:
    QImage fitted(QImage const& image) const
    {
        if (image.size() == targetSize)
            return image;
        QImage const scaled = image.scaled(targetSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (scaled.size() == targetSize || scaled.isNull())
            return scaled;
        QImage canvas(targetSize, image.format());
        if (canvas.isNull())
            return canvas;
        canvas.fill(QColor(0, 0, 0));
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            QPoint((targetSize.width() - scaled.width()) / 2, (targetSize.height() - scaled.height()) / 2), scaled);
        return canvas;
    }

    void writeSample(std::shared_ptr<ImageSample> const& frame, std::int32_t delay)
    {
        if (writeFailed || !writer)
            return;
        std::int32_t const result = writer->appendImage(fitted(frame->image()), static_cast<unsigned>(delay));
        if (result == gif::Writer::Written)
            return;
        writeFailed = true;
        VZ_LOG(P7::Error, vz::log::Channel::Recording) << "Unable to write GIF frame: " << result;
        emit owner->failed();
    }
};

GifCustomRender::GifCustomRender(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

GifCustomRender::~GifCustomRender() = default;

QSize GifCustomRender::maximumSize()
{
    return QSize(1920, 1080);
}

void GifCustomRender::startRecording(QSize const& size, QString const& fileName, unsigned char framesPerSecond)
{
    // One recorder serves one recording; a second start first ends the one that runs, so that the worker never
    // loses its writer while it writes.
    if (d->isRunning())
        stopRecording();

    QSize const maximum = maximumSize();
    d->targetSize = size.width() > maximum.width() || size.height() > maximum.height()
                        ? size.scaled(maximum, Qt::KeepAspectRatio)
                        : size;
    d->writer = std::make_unique<gif::Writer>(fileName);
    d->writeFailed = false;
    d->heldBack.reset();
    d->restartClock(framesPerSecond);
    d->startWorker();
    d->started = true;
    emit started();
}

void GifCustomRender::stopRecording()
{
    if (!d->isRunning() && !d->writer)
        return;
    QueueItem const stop{nullptr, QueueItem::Stop, clampedDelay(d->rateClock.elapsed() - d->lastAccepted)};
    if (d->isWorkerThread()) {
        // On the worker itself (from a direct connection to failed()) there is no waiting for the queue: the item is
        // handled here, and the worker ends when the item it is busy with is done.
        d->process(stop);
    } else {
        d->enqueue(stop);
    }
    d->started = false;
    d->stopWhenDone();
    d->paused = false;
    d->lastAccepted = 0;
    d->heldBack.reset();
    if (d->writer) {
        d->writer->close();
        d->writer.reset();
    }
    emit stopped();
}

void GifCustomRender::pauseRecording(bool paused)
{
    d->setPaused(paused);
}

bool GifCustomRender::isStarted() const
{
    return d->started;
}

bool GifCustomRender::isPaused() const
{
    return d->paused;
}

QSize GifCustomRender::targetSize() const
{
    return d->targetSize;
}

PixelFormat GifCustomRender::requiredVideoFormat() const
{
    return PixelFormat::ARGB32_Premultiplied;
}

bool GifCustomRender::canReceiveNextVideoFrame() const
{
    return d->started && !d->paused && d->queuedCount() < kQueueLength;
}

bool GifCustomRender::canChangeVideoFrameSize() const
{
    return true;
}

void GifCustomRender::pushVideoFrame(std::shared_ptr<ImageSample> const& frame)
{
    if (!frame || !d->started)
        return;
    d->acceptFrame(frame);
}

bool GifCustomRender::canReceiveNextAudioFrame() const
{
    return false;
}

void GifCustomRender::pushAudioFrame(float const*, std::uint32_t, std::chrono::milliseconds) {}

} // namespace core::media::recorder

#include "moc_gif_custom_render.cpp"
