#pragma once

#include "libcore/media/ndi/receive/bandwidth.h"

#include <QString>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::video {
class ICore;
}

namespace core::media::ndi {

// Receives one NDI source by name. Its own thread ticks at the project frame rate: each tick takes the latest
// picture from the runtime's frame synchroniser, copies it into a pixel buffer of its layout and has the render
// back-end convert it into a pooled frame, which sample() then hands out. Sound is pulled on demand from the same
// synchroniser, resampled to 44.1 kHz stereo. Without a connected sender for two seconds' worth of ticks the
// state falls to 1; the last picture stays.
//
// state(): 0 failed (no runtime receiver or frame synchroniser: the receiver never runs), 1 no picture, 2
// receiving.
//
// Threads: construction, start, stop and destruction on the UI thread (frame-rate changes arrive there too); the
// receiver's thread captures and converts; conversions end on the converter's thread (the receiver's own on the
// software back-end, the render task thread on OpenGL); sample() and state() on the video thread; readAudio on
// the mixer's thread. The frame mutex guards the current frame; the synchroniser mutex makes the picture calls
// of the receiver's thread and the sound calls of the mixer take turns; nothing else is locked. stopToReceive()
// waits for the current tick, and is never called with either mutex held.
class Receiver
{
public:
    Receiver(video::ICore* core, QString const& name, Bandwidth bandwidth);
    ~Receiver();

    Receiver(Receiver const&) = delete;
    Receiver& operator=(Receiver const&) = delete;

    void startToReceive();
    // Returns once the thread has ended.
    void stopToReceive();

    // Empty before the first converted frame.
    std::shared_ptr<IVideoSample> sample() const;
    // Interleaved stereo frames (2 floats each); a receiver that failed leaves the buffer as it is.
    void readAudio(float* buffer, unsigned int frames);
    int state() const;

    // One tick of the receiving thread on the caller's thread, for a caller that paces the receiver itself (the
    // tests do); only while the thread is stopped, and on the software back-end.
    void tick();

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace core::media::ndi
