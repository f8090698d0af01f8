#pragma once

// The counter picture of the NDI peer, in every FourCC of the runtime: the number a frame carries, readable back
// from the pixels. The layout is the one of the tests' numbered movies: mid grey with a band across the middle
// (rows 3/8 to 5/8 of the height) cut into 20 equal cells: white, black, the number's 16 bits from the highest
// (white for 1), black, white. In YUV the greys are video-range luma with neutral chroma.
//
// With `ramp` the planes a grey picture leaves flat carry a pattern of their position instead (chroma, alpha,
// the fourth byte of RGB pixels), so that a test comparing bytes sees a plane that went to the wrong place.

#include "platform/ndi/runtime_api.h"

#include <cstdint>
#include <cstring>

namespace platform::ndi::counter {

constexpr int CellCount = 20;

inline bool cellWhite(int number, int cell)
{
    if (cell == 0 || cell == 19) {
        return true;
    }
    if (cell == 1 || cell == 18) {
        return false;
    }
    return ((number >> (15 - (cell - 2))) & 1) != 0;
}

// 0 black, 1 grey, 2 white at (x, y) of a counter picture.
inline int shadeAt(int number, int width, int height, int x, int y)
{
    if (y < height * 3 / 8 || y >= height * 5 / 8) {
        return 1;
    }
    int cell = x * CellCount / width;
    cell = cell < CellCount - 1 ? cell : CellCount - 1;
    return cellWhite(number, cell) ? 2 : 0;
}

inline std::uint8_t rgbOf(int shade)
{
    return shade == 2 ? 255 : shade == 1 ? 128 : 0;
}
inline std::uint8_t lumaOf(int shade)
{
    return shade == 2 ? 235 : shade == 1 ? 126 : 16;
}
inline std::uint8_t rampOf(int x, int y, int salt)
{
    return std::uint8_t((x * 7 + y * 13 + salt * 61) & 0xFF);
}

// Paints the picture into `data` (planes as runtime_api.h lays them out; bytes past a row's end stay as they are).
inline void paint(std::uint32_t code, int width, int height, int stride, std::uint8_t* data, int number,
                  bool ramp = false)
{
    std::size_t const luma = std::size_t(stride) * std::size_t(height);
    int const chromaRows = (height + 1) / 2;
    // Without the ramp a row depends only on whether it crosses the band, so a row like the one above it is a copy
    // of that one: the picture costs three painted rows whatever its height.
    std::size_t rowBytes = 0;
    switch (code) {
    case FourCC_BGRA:
    case FourCC_BGRX:
    case FourCC_RGBA:
    case FourCC_RGBX:
        rowBytes = std::size_t(width) * 4;
        break;
    case FourCC_UYVY:
    case FourCC_UYVA:
        rowBytes = std::size_t(width) * 2;
        break;
    case FourCC_NV12:
    case FourCC_I420:
        rowBytes = std::size_t(width);
        break;
    default:
        break;
    }
    bool const copyRows = !ramp && width > 0 && stride > 0 && std::size_t(stride) >= rowBytes;
    auto const inBand = [height](int y) { return y >= height * 3 / 8 && y < height * 5 / 8; };
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = data + std::size_t(y) * std::size_t(stride);
        if (copyRows && y > 0 && inBand(y) == inBand(y - 1)) {
            std::memcpy(row, row - stride, rowBytes);
            if (code == FourCC_UYVA) {
                std::uint8_t* alpha = data + luma + std::size_t(y) * std::size_t(stride / 2);
                std::memcpy(alpha, alpha - stride / 2, std::size_t(width));
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            int const shade = shadeAt(number, width, height, x, y);
            switch (code) {
            case FourCC_BGRA:
            case FourCC_BGRX:
            case FourCC_RGBA:
            case FourCC_RGBX:
                row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = rgbOf(shade);
                row[x * 4 + 3] = ramp ? rampOf(x, y, 0) : 255;
                break;
            case FourCC_UYVY:
            case FourCC_UYVA:
                row[x * 2 + 1] = lumaOf(shade);
                row[x * 2] = ramp ? rampOf(x / 2, y, (x & 1) + 1) : 128;
                if (code == FourCC_UYVA) {
                    data[luma + std::size_t(y) * std::size_t(stride / 2) + std::size_t(x)] =
                        ramp ? rampOf(x, y, 3) : 255;
                }
                break;
            case FourCC_NV12:
            case FourCC_I420:
                row[x] = lumaOf(shade);
                break;
            default:
                break;
            }
        }
    }
    if (code == FourCC_NV12) {
        for (int y = 0; y < chromaRows; ++y) {
            std::uint8_t* row = data + luma + std::size_t(y) * std::size_t(stride);
            for (int x = 0; x < (width + 1) / 2; ++x) {
                row[x * 2] = ramp ? rampOf(x, y, 1) : 128;
                row[x * 2 + 1] = ramp ? rampOf(x, y, 2) : 128;
            }
        }
    } else if (code == FourCC_I420) {
        std::size_t const half = std::size_t(stride / 2);
        std::uint8_t* u = data + luma;
        std::uint8_t* v = u + half * std::size_t(chromaRows);
        for (int y = 0; y < chromaRows; ++y) {
            for (int x = 0; x < (width + 1) / 2; ++x) {
                u[std::size_t(y) * half + std::size_t(x)] = ramp ? rampOf(x, y, 1) : 128;
                v[std::size_t(y) * half + std::size_t(x)] = ramp ? rampOf(x, y, 2) : 128;
            }
        }
    }
}

// Brightness (0 to 255) of pixel (x, y): the green byte of RGB pixels, the luma of YUV ones.
inline int brightness(std::uint32_t code, int stride, std::uint8_t const* data, int x, int y)
{
    std::uint8_t const* row = data + std::size_t(y) * std::size_t(stride);
    switch (code) {
    case FourCC_BGRA:
    case FourCC_BGRX:
    case FourCC_RGBA:
    case FourCC_RGBX:
        return row[x * 4 + 1];
    case FourCC_UYVY:
    case FourCC_UYVA:
        return row[x * 2 + 1];
    case FourCC_NV12:
    case FourCC_I420:
        return row[x];
    default:
        return -1;
    }
}

// The number a counter picture carries, or -1 when the band does not read.
inline int read(std::uint32_t code, int width, int height, int stride, std::uint8_t const* data)
{
    if (data == nullptr || width < CellCount * 2 || height < 8) {
        return -1;
    }
    int const y = (height * 3 / 8 + height * 5 / 8) / 2;
    int number = 0;
    for (int cell = 0; cell < CellCount; ++cell) {
        int const x = (cell * width / CellCount + (cell + 1) * width / CellCount) / 2;
        int const value = brightness(code, stride, data, x, y);
        bool white = false;
        if (value > 176) {
            white = true;
        } else if (value >= 0 && value < 80) {
            white = false;
        } else {
            return -1;
        }
        if ((cell < 2 || cell >= 18) && white != cellWhite(0, cell)) {
            return -1;
        }
        if (cell >= 2 && cell < 18) {
            number = (number << 1) | (white ? 1 : 0);
        }
    }
    return number;
}

inline std::uint32_t fourCCFromText(char const* text)
{
    if (text == nullptr || std::strlen(text) != 4) {
        return 0;
    }
    return fourCC(text[0], text[1], text[2], text[3]);
}

} // namespace platform::ndi::counter
