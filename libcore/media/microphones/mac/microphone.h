#pragma once

#include "libcore/audio/i_render_stream.h"
#include "libcore/media/microphones/mac/i_microphone.h"

#include <memory>

namespace core::media::microphones {

// A capture microphone: the device thread pours frames in with writeAudio, the mixer reads them with readAudio.
// After every shortfall the microphone reads as silence until more than 20 ms (882 frames) have piled up again, so
// that a device delivering in bursts does not turn into a stutter of tiny pieces.
class Microphone : public IMicrophone, public core::audio::IRenderStream
{
    Q_OBJECT

public:
    // The system sound: flagged as such, with an empty id and name.
    Microphone();
    Microphone(QString const& deviceID, QString const& deviceName);
    ~Microphone() override;

    bool isSystemSound() const override;
    QString deviceID() const override;
    QString deviceName() const override;
    Status status() const override;
    QVariant platformError() const override;

    // On the mixer's thread. A delay that stands beyond one block (20 ms) for about a second of reads is cut back.
    void readAudio(float* buffer, unsigned int frames) override;
    // On the device thread: stores the frames and returns how many are available while refilling, otherwise how
    // many were written.
    void writeAudio(float const* samples, unsigned int frames) override;
    unsigned int write(float const* samples, unsigned int frames);

    // Stores the status and emits statusChanged when it differs from the one before.
    void setStatus(Status status);
    // The device has just started: what the buffer holds is stale, and the next read waits for a fresh 20 ms.
    void capturingStarted();

private:
    void keepDelayShort(unsigned int left);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::microphones
