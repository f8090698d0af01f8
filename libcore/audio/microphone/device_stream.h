#pragma once

#include "libcore/audio/i_stream.h"

#include <memory>

namespace core::media::microphones {
class Microphone;
}

namespace core::audio::microphone {

// Opens the capture device named after a capture microphone in the engine's format (stereo float at 44100 Hz) and
// pours what it captures into that microphone. The device's start and errors become the microphone's status.
class DeviceStream : public core::audio::IStream
{
public:
    // The microphone is not owned and must outlive the stream.
    explicit DeviceStream(core::media::microphones::Microphone* microphone);
    ~DeviceStream() override;

    DeviceStream(DeviceStream const&) = delete;
    DeviceStream& operator=(DeviceStream const&) = delete;

    // Silence: the captured frames reach the engine through the microphone, not through this stream.
    void readAudio(float* buffer, unsigned int frames) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::microphone
