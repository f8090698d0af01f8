#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace platform::av {
class AudioFileDecoder;
}

namespace core::media {
class AudioFrame;
}

namespace core::media::misc::mac {

// Decodes the first audio track of a file into AudioFrames of the requested channel count and sample rate. Used
// by one thread at a time.
class AudioReader
{
public:
    // Opens the file at `position` (ms); failures land in error().
    AudioReader(QString const& path, unsigned int position, unsigned int channels, unsigned int sampleRate);
    ~AudioReader();

    AudioReader(AudioReader const&) = delete;
    AudioReader& operator=(AudioReader const&) = delete;

    // A media error value (core::media::Error); 0 while nothing failed.
    int error() const;
    // The path, kept once the file opened; empty otherwise.
    QString url() const;
    // Milliseconds, truncated.
    unsigned int duration() const;
    // Milliseconds: the end of the last frame read; the start position before the first.
    unsigned int position() const;
    unsigned int channels() const;
    unsigned int sampleRate() const;

    // The next frame, owned by the caller; null at the end of the track or after an error.
    AudioFrame* readNextFrame();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// What the reading thread of an AsyncAudioReader reports; called on that thread.
class AudioReaderCallback
{
public:
    virtual ~AudioReaderCallback() = default;

    virtual void onReaderError(int error) = 0;
    // Milliseconds.
    virtual void onReaderStarted(unsigned int duration) = 0;
    // Takes ownership of the frame.
    virtual void onAudioFrame(AudioFrame* frame) = 0;
    virtual void onReaderFinished() = 0;
    // Blocks while enough is buffered; false tells the thread to stop.
    virtual bool waitWhileBufferFull() = 0;
};

} // namespace core::media::misc::mac
