#include "libcore/media/video_sample_pool.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format_qimage.h"
#include "libcore/media/raw_frame_sample.h"
#include "libcore/video/interfaces/render/i_factory.h"

#include <QImage>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>
#include <new>
#include <stdexcept>

namespace core::media {

namespace {

constexpr vz::log::Channel kLogModule = vz::log::Channel::Video;

bool isWellFormed(QSize const& size)
{
    return size.width() >= 1 && size.height() >= 1;
}

void logFailure(P7::SourceLocation const& where, QString const& what)
{
    VZ_LOG_AT(P7::Warning, kLogModule, where) << what;
}

} // namespace

struct VideoSamplePool::Impl
{
    struct Entry
    {
        IVideoSample* sample;
        std::chrono::steady_clock::time_point freeSince;
    };

    video::render::IFactory* const factory;
    // A standard mutex rather than a Qt one: samples come back on any thread, and the race detector the
    // concurrency tests run under sees only standard synchronisation. Recursive because the getters sweep and
    // create while holding it, and a sample whose wrapping fails comes back through the deleter.
    mutable std::recursive_mutex lock;
    VideoSampleType const type;
    // Atomic so that canCreateSamples may read them without the lock; written under it.
    std::atomic<unsigned long> maxSize;
    std::atomic<unsigned long> size{0};
    // Most recently returned first.
    std::list<Entry> freeList;
    std::chrono::milliseconds expiryTimeout{0};
    Clock clock = [] { return std::chrono::steady_clock::now(); };

    Impl(video::render::IFactory* factory, VideoSampleType type, unsigned long maxSize)
        : factory(factory), type(type), maxSize(maxSize)
    {}

    bool isFull() const
    {
        unsigned long const limit = maxSize.load();
        return limit != 0 && size.load() >= limit;
    }

    // Null when nothing could be made: the size then stays as it was, so a run of failed allocations cannot use
    // up the pool's room for good.
    IVideoSample* createSample(QSize const& requested, PixelFormat format)
    {
        IVideoSample* sample = nullptr;
        try {
            sample = makeSample(requested, format);
        } catch (std::bad_alloc const&) {
            logFailure(
                VZ_HERE,
                QStringLiteral("Out of memory for a sample of %1 x %2").arg(requested.width()).arg(requested.height()));
            return nullptr;
        } catch (std::runtime_error const& error) {
            // The pixel-buffer cache could not get memory; the caller skips the frame.
            logFailure(VZ_HERE, QString::fromUtf8(error.what()));
            return nullptr;
        }
        if (sample) {
            ++size;
        }
        return sample;
    }

    IVideoSample* makeSample(QSize const& requested, PixelFormat format)
    {
        bool const wellFormed = isWellFormed(requested);
        switch (type) {
        case VideoSampleType::Image: {
            if (!wellFormed || format == PixelFormat::Unknown) {
                return new ImageSample();
            }
            QImage::Format imageFormat = pixelFormatToQImageFormat(format);
            if (imageFormat == QImage::Format_Invalid) {
                imageFormat = QImage::Format_ARGB32_Premultiplied;
            }
            QImage image(requested, imageFormat);
            if (image.isNull()) {
                logFailure(
                    VZ_HERE,
                    QStringLiteral("No memory for an image of %1 x %2").arg(requested.width()).arg(requested.height()));
                return nullptr;
            }
            return new ImageSample(image);
        }
        case VideoSampleType::Texture: {
            // A texture of no size would be an allocation the back-end cannot make (and -1 read as unsigned is
            // four billion pixels).
            if (!factory || !wellFormed) {
                return nullptr;
            }
            std::unique_ptr<IVideoSample> sample(
                factory->createSample(unsigned(requested.width()), unsigned(requested.height()), nullptr));
            if (sample && sample->size() != requested) {
                logFailure(VZ_HERE, QStringLiteral("The back-end could not make a texture of %1 x %2")
                                        .arg(requested.width())
                                        .arg(requested.height()));
                return nullptr;
            }
            return sample.release();
        }
        case VideoSampleType::RawFrame:
            if (!wellFormed || format == PixelFormat::Unknown) {
                return new RawFrameSample();
            }
            // Pixel memory comes from the factory's cache; without a factory there is none to give.
            return factory ? factory->createRawSample(requested, format) : nullptr;
        }
        return nullptr;
    }

    void dropExpired()
    {
        if (expiryTimeout.count() == 0) {
            return;
        }
        auto const now = clock();
        for (auto it = freeList.begin(); it != freeList.end();) {
            if (std::chrono::duration_cast<std::chrono::milliseconds>(now - it->freeSince) > expiryTimeout) {
                delete it->sample;
                it = freeList.erase(it);
                --size;
            } else {
                ++it;
            }
        }
    }

