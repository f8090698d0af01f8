#include "libcore/video/source/image_source.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/helpers/drawn_form.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/source/croppable_source_impl.h"
#include "libcore/video/source/info/image_info.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace core::video::source {
namespace {

struct ImageFrame
{
    QImage picture;
    // Milliseconds the frame stays before the next one.
    int delay = 0;
};

struct LoadedImage
{
    std::vector<ImageFrame> frames;
    // Set when the file was refused by the limits; the frames are then empty.
    bool tooLarge = false;
    QSize refusedSize;
};

std::int64_t decodedBytes(QSize const& size)
{
    return std::int64_t(size.width()) * std::int64_t(size.height()) * 4;
}

// Whether one more frame of that size keeps the file within the limits, counting the frames decoded so far.
bool withinLimits(QSize const& size, std::int64_t decodedSoFar, Image::Limits const& limits)
{
    if (size.width() > limits.maxSide || size.height() > limits.maxSide)
        return false;
    return decodedSoFar + decodedBytes(size) <= limits.maxDecodedBytes;
}

// Runs on a thread of the global pool, so it touches nothing of the source. Qt 5's reader cannot be given an
// allocation limit; the size each frame will decode to is asked before it is decoded instead, and a format that
// cannot tell is checked on the decoded frame.
LoadedImage loadImage(QString const& path, Image::Limits limits)
{
    LoadedImage result;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    std::int64_t decoded = 0;
    // The count is asked again before each read: an animated format may learn it as it goes.
    for (int i = 0; i < reader.imageCount(); ++i) {
        QSize const announced = reader.size();
        if (announced.isValid() && !withinLimits(announced, decoded, limits)) {
            result.tooLarge = true;
            result.refusedSize = announced;
            break;
        }
        QImage picture;
        if (!reader.read(&picture))
            continue;
        if (!withinLimits(picture.size(), decoded, limits)) {
            result.tooLarge = true;
            result.refusedSize = picture.size();
            break;
        }
        decoded += decodedBytes(picture.size());
        result.frames.push_back({helpers::drawnForm(picture), reader.nextImageDelay()});
    }
    if (result.tooLarge)
        result.frames.clear();
    return result;
}

// One decode of a file, shared by every image source that shows it: a project's scenes often show the same few
// pictures in many layers, and each decoding its own copy cost the decoding time and the pixels once per layer.
// Sources hold it for their lifetime; the decoded frames are implicitly shared pictures.
struct SharedDecode
{
    QFuture<LoadedImage> future;
};

// The decodes in use, by the file as it is now (its size and time, so that a changed file is decoded afresh) and
// the limits it was decoded under. The mutex guards the map and the start of a decode, which only queues it on the
// pool; the file is looked at before it is taken.
class SharedDecodes
{
public:
    std::shared_ptr<SharedDecode> decodeOf(QString const& path, Image::Limits const& limits)
    {
        QFileInfo const file(path);
        Key const key{path, file.exists() ? file.size() : -1,
                      file.exists() ? file.lastModified().toMSecsSinceEpoch() : 0, limits.maxSide,
                      limits.maxDecodedBytes};
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_decodes.begin(); it != m_decodes.end();) {
            if (it->second.expired())
                it = m_decodes.erase(it);
            else
                ++it;
        }
        if (auto const held = m_decodes[key].lock())
            return held;
        auto made = std::make_shared<SharedDecode>();
        made->future = QtConcurrent::run(loadImage, path, limits);
        m_decodes[key] = made;
        return made;
    }

private:
    using Key = std::tuple<QString, qint64, qint64, int, std::int64_t>;
    std::mutex m_mutex;
    std::map<Key, std::weak_ptr<SharedDecode>> m_decodes;
};

SharedDecodes& sharedDecodes()
{
    static SharedDecodes decodes;
    return decodes;
}

DurationSource::Clock frameTimerClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return std::int64_t(timer->elapsed()); };
}

QString tooLargeMessage()
{
    return QCoreApplication::translate("Mix", "The image is too large to show");
}

} // namespace

struct Image::Impl : public CroppableSourceImpl
{
    explicit Impl(info::CropInfo* cropInfo) : CroppableSourceImpl(cropInfo) {}

