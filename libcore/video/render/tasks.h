#pragma once

// The work items of the render task thread. Producers put them into their queue through the TaskManager; the
// thread takes them off one at a time.

#include <QObject>

#include <cstdint>
#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::video::render {

class IResource;
class IUploadFrame;

// Tasks travel as QSharedPointer<ITask>. A task of type 1 has no class of its own: the thread takes it off the
// queue and does nothing with it, yet it counts against the queue's bound like a conversion.
class ITask : public QObject
{
public:
    enum Type : std::int32_t
    {
        ColorConversion = 0,
        Transfer = 1,
        FlushQueue = 2,
        ReleaseResource = 3,
        ClearQueue = 4,
    };

    ITask(Type type, std::shared_ptr<IUploadFrame> frame, std::shared_ptr<media::IVideoSample> sample,
          unsigned long queueId);
    ~ITask() override;

    Type type() const { return m_type; }
    std::shared_ptr<IUploadFrame> const& frame() const { return m_frame; }
    std::shared_ptr<media::IVideoSample> const& sample() const { return m_sample; }
    unsigned long queueId() const { return m_queueId; }

    // Whether the queue's bound applies: transfers (types 0 and 1) are refused on a full queue, control tasks
    // (flush, release, clear) always get in.
    bool isTransfer() const { return m_type == ColorConversion || m_type == Transfer; }

private:
    Type const m_type;
    std::shared_ptr<IUploadFrame> const m_frame;
    std::shared_ptr<media::IVideoSample> const m_sample;
    unsigned long const m_queueId;
};

// Converts the frame into the sample with the queue's converter.
class ColorConversionTask : public ITask
{
public:
    ColorConversionTask(std::shared_ptr<IUploadFrame> frame, std::shared_ptr<media::IVideoSample> sample,
                        unsigned long queueId);
};

// Tells the queue's callback that every task queued before it has been carried out.
class FlushQueueTask : public ITask
{
public:
    explicit FlushQueueTask(unsigned long queueId);
};

// Ends a clear of the queue: switches the queue's callback back on unless keepCallbackOff is set.
class ClearQueueTask : public ITask
{
public:
    ClearQueueTask(unsigned long queueId, bool keepCallbackOff);

    bool keepCallbackOff() const { return m_keepCallbackOff; }

private:
    bool const m_keepCallbackOff;
};

// Holds a reference to a resource so that the render task thread, which lets go of it, is where it is destroyed
// when that was the last reference.
class ReleaseResourceTask : public ITask
{
public:
    ReleaseResourceTask(std::shared_ptr<IResource> resource, unsigned long queueId);
    ~ReleaseResourceTask() override;

    std::shared_ptr<IResource> const& resource() const { return m_resource; }
    // Hands the reference out of the task, leaving it empty.
    std::shared_ptr<IResource> takeResource();

private:
    std::shared_ptr<IResource> m_resource;
};

} // namespace core::video::render
