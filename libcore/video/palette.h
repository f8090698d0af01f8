#pragma once

#include <QMetaType>

#include <cstdint>

class QDataStream;
class QImage;
class QRect;

namespace core::video {

// A layer's colour adjustment. Each of the six values lies in -255..255; the default changes nothing.
struct Palette
{
    // When set, the saturation used is -255: a grey picture.
    bool grayscale = false;
    // Added to every colour channel.
    std::int32_t brightness = 0;
    // Scales the channels by (contrast + 255) / 256.
    std::int32_t contrast = 0;
    // Pushes the channels away from (positive) or towards (negative) the pixel's luma.
    std::int32_t saturation = 0;
    std::int32_t redIntensity = 0;
    std::int32_t greenIntensity = 0;
    std::int32_t blueIntensity = 0;

    bool operator==(Palette const& other) const;
    bool operator!=(Palette const& other) const { return !(*this == other); }
};

// Whether applying the palette changes any pixel at all.
bool canModifyImage(Palette const& palette);
// The palette with each of the six values clamped to -255..255.
Palette makeValid(Palette const& palette);
// Changes the pixels of the area (clipped to the image) in place. Only images of depth 32 are changed; a null image
// pointer, another depth or a palette that changes nothing leave everything as it was.
void applyPalette(QImage* image, QRect const& area, Palette const& palette);

// The stored form: the grayscale flag as one byte, then the six values as signed 32-bit integers in the stream's
// byte order. Reading clamps the values to -255..255; a stream that ends early leaves the palette as it was.
QDataStream& operator<<(QDataStream& stream, Palette const& palette);
QDataStream& operator>>(QDataStream& stream, Palette& palette);

} // namespace core::video

Q_DECLARE_METATYPE(core::video::Palette)