    // Guards the frames, the samples, the index, the frame timer and the outcome of the load.
    mutable QMutex mutex;
    std::vector<ImageFrame> frames;
    // Entry i belongs to frame i; empty until the frame is first drawn.
    std::vector<std::shared_ptr<media::IVideoSample>> samples;
    unsigned int current = 0;
    bool loaded = false;
    bool tooLarge = false;

    std::unique_ptr<QFutureWatcher<LoadedImage>> watcher;
    std::shared_ptr<SharedDecode> decode;

    Clock clock = frameTimerClock();
    // When the frame timer was last restarted, by the clock.
    std::int64_t frameStart = 0;

    RenderType renderType = RenderType::Software;
    QSharedPointer<info::ImageInfo> info;
    Limits limits;
    // The video thread reads it to step the animation; the duration source's own flag is the owning thread's.
    std::atomic<bool> paused{true};
    // An upload that fails fails again on the next draw; it is logged once.
    bool uploadFailureLogged = false;
};

Image::Image(ICore* core, QSharedPointer<info::ImageInfo> info, int id) : Image(core, std::move(info), id, Limits()) {}

Image::Image(ICore* core, QSharedPointer<info::ImageInfo> info, int id, Limits limits)
    : DurationSource(core, info, id), d(std::make_unique<Impl>(info ? info->cropInfo() : nullptr))
{
    d->info = std::move(info);
    d->limits = limits;
    d->renderType = core ? core->renderType() : RenderType::Software;

    QString const path = d->info ? d->info->file() : QString();
    d->watcher = std::make_unique<QFutureWatcher<LoadedImage>>();
    connect(d->watcher.get(), &QFutureWatcher<LoadedImage>::finished, this, &Image::onImageLoaded);
    d->decode = sharedDecodes().decodeOf(path, limits);
    d->watcher->setFuture(d->decode->future);
}

// A load still running finishes on its pool thread; with the watcher gone its result is dropped.
Image::~Image() = default;

int Image::state() const
{
    QMutexLocker lock(&d->mutex);
    if (!d->loaded)
        return Loading;
    return d->frames.empty() ? Failed : Ready;
}

void Image::play()
{
    DurationSource::play();
    d->paused.store(false);
}

void Image::pause()
{
    DurationSource::pause();
    d->paused.store(true);
}

void Image::onImageLoaded()
{
    if (!d->watcher)
        return;
    LoadedImage result = d->watcher->result();
    // Deleted later: this runs inside the watcher's own signal.
    d->watcher.release()->deleteLater();

    QString const file = d->info ? d->info->file() : QString();
    if (result.tooLarge) {
        VZ_LOG(P7::Error, vz::log::Channel::Playlist)
            << "The image \"" << file << "\" is refused: a frame of " << result.refusedSize.width() << " x "
            << result.refusedSize.height() << " pixels would pass the limit of " << d->limits.maxSide
            << " pixels a side or " << d->limits.maxDecodedBytes << " bytes of decoded frames";
    } else if (result.frames.empty()) {
        VZ_LOG(P7::Error, vz::log::Channel::Playlist) << "The image \"" << file << "\" cannot be read";
    }

    QMutexLocker lock(&d->mutex);
    d->frames = std::move(result.frames);
    d->samples.assign(d->frames.size(), nullptr);
    d->current = 0;
    d->tooLarge = result.tooLarge;
    d->loaded = true;
    d->frameStart = d->clock();
}

void Image::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    if (state() != Ready) {
        if (painter)
            painter->drawNoise(target, paintedRect);
        return;
    }

    unsigned int index = 0;
    QImage picture;
    std::shared_ptr<media::IVideoSample> sample;
    {
        QMutexLocker lock(&d->mutex);
        index = d->current;
        sample = d->samples[index];
        if (!sample)
            picture = d->frames[index].picture;
    }
    if (!sample && !picture.isNull()) {
        // Outside the lock: converting a large picture must not hold up state() on the other threads.
        sample = uploadImage(picture);
        if (sample) {
            QMutexLocker lock(&d->mutex);
            d->samples[index] = sample;
            d->frames[index].picture = QImage();
        }
    }

    if (sample) {
        drawCroppedFrame(painter, target, sample, croppedRect(), sourceSize, paintedRect);
    } else if (painter) {
        painter->drawNoise(target, paintedRect);
    }

    if (d->paused.load())
        return;
    QMutexLocker lock(&d->mutex);
    if (d->frames.size() <= 1)
        return;
    std::int64_t const now = d->clock();
    int const delay = d->frames[d->current].delay;
    // One frame at most per draw, however late the draw is; a delay of 0 steps on every draw.
    if (delay <= 0 || now - d->frameStart > delay) {
        d->current = (d->current + 1) % d->frames.size();
        d->frameStart = now;
    }
}

