#include "libcore/video/helpers/band_pool.h"

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace core::video::helpers {

namespace {

int usableCores()
{
#ifdef __linux__
    // The affinity mask, not the machine's cores: a process pinned to two cores has two.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// Below this a frame is painted by the calling thread alone: waking the pool would cost more than it saves.
constexpr qint64 bandedFramePixels = qint64(1920) * 1080;
// A band thinner than this is not worth a thread.
constexpr int minimumBandRows = 32;

// One thread's view of the frame: its own image over the frame's pixels, so that each thread has a painter of
// its own.
struct Band
{
    QImage image;
    QPainter painter;
};

} // namespace

struct BandPool::Impl
{
    std::vector<std::thread> threads;
    // Held by the caller of run() for the whole job.
    std::mutex jobMutex;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    bool stopping = false;
    // Each job gets a new number; a worker takes part once per number.
    unsigned long generation = 0;
    std::function<void(int)> const* band = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    // Workers still inside the current job.
    int busy = 0;

    // Takes bands until none are left.
    void takeBands(std::function<void(int)> const& work, int total)
    {
        for (int i = next.fetch_add(1, std::memory_order_relaxed); i < total;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            work(i);
        }
    }

    void workerLoop()
    {
        unsigned long seen = 0;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping)
                return;
            seen = generation;
            std::function<void(int)> const* const work = band;
            int const total = count;
            lock.unlock();
            takeBands(*work, total);
            lock.lock();
            if (--busy == 0)
                done.notify_one();
        }
    }
};

BandPool::BandPool(int workers) : d(std::make_unique<Impl>())
{
    for (int i = 0; i < workers; ++i)
        d->threads.emplace_back([impl = d.get()] { impl->workerLoop(); });
}

BandPool::~BandPool()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    for (std::thread& thread : d->threads)
        thread.join();
}

BandPool& BandPool::shared()
{
    static BandPool pool(std::min(usableCores() - 1, 3));
    return pool;
}

int BandPool::workers() const
{
    return int(d->threads.size());
}

void BandPool::run(int count, std::function<void(int)> const& band)
{
    if (count <= 0)
        return;
    std::unique_lock<std::mutex> job(d->jobMutex, std::try_to_lock);
    if (count == 1 || d->threads.empty() || !job.owns_lock()) {
        for (int i = 0; i < count; ++i)
            band(i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->band = &band;
        d->count = count;
        d->next.store(0, std::memory_order_relaxed);
        d->busy = int(d->threads.size());
        ++d->generation;
    }
    d->wake.notify_all();
    d->takeBands(band, count);
    std::unique_lock<std::mutex> lock(d->mutex);
    d->done.wait(lock, [&] { return d->busy == 0; });
    d->band = nullptr;
}

struct BandedFrame::Impl
{
    QPainter* main = nullptr;
    BandPool* pool = nullptr;
    // The frame's pixels when they can be painted in bands; null otherwise.
    QImage* frame = nullptr;
    // Made at the first banded draw, one per thread of the pool.
    std::vector<std::unique_ptr<Band>> bands;

    void ensureBands()
    {
        if (!bands.empty())
            return;
        for (int i = 0; i < pool->threads(); ++i) {
            auto band = std::make_unique<Band>();
            band->image =
                QImage(frame->bits(), frame->width(), frame->height(), frame->bytesPerLine(), frame->format());
            band->painter.begin(&band->image);
            bands.push_back(std::move(band));
        }
    }
};

BandedFrame::BandedFrame(QPainter* painter, BandPool* pool) : d(std::make_unique<Impl>())
{
    if (!painter || !pool || pool->threads() < 2 || !painter->isActive() || !painter->device() ||
        painter->device()->devType() != QInternal::Image)
        return;
    auto* const image = static_cast<QImage*>(painter->device());
    if (image->depth() != 32 || image->devicePixelRatio() != 1.0 ||
        qint64(image->width()) * image->height() < bandedFramePixels)
        return;
    d->main = painter;
    d->pool = pool;
    d->frame = image;
}

BandedFrame::~BandedFrame() = default;

bool BandedFrame::paint(QRectF const& area, std::function<void(QPainter*, bool)> const& draw)
{
    // A clip of the painter's own would have to be copied onto every band; such frames are painted whole.
    if (!d->frame || d->main->hasClipping())
        return false;
    QRectF const mapped = d->main->transform().mapRect(area);
    int const height = d->frame->height();
    int const top = std::clamp(int(std::floor(mapped.top())), 0, height);
    int const bottom = std::clamp(int(std::ceil(mapped.bottom())), 0, height);
    int const rows = bottom - top;
    if (rows <= 0 || mapped.right() <= 0 || mapped.left() >= d->frame->width())
        return false;
    int const count = std::min(rows / minimumBandRows, d->pool->threads());
    if (count < 2)
        return false;
    d->ensureBands();
    QPainter const& main = *d->main;
    int const width = d->frame->width();
    d->pool->run(count, [&](int i) {
        int const from = i == 0 ? 0 : top + int(qint64(rows) * i / count);
        int const to = i == count - 1 ? height : top + int(qint64(rows) * (i + 1) / count);
        QPainter* const painter = &d->bands[std::size_t(i)]->painter;
        painter->save();
        painter->setRenderHints(main.renderHints(), true);
        painter->setCompositionMode(main.compositionMode());
        painter->setOpacity(main.opacity());
        // The band's clip is set in device pixels, before the painter's own transform.
        painter->setClipRect(QRect(0, from, width, to - from));
        painter->setTransform(main.transform());
        draw(painter, i == 0);
        painter->restore();
    });
    return true;
}

} // namespace core::video::helpers
