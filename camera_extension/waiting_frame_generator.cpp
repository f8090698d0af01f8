/*
 * Decodes a PNG once, keeps it as BGRA, and paints it with a moving stripe into whatever frame
 * buffer the caller passes. The constructor does the decoding, so drawing a frame only converts
 * from the stored copy to the requested size. Drawing through a pixel buffer checks the format,
 * holds the lock and then goes through the raw buffer path. The stripe position is kept between
 * calls, so each raw draw with a non-null buffer advances the animation by one step.
 */
#include "camera_extension/waiting_frame_generator.h"

#include "camera_extension/log.h"
#include "camera_extension/pixel_buffer.h"
#include "platform/capture/frame_converter.h"

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace camera_extension {

namespace {

platform::capture::FrameConverter::Picture pictureOf(FrameDescription const& description)
{
    platform::capture::FrameConverter::Picture picture;
    picture.data = description.buffer;
    picture.width = int(description.width);
    picture.height = int(description.height);
    picture.bytesPerRow = std::size_t(description.bytesPerRow);
    picture.format = description.pixelFormatType;
    return picture;
}

constexpr std::uint32_t kStripeRows = 4;
// B 0x88, G 0xFF, R 0xFF, A 0xFF: light yellow-white, four pixels at a time.
constexpr std::uint8_t kStripePattern[16] = {0x88, 0xFF, 0xFF, 0xFF, 0x88, 0xFF, 0xFF, 0xFF,
                                             0x88, 0xFF, 0xFF, 0xFF, 0x88, 0xFF, 0xFF, 0xFF};

} // namespace

QString const WaitingFrameGenerator::kDefaultPicturePath = QStringLiteral(":/camera_extension/WaitingFrame.png");

WaitingFrameGenerator::WaitingFrameGenerator(QString const& picturePath)
{
    readWaitingFrame(picturePath);
}

// On a failed read the stored buffer stays empty, which runToBuffer takes as having no picture: it
// clears the frame to zero bytes and still draws the stripe.
void WaitingFrameGenerator::readWaitingFrame(QString const& picturePath)
{
    QImageReader reader(picturePath, "png");
    QImage const image = reader.read();
    if (image.isNull()) {
        logError("Unable to read waiting frame");
        return;
    }
    convertWaitingFrameToBGRA(image);
}

void WaitingFrameGenerator::convertWaitingFrameToBGRA(QImage const& image)
{
    // The bytes are taken as 8-bit R, G, B, A whatever the file held.
    QImage const rgba = image.convertToFormat(QImage::Format_RGBA8888);
    std::uint64_t const width = std::uint64_t(rgba.width());
    std::uint64_t const height = std::uint64_t(rgba.height());
    std::uint64_t const bytesPerRow = std::uint64_t(rgba.bytesPerLine());

    _waitingFrameBuffer.assign(bytesPerRow * height, 0);
    FrameDescription source;
    // The conversion writes only to the destination; the cast lets the decoded image stay unshared.
    source.buffer = const_cast<std::uint8_t*>(rgba.constBits());
    source.width = width;
    source.height = height;
    source.bytesPerRow = bytesPerRow;
    source.pixelFormatType = kPixelFormatRGBA;

    _waitingFrameDesc = source;
    // The description points into the vector's own storage, so it has to be set again whenever the
    // vector is reassigned or resized. Size and stride stay those of the source; only the channel
    // order differs.
    _waitingFrameDesc.buffer = _waitingFrameBuffer.data();
    _waitingFrameDesc.pixelFormatType = kPixelFormatBGRA;
    platform::capture::FrameConverter::convertPicture(pictureOf(source), pictureOf(_waitingFrameDesc));
}

void WaitingFrameGenerator::runToPixelBuffer(media::PixelBuffer& buffer)
{
    if (buffer.pixelFormat() != kPixelFormatBGRA) {
        logError("Unsupported pixel format");
        return;
    }
    // Held until the function returns, so it covers both fetching the base address and all the
    // drawing.
    PixelBufferLock const lock(buffer);
    runToBuffer(buffer.baseAddress(), std::uint64_t(buffer.width()), std::uint64_t(buffer.height()),
                buffer.bytesPerRow());
}

void WaitingFrameGenerator::runToBuffer(std::uint8_t* buffer, std::uint64_t width, std::uint64_t height,
                                        std::uint64_t bytesPerRow)
{
    if (!buffer)
        return;

    if (_waitingFrameBuffer.empty()) {
        std::memset(buffer, 0, height * bytesPerRow);
    } else {
        FrameDescription destination;
        destination.buffer = buffer;
        destination.width = width;
        destination.height = height;
        destination.bytesPerRow = bytesPerRow;
        destination.pixelFormatType = kPixelFormatBGRA;
        platform::capture::FrameConverter::convertPicture(pictureOf(_waitingFrameDesc), pictureOf(destination));
    }

    std::uint32_t row = 0;
    // Signed, because a height below 4 makes this negative; unsigned arithmetic would wrap to a
    // huge row and the stripe would never turn back.
    auto const lastStartRow = std::int64_t(height) - std::int64_t(kStripeRows);
    // With height 8 the last start row is 4, so successive frames start the stripe at 0, 1, 2, 3,
    // 4, 3, 2, 1, 0. Ascending means towards row 0, and it is cleared once the next row is 0, so
    // row - 1 cannot wrap. A change of size restarts from the top.
    if (width == _prevWidth && height == _prevHeight) {
        row = _whiteStripeStartRow;
        if (_whiteStripeIsAscending) {
            _whiteStripeStartRow = row - 1;
            _whiteStripeIsAscending = row - 1 != 0;
        } else {
            _whiteStripeStartRow = row + 1;
            if (std::int64_t(row) + 1 >= lastStartRow)
                _whiteStripeIsAscending = true;
        }
    } else {
        _prevWidth = width;
        _prevHeight = height;
        row = 0;
        _whiteStripeStartRow = 1;
        _whiteStripeIsAscending = 1 >= lastStartRow;
    }

    // A picture lower than the stripe gets the rows it has, never rows past its end.
    std::uint64_t const rowsEnd = std::min<std::uint64_t>(std::uint64_t(row) + kStripeRows, height);
    // Padding beyond the visible pixels is left alone.
    std::uint64_t const rowBytes = std::min<std::uint64_t>(width * 4, bytesPerRow);
    for (std::uint64_t y = row; y < rowsEnd; ++y) {
        std::uint8_t* out = buffer + y * bytesPerRow;
        std::uint64_t done = 0;
        for (; done + sizeof kStripePattern <= rowBytes; done += sizeof kStripePattern)
            std::memcpy(out + done, kStripePattern, sizeof kStripePattern);
        // Fewer than 16 bytes remain here: a row 6 pixels wide has 24 bytes, one full pattern and
        // then 8 bytes for the last two pixels.
        std::memcpy(out + done, kStripePattern, rowBytes - done);
    }
}

} // namespace camera_extension