std::shared_ptr<media::IVideoSample> Image::uploadImage(QImage const& picture) const
{
    // The picture is already in its drawn form (see helpers::drawnForm): an opaque one stays without an alpha channel,
    // so that painting it over a canvas is known to hide what lay there.
    if (d->renderType == RenderType::Software) {
        auto sample = std::make_shared<media::ImageSample>(picture.convertToFormat(
            picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32));
        // The converted picture is the sample's own and is never drawn into.
        sample->setFixedPixels();
        return sample;
    }

    // The GPU back-ends take the picture through their UI context's factory, in their own byte order: red first
    // for OpenGL, blue first (ARGB32 in memory) for the others. The Vulkan painter lays its textures over the
    // frame as premultiplied pixels, so a translucent picture goes to it premultiplied (drawn too bright otherwise).
    ICore* const core = videoCore();
    render::IContext* const context = core ? core->uiContext() : nullptr;
    std::shared_ptr<render::IFactory> const factory = context ? context->factory() : nullptr;
    QString problem;
    if (factory) {
        QImage const pixels = picture.convertToFormat(
            d->renderType == RenderType::OpenGL ? QImage::Format_RGBA8888 : QImage::Format_ARGB32_Premultiplied);
        try {
            std::shared_ptr<media::IVideoSample> sample(
                factory->createSample(unsigned(pixels.width()), unsigned(pixels.height()),
                                      reinterpret_cast<char const*>(pixels.constBits())));
            if (sample)
                return sample;
            problem = QStringLiteral("the back-end made no sample");
        } catch (std::exception const& error) {
            problem = QString::fromUtf8(error.what());
        }
    } else {
        problem = QStringLiteral("there is no render context to upload to");
    }
    if (!d->uploadFailureLogged) {
        d->uploadFailureLogged = true;
        VZ_LOG(P7::Error, vz::log::Channel::Playlist)
            << "A frame of the image \"" << (d->info ? d->info->file() : QString())
            << "\" cannot be uploaded: " << problem;
    }
    return {};
}

void Image::drawForUser(QPainter* painter, QRectF const& rect)
{
    bool tooLarge = false;
    {
        QMutexLocker lock(&d->mutex);
        tooLarge = d->loaded && d->tooLarge;
    }
    if (tooLarge)
        drawMessage(painter, rect, tooLargeMessage());
    else
        Source::drawForUser(painter, rect);
}

QString Image::errorMessage() const
{
    QMutexLocker lock(&d->mutex);
    if (!d->loaded || !d->frames.empty())
        return {};
    return d->tooLarge ? tooLargeMessage() : QCoreApplication::translate("Mix", "Invalid source");
}

std::shared_ptr<media::IVideoSample> Image::currentFrame() const
{
    QMutexLocker lock(&d->mutex);
    if (!d->loaded || d->frames.empty())
        return {};
    if (d->samples[d->current])
        return d->samples[d->current];
    return d->current > 0 ? d->samples[d->current - 1] : nullptr;
}

QSize Image::frameSize() const
{
    std::shared_ptr<media::IVideoSample> const frame = currentFrame();
    return frame ? frame->size() : QSize(0, 0);
}

QRectF Image::croppedRect() const
{
    return d->CroppableSourceImpl::croppedRect();
}

void Image::setCroppedRect(QRectF const& rect)
{
    d->CroppableSourceImpl::setCroppedRect(rect);
}

void Image::setFrameClock(Clock clock)
{
    QMutexLocker lock(&d->mutex);
    d->clock = clock ? std::move(clock) : frameTimerClock();
    d->frameStart = d->clock();
}

} // namespace core::video::source

#include "moc_image_source.cpp"
