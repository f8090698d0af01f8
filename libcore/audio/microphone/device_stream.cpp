#include "libcore/audio/microphone/device_stream.h"

#include "libcore/audio/helpers.h"
#include "libcore/media/microphones/mac/microphone.h"

namespace core::audio::microphone {

struct DeviceStream::Impl
{
    core::media::microphones::Microphone* microphone;
};

DeviceStream::DeviceStream(core::media::microphones::Microphone* microphone)
    : d(std::make_unique<Impl>(Impl{microphone}))
{}

DeviceStream::~DeviceStream() = default;

void DeviceStream::readAudio(float* buffer, unsigned int frames)
{
    helpers::zero(buffer, frames, 2);
}

} // namespace core::audio::microphone
