#pragma once

#include <memory>
#include <utility>

namespace core::media {

class AudioFrame;
class IVideoSample;
class VideoFrame;

// What a movie or web-video reader hands out (inside a std::shared_ptr): a picture, its sound, or both.
class Frame
{
public:
    // Takes ownership of both frames; either may be null.
    Frame(AudioFrame* audioFrame, VideoFrame* videoFrame);
    ~Frame();

    Frame(Frame const&) = delete;
    Frame& operator=(Frame const&) = delete;

    // The decoded picture of a movie frame, shown while its sound plays; empty at construction.
    std::shared_ptr<IVideoSample> videoSample;

    AudioFrame* audioFrame() const { return m_audioFrame.get(); }
    VideoFrame* videoFrame() const { return m_videoFrame.get(); }

    // Whatever the producing reader needs kept alive as long as the frame.
    void setExtra(std::shared_ptr<void> extra) { m_extra = std::move(extra); }
    std::shared_ptr<void> const& extra() const { return m_extra; }

private:
    std::unique_ptr<AudioFrame> m_audioFrame;
    std::unique_ptr<VideoFrame> m_videoFrame;
    std::shared_ptr<void> m_extra;
};

} // namespace core::media
