/*
 * Destroys a microphone only after the stream held in the shared Data; a null Data skips that
 * step.
 */
#include "libcore/media/microphones/mac/deleter.h"

#include "libcore/audio/microphone/device_stream.h"
#include "libcore/media/microphones/mac/microphone.h"

namespace core::media::microphones {

// Defined here because unique_ptr needs DeviceStream complete.
Deleter::Data::Data() = default;
Deleter::Data::~Data() = default;

Deleter::Deleter(std::shared_ptr<Data> data) : m_data(std::move(data)) {}

void Deleter::operator()(Microphone* microphone) const
{
    if (m_data) {
        m_data->stream.reset();
    }
    delete microphone;
}

} // namespace core::media::microphones
