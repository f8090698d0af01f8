/*
 * Feeds playback: each readData call pulls one block of floats into the member buffer, then
 * converts it into the caller's bytes.
 */
#include "libcore/audio/output/io_device.h"

#include "libcore/audio/helpers.h"
#include "libcore/audio/i_stream.h"

namespace core::audio::output {

IODevice::IODevice(QSharedPointer<core::audio::IStream> const& stream, QObject* parent)
    : QIODevice(parent), m_stream(stream), m_buffer(kBlockFrames * 2, 0.0f)
{}

IODevice::~IODevice() = default;

qint64 IODevice::readData(char* data, qint64 maxSize)
{
    // The room is tested first because the conversion below writes a whole block: 882 × 2 × 2
    // bytes.
    if (maxSize < kBlockBytes || !m_stream)
        return 0;
    m_stream->readAudio(m_buffer.data(), kBlockFrames);
    core::audio::helpers::copy(reinterpret_cast<short*>(data), m_buffer.data(), kBlockFrames, 2);
    return kBlockBytes;
}

qint64 IODevice::writeData(char const*, qint64 maxSize)
{
    return maxSize;
}

} // namespace core::audio::output

#include "moc_io_device.cpp"
