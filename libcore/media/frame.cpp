#include "libcore/media/frame.h"

#include "libcore/media/audio_frame.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/video_frame.h"

namespace core::media {

Frame::Frame(AudioFrame* audioFrame, VideoFrame* videoFrame) : m_audioFrame(audioFrame), m_videoFrame(videoFrame) {}

Frame::~Frame()
{
    // The frames go first: what the reader keeps alive in the extra pointer may be what they were made from.
    m_audioFrame.reset();
    m_videoFrame.reset();
    videoSample.reset();
    m_extra.reset();
}

} // namespace core::media
