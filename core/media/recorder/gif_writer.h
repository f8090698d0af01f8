#pragma once

#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

class QImage;

namespace platform::gif {
class AnimationWriter;
}

namespace core::media::recorder::gif {

// Writes pictures of one size into an animated GIF. The file is created with the first picture (a writer that
// never gets one leaves no file) and finished by close() or the destructor. Used by one thread at a time.
class Writer
{
public:
    // What appendImage() answers.
    enum Result : std::int32_t
    {
        Written = 0,
        NullImage = 1,
        SizeDiffers = 2,
        UnsupportedFormat = 3,
        NotOpen = 4,
        WriteFailed = 5,
    };

    explicit Writer(QString const& fileName);
    ~Writer();

    Writer(Writer const&) = delete;
    Writer& operator=(Writer const&) = delete;

    // Appends the image, shown for `delay` milliseconds. Images of 32-bit RGB (QImage's RGB32, ARGB32 and
    // ARGB32 Premultiplied) are taken; they are written opaque, as if drawn over black. Every image must have the
    // size of the first. After close() nothing more is written (NotOpen).
    std::int32_t appendImage(QImage const& image, unsigned int delay);
    // Finishes the file once; later calls do nothing.
    void close();

    QString const& fileName() const { return m_fileName; }
    // (-1, -1) until the first image is written.
    QSize size() const { return m_size; }

private:
    QString m_fileName;
    QSize m_size{-1, -1};
    std::unique_ptr<platform::gif::AnimationWriter> m_gif;
    // GIF delays count hundredths of a second; the milliseconds left over are carried into the next frame, so the
    // animation as a whole keeps the recorded time.
    unsigned int m_leftoverMs = 0;
};

} // namespace core::media::recorder::gif
