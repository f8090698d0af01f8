/*
 * Opens a movie's video alone in a decoder, reads its length and copies out one picture as the
 * thumbnail. videoFileInfo checks the path, then the decoder's error, then seeks; nextPicture
 * reads on until a picture comes, and toImage copies its pixels. A null image means failure in
 * both helpers, and videoFileInfo turns it into an exception only after a second try from the
 * start.
 */
#include "libcore/media/movie/video_file_info.h"

#include "platform/av/media_decoder.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <stdexcept>

namespace core::media::movie {
namespace {

constexpr std::int64_t kThumbnailTimeUs = 500000;

// The picture's pixels in an image of their own; null when the pixels cannot be reached.
QImage toImage(platform::media::SampleBuffer const* sample)
{
    platform::media::PixelBuffer* const pixels = sample ? sample->pixelBuffer() : nullptr;
    // The base address is good only between this lock and the unlock below, so the rows are
    // copied, not wrapped.
    if (!pixels || !pixels->lockBaseAddress(platform::media::PixelBuffer::LockMode::ReadOnly))
        return {};
    QImage image(pixels->width(), pixels->height(), QImage::Format_RGB32);
    std::uint8_t const* const base = pixels->baseAddress();
    std::size_t const stride = pixels->bytesPerRow();
    std::size_t const rowBytes = std::size_t(pixels->width()) * 4;
    if (!image.isNull() && base) {
        // Copied row by row, since the buffer's rows may be padded: at a width of 100, 400 bytes
        // are taken from each, whatever the stride.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), base + std::size_t(y) * stride, rowBytes);
    } else {
        image = QImage();
    }
    pixels->unlockBaseAddress(platform::media::PixelBuffer::LockMode::ReadOnly);
    return image;
}

// The first picture the decoder gives from where it stands; null at the end or on an error.
QImage nextPicture(platform::av::MediaDecoder& decoder)
{
    platform::av::MediaDecoder::Picture picture;
    platform::av::MediaDecoder::Sound sound;
    for (;;) {
        switch (decoder.read(picture, sound)) {
        case platform::av::MediaDecoder::Result::Picture:
            return toImage(picture.sample.get());
        case platform::av::MediaDecoder::Result::Sound:
            continue;
        case platform::av::MediaDecoder::Result::End:
        case platform::av::MediaDecoder::Result::Error:
            return {};
        }
    }
}

} // namespace

VideoFileInfo videoFileInfo(QString const& path)
{
    if (path.isEmpty() || !QFile::exists(path))
        throw std::runtime_error("Invalid file path.");
    QFileInfo const file(path);
    // A directory passes the check above but stops here.
    if (!file.isFile())
        throw std::runtime_error("Invalid movie url.");

    platform::av::MediaDecoder::Options options;
    options.input = platform::av::MediaDecoder::Input::LocalFile;
    options.video = true;
    options.audio = false;
    // toImage counts on four bytes a pixel, in the order Format_RGB32 has in little-endian memory.
    options.pixelFormat = platform::media::pixel_format::BGRA;
    platform::av::MediaDecoder decoder(QFile::encodeName(file.absoluteFilePath()).toStdString(), options);
    // Tested before the general check, which would give this error the other message.
    if (decoder.error() == platform::av::media_error::noUrl)
        throw std::runtime_error("Invalid movie url.");
    if (decoder.error() != 0 || !decoder.hasVideo())
        throw std::runtime_error("Invalid source media.");

    VideoFileInfo info;
    std::int64_t const durationUs = decoder.durationUs();
    // 1,999,999 us gives 1; a zero or negative length gives 0.
    info.duration = durationUs > 0 ? std::uint64_t(durationUs / 1000000) : 0;

    // A movie shorter than half a second has its thumbnail from its first picture.
    QImage thumbnail;
    if (decoder.seek(kThumbnailTimeUs))
        thumbnail = nextPicture(decoder);
    // Reached also when the first seek failed, as the image is still null then.
    if (thumbnail.isNull() && decoder.seek(0))
        thumbnail = nextPicture(decoder);
    if (thumbnail.isNull()) {
        qWarning("Error: no picture at %lld us in %s", static_cast<long long>(kThumbnailTimeUs), qUtf8Printable(path));
        throw std::runtime_error("Error while get thumbnail.");
    }
    info.thumbnail = std::move(thumbnail);
    return info;
}

} // namespace core::media::movie
