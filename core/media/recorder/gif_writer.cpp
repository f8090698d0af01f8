/*
 * Turns a series of QImages into the frames of one GIF through the platform's animation writer.
 * The first accepted image opens the file and fixes the size; later ones are checked against it,
 * then handed on with their delay in hundredths of a second. Closing ends the file and drops the
 * animation writer, but keeps the size.
 */
#include "core/media/recorder/gif_writer.h"

#include "libcore/log/log_wrapper.h"
#include "platform/gif/animation_writer.h"

#include <QImage>
#include <QTextStream>

#include <algorithm>

namespace core::media::recorder::gif {

Writer::Writer(QString const& fileName) : m_fileName(fileName) {}

Writer::~Writer()
{
    close();
}

std::int32_t Writer::appendImage(QImage const& image, unsigned int delay)
{
    if (image.isNull())
        return NullImage;
    QImage::Format const format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return UnsupportedFormat;

    // A negative width means no file has been begun. The size is set only after begin() succeeds,
    // so after a failed begin the next image tries again.
    if (m_size.width() < 0) {
        auto gif = std::make_unique<platform::gif::AnimationWriter>();
        if (!gif->begin(m_fileName.toStdString(), image.width(), image.height())) {
            VZ_LOG(P7::Error, vz::log::Channel::Recording) << QString::fromStdString(gif->errorText());
            return WriteFailed;
        }
        m_gif = std::move(gif);
        m_size = image.size();
    } else {
        if (image.size() != m_size)
            return SizeDiffers;
        if (!m_gif)
            return NotOpen;
    }

    // Premultiplied pixels are the picture over black already; plain ARGB32 is brought there first.
    QImage const opaque =
        format == QImage::Format_ARGB32 ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied) : image;
    // Images of 33 ms each give totals of 33, 36, 39 and 42, written as 3, 3, 3 and 4 hundredths.
    // The sum is widened first so that it cannot wrap.
    unsigned long long const total = static_cast<unsigned long long>(delay) + m_leftoverMs;
    int const centiseconds = static_cast<int>(
        std::min<unsigned long long>(total / 10, platform::gif::AnimationWriter::maxDelayCentiseconds));
    // A delay that reaches the maximum carries nothing into the next frame.
    m_leftoverMs = centiseconds == platform::gif::AnimationWriter::maxDelayCentiseconds ? 0 : total % 10;
    if (!m_gif->writeFrame(opaque.constBits(), opaque.bytesPerLine(), centiseconds)) {
        VZ_LOG(P7::Error, vz::log::Channel::Recording) << QString::fromStdString(m_gif->errorText());
        return WriteFailed;
    }
    return Written;
}

void Writer::close()
{
    if (!m_gif)
        return;
    if (!m_gif->end())
        VZ_LOG(P7::Error, vz::log::Channel::Recording) << QString::fromStdString(m_gif->errorText());
    m_gif.reset();
}

} // namespace core::media::recorder::gif
