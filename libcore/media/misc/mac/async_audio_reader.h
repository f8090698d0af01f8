#pragma once

#include <QString>

#include <memory>
#include <thread>

namespace core::media::misc::mac {

class AudioReader;

// What an AsyncAudioReader tells its owner; called on the reading thread, with none of the reader's locks held.
class AsyncAudioReaderCallback
{
public:
    virtual ~AsyncAudioReaderCallback() = default;

    virtual void onTrackStarted() = 0;
    virtual void onTrackError() = 0;
    virtual void onBufferUpdated() {}
};

// Runs an AudioReader on a thread of its own and keeps up to one second of its frames queued for read().
class AsyncAudioReader
{
public:
    AsyncAudioReader(QString const& path, unsigned int position, unsigned int channels, unsigned int sampleRate,
                     AsyncAudioReaderCallback* callback);
    // Reads from a reader that is already open; its position, channel count and rate are taken.
    AsyncAudioReader(std::shared_ptr<AudioReader> reader, AsyncAudioReaderCallback* callback);
    // Stops and joins the reading thread.
    ~AsyncAudioReader();

    AsyncAudioReader(AsyncAudioReader const&) = delete;
    AsyncAudioReader& operator=(AsyncAudioReader const&) = delete;

    int error() const;
    bool isStarted() const;
    // Milliseconds.
    unsigned int duration() const;
    unsigned int bufferedSampleCount() const;
    // Milliseconds: the time of the next sample frame read() gives; the duration once a finished reader is empty.
    unsigned int position() const;
    // Milliseconds: the end of the newest queued frame.
    unsigned int bufferedPosition() const;
    unsigned int channels() const;
    unsigned int sampleRate() const;
    // bufferedPosition() >= position() + 1000.
    bool isBufferFull() const;

    // Copies up to `samples` interleaved frames; returns the number copied (0 before the reader started).
    unsigned int read(float* destination, unsigned int samples);

private:
    // Starts the reading thread; a thread that cannot be had leaves nothing behind.
    template <typename Body> void start(Body&& body);

    struct Impl;
    Impl* d;
    std::thread m_thread;
};

} // namespace core::media::misc::mac
