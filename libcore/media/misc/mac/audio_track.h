#pragma once

#include <QString>

#include <memory>

namespace core::media::misc::mac {

class AudioReader;

// The sound of one file, decoded ahead on a thread of its own into the requested channel count and rate. Every
// seek replaces the reading thread and drops what was buffered; until the new one has opened the file the track
// is "creating". All operations may be called from any thread.
class AudioTrack
{
public:
    // Opens at `position` (ms) in the background; the track is creating until the file has been opened.
    AudioTrack(QString const& path, unsigned int position, unsigned int channels, unsigned int sampleRate);
    // Adopts a reader that is already open: its path, position, channel count and rate are taken, and the first
    // reading thread reads from it. Later seeks open new readers on the path.
    explicit AudioTrack(std::shared_ptr<AudioReader> reader);
    ~AudioTrack();

    AudioTrack(AudioTrack const&) = delete;
    AudioTrack& operator=(AudioTrack const&) = delete;

    // A media error value (core::media::Error); 0 while nothing failed.
    int error() const;
    // Milliseconds; 0 until the track is created.
    unsigned int duration() const;
    unsigned int channels() const;
    unsigned int sampleRate() const;

    // Not created and no error.
    bool isCreating() const;
    bool isCreated() const;

    // Sample frames decoded and not yet read.
    unsigned int bufferedSampleCount() const;
    // Milliseconds: the time of the next sample frame that read() gives; the duration once a finished track has
    // been read out.
    unsigned int position() const;
    // Milliseconds: the end of the newest decoded frame.
    unsigned int bufferedPosition() const;
    // One second or more is decoded ahead of position().
    bool isBufferFull() const;
    // Copies up to `samples` interleaved frames of channels() floats; returns the frames copied, 0 while the track
    // is creating. Never waits for decoding.
    unsigned int read(float* destination, unsigned int samples);

    // Milliseconds. Returns at once; the track is creating again until the file is open at the new position.
    void setPosition(unsigned int position);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::misc::mac
