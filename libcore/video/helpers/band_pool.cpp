#include "libcore/video/helpers/band_pool.h"

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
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
constexpr int bandsPerThread = 4;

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
    // The last job's number, only touched under jobMutex.
    std::uint32_t generation = 0;

    // Guards only the sleeping: workers and callers spin a little first, since the draws of one frame follow
    // each other closely and a wake-up through the kernel costs more than a band of a small picture.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::atomic<bool> stopping{false};

    // The current job in one word: its number, its band count and the next band to take. A thread claims a band
    // by moving the next band on while the number is still its job's, so that a worker that wakes late can never
    // take a band of a later job, and never touches band below once its job is over.
    std::atomic<std::uint64_t> ticket{0};
    // Set before the ticket is published; read only by a thread that has claimed a band of the job.
    std::function<void(int, int)> const* band = nullptr;
    // Bands of the current job that have returned.
    std::atomic<int> finished{0};

    static constexpr int countBits = 20;
    static constexpr std::uint64_t fieldMask = (std::uint64_t(1) << countBits) - 1;
    // Jobs of more bands are run in parts of this many.
    static constexpr int maximumCount = int(fieldMask);
    static constexpr std::uint32_t jobMask = (std::uint32_t(1) << (64 - 2 * countBits)) - 1;

    static std::uint64_t makeTicket(std::uint32_t job, int count)
    {
        return (std::uint64_t(job) << (2 * countBits)) | (std::uint64_t(count) << countBits);
    }
    static std::uint32_t jobOf(std::uint64_t ticket) { return std::uint32_t(ticket >> (2 * countBits)); }
    static int countOf(std::uint64_t ticket) { return int((ticket >> countBits) & fieldMask); }
    static int nextOf(std::uint64_t ticket) { return int(ticket & fieldMask); }

    // Takes bands of that job until none are left.
    void takeBands(std::uint32_t job, int thread)
    {
        std::uint64_t current = ticket.load(std::memory_order_acquire);
        for (;;) {
            if (jobOf(current) != job || nextOf(current) >= countOf(current))
                return;
            if (!ticket.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel,
                                              std::memory_order_acquire))
                continue;
            (*band)(nextOf(current), thread);
            if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == countOf(current)) {
                // Taking the lock first: a caller between its last look and its sleep cannot miss this.
                std::lock_guard<std::mutex> lock(mutex);
                done.notify_all();
            }
            current = ticket.load(std::memory_order_acquire);
        }
    }

    // Spins for a short while until ready() holds, yielding the core to other threads; false if it does not.
    template <typename Ready> static bool spinUntil(Ready const& ready, std::chrono::microseconds limit)
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        for (int round = 0;; ++round) {
            if (ready())
                return true;
            if ((round & 15) == 15 && std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::yield();
        }
    }

    void workerLoop(int thread)
    {
        std::uint32_t seen = 0;
        auto ready = [&] {
            return stopping.load(std::memory_order_acquire) || jobOf(ticket.load(std::memory_order_acquire)) != seen;
        };
        for (;;) {
            if (!spinUntil(ready, std::chrono::microseconds(200))) {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, ready);
            }
            if (stopping.load(std::memory_order_acquire))
                return;
            seen = jobOf(ticket.load(std::memory_order_acquire));
            takeBands(seen, thread);
        }
    }

    void runJob(int count, std::function<void(int, int)> const& work)
    {
        band = &work;
        finished.store(0, std::memory_order_relaxed);
        generation = (generation + 1) & jobMask;
        std::uint32_t const job = generation;
        ticket.store(makeTicket(job, count), std::memory_order_release);
        {
            // Empty: a worker between its look at the ticket and its sleep holds the lock, so cannot miss this.
            std::lock_guard<std::mutex> lock(mutex);
        }
        wake.notify_all();
        takeBands(job, 0);
        auto const allDone = [&] { return finished.load(std::memory_order_acquire) == count; };
        if (!spinUntil(allDone, std::chrono::microseconds(500))) {
            std::unique_lock<std::mutex> lock(mutex);
            done.wait(lock, allDone);
        }
        band = nullptr;
    }
};

BandPool::BandPool(int workers) : d(std::make_unique<Impl>())
{
    for (int i = 0; i < workers; ++i)
        d->threads.emplace_back([impl = d.get(), i] { impl->workerLoop(i + 1); });
}

BandPool::~BandPool()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping.store(true, std::memory_order_release);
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
    run(count, [&band](int i, int) { band(i); });
}

void BandPool::run(int count, std::function<void(int, int)> const& band)
{
    if (count <= 0)
        return;
    std::unique_lock<std::mutex> job(d->jobMutex, std::try_to_lock);
    if (count == 1 || d->threads.empty() || !job.owns_lock()) {
        for (int i = 0; i < count; ++i)
            band(i, 0);
        return;
    }
    for (int first = 0; first < count; first += Impl::maximumCount) {
        int const part = std::min(count - first, Impl::maximumCount);
        if (first == 0) {
            d->runJob(part, band);
        } else {
            std::function<void(int, int)> const shifted = [&](int i, int thread) { band(first + i, thread); };
            d->runJob(part, shifted);
        }
    }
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

bool isBandedSize(QImage const& image)
{
    return image.depth() == 32 && image.devicePixelRatio() == 1.0 &&
           qint64(image.width()) * image.height() >= bandedFramePixels;
}

bool paintsInBands(QImage const& image, BandPool const* pool)
{
    return pool && pool->threads() >= 2 && isBandedSize(image);
}

int bandCountFor(int rows, BandPool const& pool)
{
    return std::min(rows / minimumBandRows, pool.threads() * bandsPerThread);
}

BandedFrame::BandedFrame(QPainter* painter, BandPool* pool) : d(std::make_unique<Impl>())
{
    if (!painter || !pool || !painter->isActive() || !painter->device() ||
        painter->device()->devType() != QInternal::Image)
        return;
    auto* const image = static_cast<QImage*>(painter->device());
    if (!paintsInBands(*image, pool))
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
    // A few bands per thread: a thread that starts late (or is held up by other work) leaves its share to the
    // others rather than holding up the draw.
    int const count = bandCountFor(rows, *d->pool);
    if (count < 2)
        return false;
    d->ensureBands();
    QPainter const& main = *d->main;
    int const width = d->frame->width();
    d->pool->run(count, [&](int i, int thread) {
        int const from = i == 0 ? 0 : top + int(qint64(rows) * i / count);
        int const to = i == count - 1 ? height : top + int(qint64(rows) * (i + 1) / count);
        QPainter* const painter = &d->bands[std::size_t(thread)]->painter;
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
