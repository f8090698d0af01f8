#pragma once

#include "libcore/media/pixel_format.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace render_test {

// A frame in main memory with any stride and, optionally, plane records: what capture and decoding threads hand
// to a converter, with the geometry under the test's control.
class MemoryFrame : public core::video::render::IUploadFrame
{
public:
    // The bytes are copied into memory of exactly their size, so that a sanitizer sees a read past the end.
    MemoryFrame(core::media::PixelFormat format, int width, int height, int stride, QByteArray const& bytes)
        : m_format(format), m_width(width), m_height(height), m_stride(stride),
          m_bytes(reinterpret_cast<std::uint8_t const*>(bytes.constData()),
                  reinterpret_cast<std::uint8_t const*>(bytes.constData()) + bytes.size())
    {}

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    std::chrono::milliseconds startTime() const override { return std::chrono::milliseconds(0); }
    std::chrono::milliseconds endTime() const override { return std::chrono::milliseconds(0); }
    core::media::PixelFormat format() const override { return m_format; }
    int stride(int) const override { return m_stride; }
    int planeCount() const override { return int(m_planes.size()); }
    core::media::Plane plane(int plane) const override
    {
        return plane >= 0 && plane < int(m_planes.size()) ? m_planes[std::size_t(plane)] : core::media::Plane{};
    }
    std::uint8_t const* data() const override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    std::size_t bufferSize() const override { return std::size_t(m_bytes.size()); }

    // A plane record at that offset into the bytes.
    void addPlane(std::size_t offset, int bytesPerRow, int rows)
    {
        m_planes.push_back(core::media::Plane{data() + offset, std::uint64_t(bytesPerRow), std::uint64_t(rows),
                                              std::uint64_t(bytesPerRow)});
    }

private:
    core::media::PixelFormat m_format;
    int m_width;
    int m_height;
    int m_stride;
    std::vector<std::uint8_t> m_bytes;
    std::vector<core::media::Plane> m_planes;
};

} // namespace render_test
