#pragma once

#include "libcore/audio/driver/mac/i_driver.h"

#include <memory>

namespace core::audio {

// The engine's end of the link to the virtual audio device (platform/audio/virtual_microphone.h).
//
// A worker thread of its own finds the device through its record (port and password) in the user's runtime folder,
// connects to 127.0.0.1 on that port, authorises itself and, while the device asks for sound, sends every pushed
// block as 16-bit stereo PCM. It tries again one second after every failed attempt or lost connection, for the
// life of the driver.
//
// Threads: the constructor and the destructor run on the owner's thread; push() on any one thread at a time (the
// audio output's). push() never waits: it converts the block into a slot of a fixed ring that the worker drains;
// the worker alone touches the socket, with non-blocking calls and poll. Blocks pushed while the device is not
// streaming are dropped; when the device reads too slowly the oldest waiting blocks are dropped, never part of a
// message.
class Driver : public IDriver
{
    Q_OBJECT
public:
    // The link states, as state() reports them.
    enum State
    {
        Disconnected = 0,
        Connected = 1, // the authorisation request is sent, no answer yet
        Authorised = 2,
        Streaming = 3,
    };

    // The configuration's integer is not used. Starts the worker, which makes its first attempt at once. Throws
    // std::system_error when the thread cannot be started.
    explicit Driver(int configuration = 0, QObject* parent = nullptr);
    // Sends Disconnect on a live connection (when the socket takes it at once) and ends the worker, also in the
    // middle of the one-second pause.
    ~Driver() override;

    void push(float const* frames, unsigned long frameCount) override;

    State state() const;
    // Blocks dropped since construction because the device read too slowly; for diagnostics.
    unsigned long droppedBlocks() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio
