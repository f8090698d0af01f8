#pragma once

#include "libcore/media/i_sample_stealer.h"
#include "core/media/recorder/dictionary.h"
#include "core/media/recorder/state.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace core::media::recorder {

// The movie back end: a frame consumer that queues the composed frames (video thread) and the mixed sound (audio
// thread) and writes them into a QuickTime movie on a writer thread of its own, one thread per recording. The
// movie's time line is the steady clock with the paused time left out, and it begins with the first frame. Frames
// are placed at their own time stamps (the engine stamps them on the steady clock; a frame without such a stamp at
// the moment it comes) and sound blocks at theirs (the moment the block was mixed; stamps of another clock are taken
// relative to the first block's arrival). The sound stays one unbroken run of samples as long as its stamps agree
// with it within 15 ms; beyond that the recorder fills a gap with silence (sound that starts after the pictures, a
// playback that stood still) or cuts an overlap away, so that sound and pictures keep together however the sound
// device's clock runs.
//
// Threads: start(), stop(), setPause() and the setters on the caller's thread; the stealer calls on the video and
// audio threads; the writer thread owns the file. Locks: the state lock guards the state, the clock, the queue and
// the sound buffer; the callback lock guards the callback and its calls. The two are never held together, so the
// callback may call back into this object or into the sample sender; no lock is held while the file is written.
//
// stop() does not wait: what is queued is still written, the file is finished and the state becomes Stopped on the
// writer thread. Exceptions of the writer never leave that thread; they end the recording with lastError() set.
class Recorder : public ISampleStealer
{
public:
    Recorder();
    // Stops a running recording and waits for its file to be finished.
    ~Recorder() override;

    Recorder(Recorder const&) = delete;
    Recorder& operator=(Recorder const&) = delete;

    State state() const;
    // Called on the thread that changed the state, once per change; an empty function removes it.
    void setStateCallback(std::function<void(State)> const& callback);
    bool canStart() const;

    // An equal value is taken in any state; another only while Stopped, else std::runtime_error.
    void setOutputFile(QString const& file);
    void setOutputSettings(Dictionary const& settings);
    QString outputFile() const;
    Dictionary outputSettings() const;

    // Throws std::runtime_error when not Stopped or when no output file is set.
    void start();
    void stop();
    // Pausing acts in Starting and Recording, resuming in Paused; in other states nothing happens.
    void setPause(bool paused);
    // The core::media::Error value of the last failed recording, 0 after a good one.
    std::int32_t lastError() const;

    // ISampleStealer
    PixelFormat requiredVideoFormat() const override;
    bool canReceiveNextVideoFrame() const override;
    bool canChangeVideoFrameSize() const override;
    void pushVideoFrame(std::shared_ptr<ImageSample> const& frame) override;
    bool canReceiveNextAudioFrame() const override;
    void pushAudioFrame(float const* samples, std::uint32_t frameCount, std::chrono::milliseconds timestamp) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::recorder
