/*
 * Passes what a capture device reports on to a capture microphone. The device calls Impl from its
 * own thread: a start is announced to the microphone before its status turns to capturing,
 * captured blocks go straight to writeAudio, and an error code is translated into a status.
 * DeviceStream owns the device through Impl, so the stream's lifetime is also the device's.
 */
#include "libcore/audio/microphone/device_stream.h"

#include "libcore/audio/helpers.h"
#include "libcore/audio/queue.h"
#include "libcore/media/microphones/mac/callback.h"
#include "libcore/media/microphones/mac/device.h"
#include "libcore/media/microphones/mac/microphone.h"
#include "libcore/media/microphones/mac/receiver.h"

#include <QAudioFormat>

#include <chrono>

namespace core::audio::microphone {

namespace {

constexpr unsigned int streamBlockFrames = 882;

} // namespace

struct DeviceStream::Impl : core::media::microphone::Callback
{
    explicit Impl(core::media::microphones::Microphone* microphone)
        : microphone(microphone), queue(unsigned(helpers::durToSamples(std::chrono::milliseconds(1000), 44100)), 2)
    {}

    // On the device thread, with the device's lock held.
    void errorOccurred(int error) override
    {
        microphone->setStatus(core::media::microphones::statusForErrorCode(error));
    }

    void captureStarted() override
    {
        // Whatever the microphone held is from before this start.
        microphone->capturingStarted();
        microphone->setStatus(core::media::microphones::Capturing);
    }

    void dataCaptured(char const* data, qint64 size) override
    {
        // A frame is two floats of four bytes, so 7056 bytes are 882 frames; the division drops a
        // trailing part of a frame. The cast holds only because the device was opened with
        // engineFormat().
        microphone->writeAudio(reinterpret_cast<float const*>(data), unsigned(size / 8));
    }

    core::media::microphones::Microphone* const microphone;
    helpers::Queue queue;
    std::unique_ptr<core::media::microphone::Device> device;
};

DeviceStream::DeviceStream(core::media::microphones::Microphone* microphone) : d(std::make_unique<Impl>(microphone))
{
    // Made after Impl, not in its constructor: the device takes the finished Impl as its callback.
    d->device = std::make_unique<core::media::microphone::Device>(microphone->deviceName(),
                                                                  core::media::microphone::engineFormat(), d.get());
}

DeviceStream::~DeviceStream()
{
    // Stops the device thread before the callback it calls goes.
    d->device.reset();
}

void DeviceStream::readAudio(float* buffer, unsigned int frames)
{
    if (d->queue.availableSampleCount() >= streamBlockFrames) {
        d->queue.pop(buffer, frames);
        return;
    }
    helpers::zero(buffer, frames, 2);
}

} // namespace core::audio::microphone
