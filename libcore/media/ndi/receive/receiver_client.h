#pragma once

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::media::ndi {

class Receiver;

// A layer's handle on its receiver, which the receivers hub owns. Once the receiver is gone the client reports
// state 0, no sample, and leaves sound buffers as they are; so does a paused client, except for its state.
//
// Threads: play() and pause() on the UI thread, sample() and state() on the video thread, readAudio on the
// mixer's thread. The paused flag is an atomic; the receiver guards its own frame and sound.
class ReceiverClient
{
public:
    explicit ReceiverClient(std::weak_ptr<Receiver> receiver);
    ~ReceiverClient();

    ReceiverClient(ReceiverClient const&) = delete;
    ReceiverClient& operator=(ReceiverClient const&) = delete;

    // Stops the receiver's thread until play().
    void pause();
    void play();
    bool isPaused() const;

    std::shared_ptr<IVideoSample> sample() const;
    void readAudio(float* buffer, unsigned int frames);
    int state() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::ndi
