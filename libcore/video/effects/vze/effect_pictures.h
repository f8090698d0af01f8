#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>

namespace core::video::effects::vze {

// A picture larger than this is not decoded: a few bytes of a PNG header could otherwise make the decoder take
// gigabytes. Effect pictures are made for frames of 640 x 480.
inline constexpr std::int64_t MaxPicturePixels = 4096 * 4096;

// The picture held in the bytes (format taken from the data); null when it does not decode or claims more than
// MaxPicturePixels, or more than pixelBudget when that is not negative.
QImage decodePicture(QByteArray const& bytes, std::int64_t pixelBudget = -1);

} // namespace core::video::effects::vze
