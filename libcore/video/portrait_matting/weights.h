#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace core::video::portrait_matting {

// The element type of a tensor of the matting weights: 32-bit IEEE floats are the only kind there is.
enum class DataType : int
{
    Float32 = 0,
};

// One tensor of the matting weights: its shape (outermost first) and its elements, row-major, as the bytes of a
// byte array in the machine's order. Copies share the bytes; writing through data() detaches them.
//
// A tensor is empty exactly when its shape is; a non-empty one has no zero dimension, holds product x 4 bytes, and
// no more than MaxElements elements.
class Weights
{
public:
    // The most elements one tensor may have (64 Mi, 256 MiB of floats): a larger shape makes an empty tensor
    // rather than an allocation a damaged file could ask for.
    static constexpr std::uint64_t MaxElements = std::uint64_t(64) * 1024 * 1024;

    Weights() = default;
    // Elements not initialised; a shape that is empty, holds a zero or is past MaxElements gives an empty tensor.
    Weights(DataType type, std::vector<unsigned int> const& shape);

    // A tensor of that shape over those bytes, or an empty one when the shape is not valid (as above), the bytes
    // are not product x 4 long, or an element is not finite (NaN or an infinity).
    static Weights fromBytes(std::vector<unsigned int> const& shape, QByteArray const& bytes);

    // The element count of a shape, in 64 bits; 0 for an empty shape, a zero dimension or past MaxElements.
    static std::uint64_t elementCount(std::vector<unsigned int> const& shape);

    bool isEmpty() const { return m_shape.empty(); }
    DataType type() const { return m_type; }
    std::vector<unsigned int> shape() const { return m_shape; }

    // The first element, or null for an empty tensor.
    float const* constData() const;
    float* data();
    QByteArray const& bytes() const { return m_data; }

    void zeroOut();
    void fill(float value);
    std::size_t totalCount() const { return std::size_t(m_data.size()) / sizeof(float); }

private:
    DataType m_type = DataType::Float32;
    std::vector<unsigned int> m_shape;
    QByteArray m_data;
};

} // namespace core::video::portrait_matting
