#pragma once

#include <QSize>

#include <memory>

namespace core::media {
class ImageSample;
}

namespace core::media::p2p {

class IMediaSender;
class VideoStreamAdapter;

// Takes composed frames from the video thread and mixed sound from the audio thread, keeps them briefly and hands
// them to its target on a sending thread of its own, as the transport's frame records: pictures as 32-bit BGRA
// with their start time in nanoseconds, sound as 16-bit interleaved stereo at 44,100 Hz. It never makes the engine
// wait: at most 2 pictures and 10 sound blocks wait to be sent, and what comes while they wait is dropped. Its
// VideoStreamAdapter drops pictures to hold the frame rate and scales them into the maximum size.
//
// Threads: sendVideoFrame from the video thread, sendAudioFrame from the audio thread, the rest from the thread that
// made the sender, whose event loop runs the adapter's load regulation. Only the sending thread calls the target;
// stop() returns once it is done with it, so the target may go after stop(). The queues' mutex is never held while
// the target is called.
class Sender
{
public:
    // The target is not owned and must outlive the sending (until stop() or the end of the sender).
    explicit Sender(IMediaSender* target);
    ~Sender();

    Sender(Sender const&) = delete;
    Sender& operator=(Sender const&) = delete;

    // Starts the sending thread; false when it runs already or the sender has no target.
    bool start();
    // Stops and joins the sending thread; what was still queued is dropped.
    void stop();
    bool isRunning() const;

    // Ignored while stopped.
    void sendVideoFrame(std::shared_ptr<ImageSample> const& frame);
    // frames interleaved stereo frames (2 x frames values), copied; ignored while stopped.
    void sendAudioFrame(float* samples, unsigned long frames);

    void setVideoFPSLimit(int fps);
    void setVideoCPUUsageDropLimit(int percent);
    void setMandatoryVideoMaxResolution(QSize const& size);

    // The sender's frame-rate and size rules.
    VideoStreamAdapter& adapter();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::p2p
