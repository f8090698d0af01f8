#pragma once

#include "libcore/media/i_sample_stealer.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

namespace core::media::recorder {

// Records the composed picture as an animated GIF, one recorder per recording. Frames are thinned to the frame
// rate on the video thread and written on a worker thread of its own ("Gif recorder thread"); each frame is written
// when the next one arrives, so that it stays on screen for the real time until that frame. Paused time is left out
// of the animation. Frames of any size are fitted into the size fixed at the start (at most 1920x1080).
//
// Threads: startRecording(), stopRecording(), pauseRecording() and destruction on the thread that owns the object;
// the stealer calls on the video thread; the writing on the worker. started() and stopped() are emitted on the
// owner's thread, failed() on the worker (connect it queued). The one lock is the worker's queue lock: the video
// thread holds it only to look at and append to the queue, never while anything is written, and takes it inside the
// sample sender's read lock; nothing here calls the sender while holding it.
class GifCustomRender : public QObject, public core::ISampleStealer
{
    Q_OBJECT

public:
    explicit GifCustomRender(QObject* parent = nullptr);
    // Waits for the worker if it still runs; the file is finished.
    ~GifCustomRender() override;

    // The largest picture a recording writes; larger frame sizes are scaled down to fit, keeping their shape.
    static QSize maximumSize();

    // Starts the worker; the file is created with the first frame written. A frame rate of 0 takes every frame.
    void startRecording(QSize const& size, QString const& fileName, unsigned char framesPerSecond);
    // Writes the last frame with the time since it was taken, finishes the file and emits stopped() before it
    // returns. Nothing happens when no recording was started.
    void stopRecording();
    void pauseRecording(bool paused);
    bool isStarted() const;
    bool isPaused() const;
    // The size of the GIF's pictures; (-1, -1) before the start.
    QSize targetSize() const;

    // ISampleStealer
    PixelFormat requiredVideoFormat() const override;
    bool canReceiveNextVideoFrame() const override;
    bool canChangeVideoFrameSize() const override;
    void pushVideoFrame(std::shared_ptr<ImageSample> const& frame) override;
    bool canReceiveNextAudioFrame() const override;
    void pushAudioFrame(float const* samples, std::uint32_t frameCount, std::chrono::milliseconds timestamp) override;

signals:
    void started();
    void stopped();
    // A frame could not be written; the frames before it stay in the file.
    void failed();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::recorder
