#pragma once

#include <QSize>

#include <cstdint>
#include <vector>

class QImage;

namespace core::video::chromakey::utils {

// A box blur of 32-bit ARGB pictures over a window of 2 x radius + 1 pixels each way, keeping the table of running
// sums the blur needs between calls so that frames of one size cost no allocation. Serves one thread at a time.
class ARGBBlurrer
{
public:
    // A radius below 1 becomes 1.
    explicit ARGBBlurrer(int radius);

    void setRadius(int radius);
    int radius() const;

    // Blurs `source` into `destination` (both 32-bit, of the destination's size; they may be the same picture).
    // False when the pictures do not fit that: different sizes, another pixel size, a null picture. A picture too
    // small for the blur (under two rows or four columns) is copied unchanged.
    bool blur(QImage& destination, QImage const& source);
    // The sum table for pictures of this size, 16-byte aligned; null for an empty size.
    std::int32_t* prepareBuffer(QSize const& size);
    void clearBuffers();

private:
    int m_radius = 1;
    std::vector<std::uint8_t> m_buffer;
    std::int32_t* m_table = nullptr;
};

} // namespace core::video::chromakey::utils
