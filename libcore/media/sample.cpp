/*
 * Builds, copies and destroys chunks that own their bytes, borrow them from a factory or carry
 * only a frame. The factory pointer tells the destructor which way the bytes go back.
 */
#include "libcore/media/sample.h"

#include "libcore/media/image_sample.h"
#include "libcore/media/sample_factory.h"

#include <cstring>
#include <stdexcept>

namespace core::media {

Sample::Sample() = default;

Sample::Sample(std::uint64_t byteCount) : m_length(byteCount), m_data(new std::uint8_t[byteCount]) {}

Sample::Sample(SampleFactory* factory, std::uint8_t* data, std::uint64_t length, std::int32_t bufferId)
    : m_length(length), m_data(data), m_factory(factory), m_bufferId(bufferId)
{}

Sample::Sample(std::shared_ptr<ImageSample> const& frame) : type(SampleType::Video), image(frame)
{
    if (!frame) {
        throw std::invalid_argument("A video sample needs a frame.");
    }
    timestamp = frame->startTime();
    duration = frame->endTime() - frame->startTime();
    QSize const size = frame->size();
    width = size.width();
    height = size.height();
}

// The copy leaves the factory and buffer id at their defaults, so a lent buffer is returned once,
// by the original. With length 0 the data pointer stays null.
Sample::Sample(Sample const& other)
    : type(other.type), timestamp(other.timestamp), duration(other.duration), width(other.width), height(other.height),
      m_length(other.m_length)
{
    if (m_length != 0) {
        m_data = new std::uint8_t[m_length];
        std::memcpy(m_data, other.m_data, m_length);
    }
}

Sample::~Sample()
{
    if (m_factory) {
        m_factory->release(m_bufferId);
    } else {
        // Also reached by frame samples, whose null pointer makes this a no-op.
        delete[] m_data;
    }
    image.reset();
}

} // namespace core::media
