#include "libcore/video/virtual_background/video_source.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/movie/movie.h"
#include "libcore/media/movie/movie_callback.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/misc/image_reader.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/paint/blur.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

namespace core::video::virtual_background {

namespace {

constexpr vz::log::Channel logModule = vz::log::Channel::Effects;

enum class Kind
{
    None,
    Image,
    Movie,
};

// The box-blur radius for a picture `width` pixels wide: the power of half the width, at least 1. Worked out in
// double and held to the width first, so that no power, however large, overflows the int.
int blurRadius(double power, int width)
{
    double const radius = power * double(width / 2);
    return std::max(1, int(std::min(radius, double(std::max(width, 1)))));
}

} // namespace

struct VideoSource::Impl
{
    core::video::ICore* core = nullptr;
    Kind kind = Kind::None;
    std::atomic<double> blurPower{0.0};
    std::shared_ptr<core::media::movie::MovieCallback> movieCallback;
    std::shared_ptr<core::media::movie::Movie> movie;
    // Guarded by sampleLock.
    std::shared_ptr<core::media::IVideoSample> imageSample;
    std::mutex sampleLock;
    QByteArray imageData;
    std::atomic<bool> dirty{false};

    void openMovie(QString const& path)
    {
        try {
            movie = std::make_shared<core::media::movie::Movie>(core, path);
            movieCallback = std::make_shared<core::media::movie::MovieCallback>(core, movie);
            movieCallback->play();
            kind = Kind::Movie;
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, logModule) << "The background movie " << path << " cannot be opened: " << error.what();
            movieCallback.reset();
            movie.reset();
        }
    }

    void openImage(QString const& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) && path.startsWith(QLatin1Char(':'))) {
            // A picture that was once among the program's resources may since live in the backgrounds folder.
            file.setFileName(core::misc::backgroundsFolder() + QFileInfo(path).fileName());
            if (!file.open(QIODevice::ReadOnly)) {
                VZ_LOG(P7::Warning, logModule) << "The background picture " << path << " is neither a resource nor in "
                                               << core::misc::backgroundsFolder();
                return;
            }
        }
        if (!file.isOpen()) {
            VZ_LOG(P7::Warning, logModule) << "The background picture " << path << " cannot be opened.";
            return;
        }
        imageData = file.readAll();
        dirty = !imageData.isEmpty();
        kind = Kind::Image;
    }

    // Decoded, converted, blurred and made a sample; empty when any step fails.
    std::shared_ptr<core::media::IVideoSample> buildImageSample() const
    {
        QImage image = core::misc::ImageReader::loadFromData(imageData);
        if (image.isNull())
            return {};
        image = image.convertToFormat(QImage::Format_ARGB32);
        double const power = blurPower;
        if (power > 0.0) {
            // The software back-end's box blur: it works from a copy of the picture into the picture itself and
            // keeps running sums for 2 x radius + 2 rows only, where a sum table of the whole picture would take
            // 16 bytes a pixel of a large photo. It leaves the picture untouched when it refuses.
            try {
                core::video::paint::Blur().blur(image, image.rect(), blurRadius(power, image.width()));
            } catch (std::exception const& error) {
                VZ_LOG(P7::Warning, logModule) << "The background picture was not blurred: " << error.what();
            }
        }
        core::video::render::IContext* const context = core ? core->uiContext() : nullptr;
        std::shared_ptr<core::video::render::IFactory> const factory = context ? context->factory() : nullptr;
        if (!factory)
            return {};
        // The engine's frames hold premultiplied pixels (a translucent picture would be drawn too bright
        // otherwise), in the back-end's byte order: red first for OpenGL, blue first for the others.
        image = image.convertToFormat(context->type() == core::video::render::Type::OpenGL
                                          ? QImage::Format_RGBA8888_Premultiplied
                                          : QImage::Format_ARGB32_Premultiplied);
        try {
            return std::shared_ptr<core::media::IVideoSample>(factory->createSample(image));
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, logModule) << "No sample for the background picture: " << error.what();
            return {};
        }
    }
};

VideoSource::VideoSource(core::video::ICore* core, QString const& path) : d(std::make_unique<Impl>())
{
    d->core = core;
    if (path.isEmpty())
        return;
    if (core::misc::isMovie(path))
        d->openMovie(path);
    else if (core::misc::isImage(path))
        d->openImage(path);
}

VideoSource::~VideoSource() = default;

std::shared_ptr<core::media::IVideoSample> VideoSource::currentSample()
{
    switch (d->kind) {
    case Kind::Image: {
        std::lock_guard<std::mutex> locker(d->sampleLock);
        if (d->dirty.exchange(false))
            d->imageSample = d->buildImageSample();
        return d->imageSample;
    }
    case Kind::Movie: {
        std::shared_ptr<core::media::IVideoSample> sample = d->movieCallback->currentVideoFrame();
        if (d->movieCallback->position() >= 1.0f)
            d->movieCallback->setPosition(0.0f);
        return sample;
    }
    case Kind::None:
        break;
    }
    return {};
}

void VideoSource::setBlurPower(double power)
{
    d->blurPower = power;
    d->dirty = !d->imageData.isEmpty();
}

void VideoSource::readAudio(float* buffer, unsigned int frames)
{
    if (d->kind == Kind::Movie)
        d->movieCallback->readAudio(buffer, frames, true);
}

} // namespace core::video::virtual_background