    std::shared_ptr<IVideoSample> wrap(IVideoSample* sample, std::weak_ptr<IVideoSamplePool> const& self)
    {
        if (!sample) {
            return {};
        }
        // Should making the control block fail, shared_ptr hands the sample to the deleter, which returns it.
        return std::shared_ptr<IVideoSample>(sample, SampleDeleter(self));
    }
};

VideoSamplePool::SampleDeleter::SampleDeleter(std::weak_ptr<IVideoSamplePool> pool) : m_pool(std::move(pool)) {}

void VideoSamplePool::SampleDeleter::operator()(IVideoSample* sample) const
{
    if (!sample) {
        return;
    }
    // Runs inside a shared_ptr's destructor: nothing may escape.
    try {
        if (sample->m_releaseNotifier) {
            sample->m_releaseNotifier();
        }
    } catch (std::exception const& error) {
        logFailure(VZ_HERE,
                   QStringLiteral("A sample's release notifier failed: %1").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        logFailure(VZ_HERE, QStringLiteral("A sample's release notifier failed."));
    }
    sample->m_releaseNotifier = nullptr;
    if (std::shared_ptr<IVideoSamplePool> pool = m_pool.lock()) {
        pool->returnSample(sample);
    } else {
        delete sample;
    }
}

VideoSamplePool::VideoSamplePool(video::render::IFactory* factory, VideoSampleType type, unsigned long maxSize)
    : d(std::make_unique<Impl>(factory, type, maxSize))
{}

VideoSamplePool::~VideoSamplePool()
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    for (Impl::Entry const& entry : d->freeList) {
        delete entry.sample;
    }
    d->freeList.clear();
}

void VideoSamplePool::setMaxSize(unsigned long maxSize)
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    d->maxSize = maxSize;
}

unsigned long VideoSamplePool::getMaxSize() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->maxSize;
}

void VideoSamplePool::fillToSize(unsigned long count)
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    unsigned long const target = std::min(count, d->maxSize.load());
    while (d->size < target) {
        IVideoSample* const sample = d->createSample(QSize(), PixelFormat::Unknown);
        if (!sample) {
            return;
        }
        try {
            d->freeList.push_back({sample, d->clock()});
        } catch (std::bad_alloc const&) {
            delete sample;
            --d->size;
            return;
        }
    }
}

unsigned long VideoSamplePool::getSize() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->size;
}

bool VideoSamplePool::hasFreeSample() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return !d->freeList.empty() || !d->isFull();
}

unsigned long VideoSamplePool::getFreeSampleCount() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return static_cast<unsigned long>(d->freeList.size());
}

std::shared_ptr<IVideoSample> VideoSamplePool::getAnySample(QSize size)
{
    bool const anySize = !isWellFormed(size);
    return getAnySampleByCriterion(
        [anySize, size](IVideoSample const* sample) { return anySize || sample->size() == size; }, size,
        PixelFormat::Unknown);
}

std::shared_ptr<IVideoSample> VideoSamplePool::getSampleOfSize(QSize size, PixelFormat format)
{
    std::shared_ptr<IVideoSample> sample = getAnySampleByCriterion(
        [size, format](IVideoSample const* candidate) {
            PixelFormat const candidateFormat = candidate->format();
            return candidate->size() == size && (candidateFormat == PixelFormat::Unknown || candidateFormat == format);
        },
        size, format);
    if (!sample || sample->size() == size) {
        return sample;
    }
    // Wrapped already, so a resize that throws hands the sample back through its deleter.
    sample->resize(size);
    // Images get their new pixels at once (raw samples ignore resize, textures reallocate on the render side).
    if (sample->m_sampleType == VideoSampleType::Image && isWellFormed(size) && sample->size() != size) {
        // The new pixels could not be had: hand out nothing rather than a sample that is smaller than asked.
        logFailure(VZ_HERE,
                   QStringLiteral("No memory to resize a sample to %1 x %2").arg(size.width()).arg(size.height()));
        return {};
    }
    return sample;
}

std::shared_ptr<IVideoSample> VideoSamplePool::getAnySampleByCriterion(Criterion const& criterion, QSize size,
                                                                       PixelFormat format)
{
    // Throws std::bad_weak_ptr before anything is taken out when no shared_ptr owns the pool.
    std::weak_ptr<IVideoSamplePool> const self = shared_from_this();
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    d->dropExpired();
    if (d->freeList.empty()) {
        if (d->isFull()) {
            return {};
        }
        return d->wrap(d->createSample(size, format), self);
    }
    auto chosen = d->freeList.begin();
    for (auto it = d->freeList.begin(); it != d->freeList.end(); ++it) {
        if (criterion && criterion(it->sample)) {
            chosen = it;
            break;
        }
    }
    IVideoSample* const sample = chosen->sample;
    d->freeList.erase(chosen);
    return d->wrap(sample, self);
}

void VideoSamplePool::returnSample(IVideoSample* sample)
{
    if (!sample) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    d->dropExpired();
    try {
        d->freeList.push_front({sample, d->clock()});
    } catch (std::bad_alloc const&) {
        // No room to keep it: the pool lets it go instead.
        delete sample;
        --d->size;
    }
}

void VideoSamplePool::setExpiryTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    d->expiryTimeout = timeout;
}

bool VideoSamplePool::canCreateSamples() const
{
    return !d->isFull();
}

std::shared_ptr<IVideoSample> VideoSamplePool::createSharedSample(QSize size, PixelFormat format)
{
    std::weak_ptr<IVideoSamplePool> const self = shared_from_this();
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->wrap(d->createSample(size, format), self);
}

void VideoSamplePool::dropFreeExpiredSamples()
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    d->dropExpired();
}

unsigned long VideoSamplePool::dropFreeSamples(QSize sizeToKeep, unsigned long count)
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    if (count == 0) {
        return 0;
    }
    count = std::min(count, static_cast<unsigned long>(d->freeList.size()));
    bool const keepSome = sizeToKeep.width() >= 0 && sizeToKeep.height() >= 0;
    unsigned long dropped = 0;
    for (auto it = d->freeList.begin(); it != d->freeList.end() && dropped < count;) {
        if (keepSome && it->sample->size() == sizeToKeep) {
            ++it;
            continue;
        }
        delete it->sample;
        it = d->freeList.erase(it);
        ++dropped;
    }
    d->size -= dropped;
    return dropped;
}

void VideoSamplePool::setClock(Clock clock)
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    d->clock = clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); });
}

} // namespace core::media
