#pragma once

#include "libcore/media/pixel_format.h"
#include "libcore/video/interfaces/render/i_resource.h"

#include <QSize>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace core::video::render {
class IFactory;
}

namespace core::media {

class IVideoSample;
enum class VideoSampleType : std::int32_t;

// Keeps the frames that came back from use and hands them out again. Every sample handed out is held by a
// std::shared_ptr whose deleter brings it back when the last holder lets go; the pool itself must be owned by a
// std::shared_ptr before it hands out anything. The getters return an empty pointer when the pool can give
// nothing. Safe to use from any thread.
class IVideoSamplePool : public video::render::IResource, public std::enable_shared_from_this<IVideoSamplePool>
{
public:
    using Criterion = std::function<bool(IVideoSample const* sample)>;

    ~IVideoSamplePool() override = default;

    virtual void setMaxSize(unsigned long maxSize) = 0;
    virtual unsigned long getMaxSize() const = 0;
    virtual void fillToSize(unsigned long count) = 0;
    virtual unsigned long getSize() const = 0;
    virtual bool hasFreeSample() const = 0;
    virtual unsigned long getFreeSampleCount() const = 0;
    virtual std::shared_ptr<IVideoSample> getAnySample(QSize size) = 0;
    virtual std::shared_ptr<IVideoSample> getSampleOfSize(QSize size, PixelFormat format) = 0;
    virtual std::shared_ptr<IVideoSample> getAnySampleByCriterion(Criterion const& criterion, QSize size,
                                                                  PixelFormat format) = 0;
    virtual void returnSample(IVideoSample* sample) = 0;
};

// The pool of one sample type, normally made by a back-end's factory (IFactory::createSamplePool). A free sample
// is always reused before a new one is made, so a pool owns at most its maximal size of samples (0: no limit),
// free and handed out together. Free samples idle for longer than the expiry timeout are deleted whenever the pool
// is used.
class VideoSamplePool final : public IVideoSamplePool
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Holds the pool only weakly, so frames in use do not keep their pool alive: a sample that comes back after
    // the pool is gone is deleted. Either way the sample's release notifier runs first.
    class SampleDeleter
    {
    public:
        explicit SampleDeleter(std::weak_ptr<IVideoSamplePool> pool);
        void operator()(IVideoSample* sample) const;

    private:
        std::weak_ptr<IVideoSamplePool> m_pool;
    };

    // The factory makes texture and raw samples and must outlive the pool; it may be null for an image pool.
    VideoSamplePool(video::render::IFactory* factory, VideoSampleType type, unsigned long maxSize);
    ~VideoSamplePool() override;

    VideoSamplePool(VideoSamplePool const&) = delete;
    VideoSamplePool& operator=(VideoSamplePool const&) = delete;

    // IVideoSamplePool
    void setMaxSize(unsigned long maxSize) override;
    unsigned long getMaxSize() const override;
    // Adds empty samples to the free list until the pool owns the smaller of count and the maximal size.
    void fillToSize(unsigned long count) override;
    unsigned long getSize() const override;
    bool hasFreeSample() const override;
    unsigned long getFreeSampleCount() const override;
    // The free sample of that size if there is one, else any free one as it is, else a new one; a size below 1 x 1
    // takes any free sample.
    std::shared_ptr<IVideoSample> getAnySample(QSize size) override;
    // A sample of that size, and of that format unless its format is unknown: a free one of another size is
    // resized.
    std::shared_ptr<IVideoSample> getSampleOfSize(QSize size, PixelFormat format) override;
    std::shared_ptr<IVideoSample> getAnySampleByCriterion(Criterion const& criterion, QSize size,
                                                          PixelFormat format) override;
    void returnSample(IVideoSample* sample) override;

    // 0 (the default) keeps free samples for ever.
    void setExpiryTimeout(std::chrono::milliseconds timeout);
    // Read without the lock: an answer that may be out of date by the time the caller acts on it.
    bool canCreateSamples() const;
    // A new sample, whatever the free list holds.
    std::shared_ptr<IVideoSample> createSharedSample(QSize size, PixelFormat format);
    void dropFreeExpiredSamples();
    // Deletes up to count free samples, most recently returned first, sparing those of sizeToKeep (unless it has a
    // negative dimension); returns how many were deleted.
    unsigned long dropFreeSamples(QSize sizeToKeep, unsigned long count);

    // The monotonic clock by which samples expire; replaceable so that expiry can be driven without waiting.
    void setClock(Clock clock);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media
