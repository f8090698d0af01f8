#include "libcore/media/i_video_sample.h"

namespace core::media {

IVideoSample::IVideoSample(VideoSampleType type) : m_sampleType(type) {}

IVideoSample::~IVideoSample() = default;

void IVideoSample::setNativeSample(std::shared_ptr<INativeSample> const&) {}

void IVideoSample::setEndTime(std::chrono::milliseconds const& time)
{
    m_endTime = time;
}

std::chrono::milliseconds IVideoSample::startTime() const
{
    return m_startTime;
}

std::chrono::milliseconds IVideoSample::endTime() const
{
    return m_endTime;
}

} // namespace core::media

#include "moc_i_video_sample.cpp"
