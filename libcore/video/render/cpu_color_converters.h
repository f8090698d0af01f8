#pragma once

#include "libcore/video/render/i_cpu_color_converter.h"

namespace core::video::render {

// The colour converters of the software back-end, one per source layout; all of them use libyuv.

// "ARGB32": a copy, row by row with both strides.
class ARGB32toARGBConverter : public ICpuColorConverter
{
public:
    void convert(std::uint8_t const* source, int sourceStride, std::uint8_t* destination, int destinationStride,
                 int width, int height) const override;
    CpuSourceLayout sourceLayout(int sourceStride, int width, int height) const override;
};

// "BGRX": a plain copy; the fourth byte is copied as it is.
class BGRXtoARGBConverter : public ICpuColorConverter
{
public:
    void convert(std::uint8_t const* source, int sourceStride, std::uint8_t* destination, int destinationStride,
                 int width, int height) const override;
    CpuSourceLayout sourceLayout(int sourceStride, int width, int height) const override;
};

// "UYVY" and "VUY2": packed 4:2:2, BT.601 limited range. A row is read in whole pixel pairs, so a row of an odd
// width needs the bytes of one more pixel.
class UYVYtoARGB32Converter : public ICpuColorConverter
{
public:
    void convert(std::uint8_t const* source, int sourceStride, std::uint8_t* destination, int destinationStride,
                 int width, int height) const override;
    CpuSourceLayout sourceLayout(int sourceStride, int width, int height) const override;
};

// "I420": the luma plane, then the U and the V plane, each of half the rows and half the stride (rounded up, so
// that odd sizes keep their last chroma column and row), BT.601 limited range.
class I420toARGB32Converter : public ICpuColorConverter
{
public:
    void convert(std::uint8_t const* source, int sourceStride, std::uint8_t* destination, int destinationStride,
                 int width, int height) const override;
    CpuSourceLayout sourceLayout(int sourceStride, int width, int height) const override;
};

// "NV12": the luma plane, then the interleaved U/V plane of half the rows (rounded up) with the same stride,
// BT.601 limited range.
class NV12toARGB32Converter : public ICpuColorConverter
{
public:
    void convert(std::uint8_t const* source, int sourceStride, std::uint8_t* destination, int destinationStride,
                 int width, int height) const override;
    CpuSourceLayout sourceLayout(int sourceStride, int width, int height) const override;
};

// "UYVA": a UYVY plane, then an alpha plane of one byte per pixel with rows of width bytes, whose bytes become
// the alpha of the destination pixels.
class UYVAtoARGB32Converter : public ICpuColorConverter
{
public:
    void convert(std::uint8_t const* source, int sourceStride, std::uint8_t* destination, int destinationStride,
                 int width, int height) const override;
    CpuSourceLayout sourceLayout(int sourceStride, int width, int height) const override;
};

} // namespace core::video::render
