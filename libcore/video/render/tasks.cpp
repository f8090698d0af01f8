#include "libcore/video/render/tasks.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/video/interfaces/render/i_resource.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"

#include <utility>

namespace core::video::render {

ITask::ITask(Type type, std::shared_ptr<IUploadFrame> frame, std::shared_ptr<media::IVideoSample> sample,
             unsigned long queueId)
    : m_type(type), m_frame(std::move(frame)), m_sample(std::move(sample)), m_queueId(queueId)
{}

ITask::~ITask() = default;

ColorConversionTask::ColorConversionTask(std::shared_ptr<IUploadFrame> frame,
                                         std::shared_ptr<media::IVideoSample> sample, unsigned long queueId)
    : ITask(ColorConversion, std::move(frame), std::move(sample), queueId)
{}

FlushQueueTask::FlushQueueTask(unsigned long queueId) : ITask(FlushQueue, nullptr, nullptr, queueId) {}

ClearQueueTask::ClearQueueTask(unsigned long queueId, bool keepCallbackOff)
    : ITask(ClearQueue, nullptr, nullptr, queueId), m_keepCallbackOff(keepCallbackOff)
{}

ReleaseResourceTask::ReleaseResourceTask(std::shared_ptr<IResource> resource, unsigned long queueId)
    : ITask(ReleaseResource, nullptr, nullptr, queueId), m_resource(std::move(resource))
{}

ReleaseResourceTask::~ReleaseResourceTask() = default;

std::shared_ptr<IResource> ReleaseResourceTask::takeResource()
{
    return std::exchange(m_resource, nullptr);
}

} // namespace core::video::render
