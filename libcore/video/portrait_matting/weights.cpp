/*
 * Holds a tensor's floats as raw bytes, with elementCount() as the gate for every shape, so that
 * the accessors need only test whether the bytes are empty.
 */
#include "libcore/video/portrait_matting/weights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace core::video::portrait_matting {

std::uint64_t Weights::elementCount(std::vector<unsigned int> const& shape)
{
    if (shape.empty())
        return 0;
    std::uint64_t count = 1;
    for (unsigned int dimension : shape) {
        // Each factor is below 2^32 and the product so far at most MaxElements (2^26): no step can wrap.
        count *= dimension;
        // Checked after each factor: {8192, 8192} gives 67108864, exactly the limit, and passes;
        // {8192, 8193} gives 0.
        if (count == 0 || count > MaxElements)
            return 0;
    }
    return count;
}

Weights::Weights(DataType type, std::vector<unsigned int> const& shape) : m_type(type)
{
    std::uint64_t const count = elementCount(shape);
    if (count == 0)
        return;
    m_shape = shape;
    // The cast cannot overflow: at most 2^26 elements of 4 bytes make 2^28.
    m_data.resize(int(count * sizeof(float)));
}

Weights Weights::fromBytes(std::vector<unsigned int> const& shape, QByteArray const& bytes)
{
    std::uint64_t const count = elementCount(shape);
    // A {2, 3} shape needs exactly 24 bytes.
    if (count == 0 || std::uint64_t(bytes.size()) != count * sizeof(float))
        return {};
    char const* const raw = bytes.constData();
    for (std::uint64_t i = 0; i < count; ++i) {
        float element;
        // Copied out because the byte array's data need not be aligned for a float.
        std::memcpy(&element, raw + i * sizeof(float), sizeof(float));
        if (!std::isfinite(element))
            return {};
    }
    Weights tensor;
    tensor.m_shape = shape;
    tensor.m_data = bytes;
    return tensor;
}

float const* Weights::constData() const
{
    return m_data.isEmpty() ? nullptr : reinterpret_cast<float const*>(m_data.constData());
}

float* Weights::data()
{
    return m_data.isEmpty() ? nullptr : reinterpret_cast<float*>(m_data.data());
}

void Weights::zeroOut()
{
    if (!m_data.isEmpty())
        m_data.fill('\0');
}

void Weights::fill(float value)
{
    // data() detaches first, so copies sharing the bytes keep their values.
    if (float* elements = data())
        std::fill(elements, elements + totalCount(), value);
}

} // namespace core::video::portrait_matting
