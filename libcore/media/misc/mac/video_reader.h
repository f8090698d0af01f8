#pragma once

#include <QSize>
#include <QString>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::media::misc::mac {

// Decodes the first video track of a local file, one picture at a time, and gives each picture its start and end
// time in milliseconds. A picture is handed out once the next one has been decoded, so its end is known; the last
// one ends at the duration. Pictures come upright and frameSize() is the upright size.
//
// gpu false: ImageSamples over BGRA pictures. gpu true: upload frames (RawFrameSample) in NV12 for H.264, else
// UYVY, for the render task thread to convert.
//
// Threads: used by one thread at a time; no locks.
class VideoReader
{
public:
    // Opens the file at `position` (ms) and decodes the first picture; failures land in error(). A file without a
    // single picture (cut short after its index, or a picture track with no samples) fails with failedToParse at
    // any position.
    VideoReader(QString const& path, unsigned int position, bool gpu);
    ~VideoReader();

    VideoReader(VideoReader const&) = delete;
    VideoReader& operator=(VideoReader const&) = delete;

    // A media error value (core::media::Error); 0 while nothing failed.
    int error() const;
    // The path, kept once the file opened; empty otherwise.
    QString url() const;
    // Milliseconds, truncated.
    unsigned int duration() const;
    // The upright picture size; -1 x -1 until the file opened.
    QSize frameSize() const;
    // Milliseconds: the end of the last picture read; the start position before the first.
    unsigned int position() const;
    // The position the reader was opened at (ms).
    unsigned int startPosition() const;
    bool isGpu() const;

    // The next picture; empty at the end of the track or after an error.
    std::shared_ptr<IVideoSample> readNextSample();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// What the reading thread of an AsyncVideoReader reports; called on that thread.
class VideoReaderCallback
{
public:
    virtual ~VideoReaderCallback() = default;

    virtual void onReaderError(int error) = 0;
    // Milliseconds; the upright picture size.
    virtual void onReaderStarted(unsigned int duration, QSize const* frameSize) = 0;
    virtual void onVideoSample(std::shared_ptr<IVideoSample> sample) = 0;
    virtual void onReaderFinished() = 0;
    // Blocks while the queue is full; false tells the thread to stop.
    virtual bool waitWhileBufferFull() = 0;
};

} // namespace core::media::misc::mac
