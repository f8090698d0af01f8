#include "libcore/video/presentation/presentation_control.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/misc/tsan_annotations.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/presentation/presentation_converter.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRunnable>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace core::video::presentation {

namespace {

constexpr int kDefaultSlideshowInterval = 5000;
constexpr int kLoaderThreads = 2;

struct SlideDescription
{
    QImage image;
    int number = -1;
};

// Decodes one batch of slide images off the video and UI threads.
class AsyncImageUploader : public QRunnable
{
public:
    using Callback = std::function<void(std::vector<SlideDescription>)>;

    AsyncImageUploader(QStringList paths, Callback callback) : paths(std::move(paths)), callback(std::move(callback))
    {
        setAutoDelete(true);
        // The pool hands the task to a thread that may already wait for work, under locks of Qt's own that
        // ThreadSanitizer cannot see.
        misc::tsan::release(this);
    }

    void run() override
    {
        misc::tsan::acquire(this);
        std::vector<SlideDescription> slides;
        QImageReader reader;
        for (QString const& path : paths) {
            reader.setFileName(path);
            reader.setFormat("JPG");
            QImage const image = reader.read();
            if (image.isNull())
                continue;
            slides.push_back(
                {image.convertToFormat(QImage::Format_ARGB32_Premultiplied), slideNumberFromFileName(path)});
        }
        callback(std::move(slides));
    }

private:
    QStringList const paths;
    Callback const callback;
};

} // namespace

QList<QStringList> slideBatches(QStringList const& paths)
{
    QList<QStringList> batches;
    for (int first = 0; first < paths.size(); first += kSlideBatchSize)
        batches.append(paths.mid(first, kSlideBatchSize));
    return batches;
}

int slideNumberFromFileName(QString const& path)
{
    QStringList const parts = QFileInfo(path).completeBaseName().split(QLatin1Char('.'));
    if (parts.size() < 2)
        return -1;
    bool ok = false;
    int const number = parts.at(1).toInt(&ok, 10);
    return ok ? number - 1 : -1;
}

class PresentationControl::Impl : public QObject
{
public:
    Impl(PresentationControl* control, ICore* core, ConvertingQueue* queue, QString const& path)
        : control(control), core(core), path(path), converter(queue)
    {
        render::IContext* const context = core ? core->uiContext() : nullptr;
        gpuPipeline = context && context->isGpuAccelerated();
        openGL = core && core->renderType() == RenderType::OpenGL;
        slideshowTimer.setInterval(kDefaultSlideshowInterval);
        slideshowTimer.setSingleShot(false);
        loaderPool.setMaxThreadCount(kLoaderThreads);
        connect(&slideshowTimer, &QTimer::timeout, this, [this] { stepForward(); });
        connect(&converter, &PresentationConverter::conversionCompleted, this,
                [this](QStringList const& slides) { onConversionCompleted(slides); });
        connect(&converter, &PresentationConverter::errorOccurred, this,
                [this](Error error) { onConversionFailed(error); });
    }

    ~Impl() override
    {
        loaderPool.clear();
        loaderPool.waitForDone();
        // Taken once more after the wait, so that the loaders' last hand-over is ordered before the slides go.
        std::lock_guard<std::mutex> lock(mutex);
        loadedSlides.clear();
    }

    void setState(int value)
    {
        if (state.exchange(value) != value)
            emit control->stateChanged();
    }

    void setCurrent(int value)
    {
        if (current.exchange(value) != value)
            emit control->currentSlideChanged();
    }

    void stepForward()
    {
        int const count = slideCount;
        int const n = current;
        int next = n + 1 < count ? n + 1 : 0;
        next = std::max(std::min(next, count - 1), 0);
        setCurrent(next);
    }

    void onConversionCompleted(QStringList const& slides)
    {
        // A conversion after the first replaces the whole set: the batches of the earlier one that still wait are
        // dropped, those still decoding are ignored when they hand over, and the video thread lets go of the frames
        // it made of the earlier slides.
        loaderPool.clear();
        int batchGeneration = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            batchGeneration = ++generation;
            loadedSlides.clear();
        }
        slideCount = slides.size();
        if (current >= slides.size())
            setCurrent(std::max(int(slides.size()) - 1, 0));
        setState(Converted);
        QList<QStringList> const batches = slideBatches(slides);
        for (int index = 0; index < batches.size(); ++index) {
            loaderPool.start(new AsyncImageUploader(batches.at(index),
                                                    [this, batchGeneration](std::vector<SlideDescription> loaded) {
                                                        std::lock_guard<std::mutex> lock(mutex);
                                                        if (batchGeneration != generation)
                                                            return;
                                                        for (SlideDescription& slide : loaded)
                                                            loadedSlides.push_back(std::move(slide));
                                                    }),
                             index);
        }
    }

    void onConversionFailed(Error value)
    {
        setState(NotConverted);
        error = value;
        emit control->errorOccurred(value);
    }

    std::shared_ptr<media::IVideoSample> makeFrame(QImage const& image)
    {
        if (!gpuPipeline)
            return std::make_shared<media::ImageSample>(image);
        // The GPU back-ends take the pixels through the shared context's factory in their own byte order: red
        // first for OpenGL, blue first (ARGB32 in memory) for the others, premultiplied as the Vulkan painter
        // lays its textures over the frame.
        render::IContext* const context = core ? core->uiContext() : nullptr;
        std::shared_ptr<render::IFactory> const factory = context ? context->factory() : nullptr;
        if (!factory)
            return {};
        QImage const pixels =
            image.convertToFormat(openGL ? QImage::Format_RGBA8888 : QImage::Format_ARGB32_Premultiplied);
        try {
            return std::shared_ptr<media::IVideoSample>(
                factory->createSample(unsigned(pixels.width()), unsigned(pixels.height()),
                                      reinterpret_cast<char const*>(pixels.constBits())));
        } catch (std::exception const& failure) {
            if (!uploadFailureLogged) {
                uploadFailureLogged = true;
                VZ_LOG(P7::Error, vz::log::Channel::Playlist)
                    << "A slide of \"" << path << "\" cannot be uploaded: " << failure.what();
            }
        }
        return {};
    }

    std::shared_ptr<media::IVideoSample> currentSlide()
    {
        if (state == NotConverted)
            return {};
        int const n = current;
        int setNow = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            setNow = generation;
        }
        if (setNow != framesGeneration) {
            // The frames go here, on the thread that draws them, outside the lock.
            slideFrames.clear();
            framesGeneration = setNow;
        }
        auto const made = slideFrames.find(n);
        if (made != slideFrames.end())
            return made->second;
        QImage image;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (generation != framesGeneration)
                return {};
            auto const found = std::find_if(loadedSlides.begin(), loadedSlides.end(),
                                            [n](SlideDescription const& slide) { return slide.number == n; });
            if (found == loadedSlides.end())
                return {};
            image = found->image;
            loadedSlides.erase(found);
        }
        std::shared_ptr<media::IVideoSample> frame = makeFrame(image);
        if (frame)
            slideFrames[n] = frame;
        return frame;
    }

    PresentationControl* const control;
    ICore* const core;
    QString const path;
    bool gpuPipeline = false;
    bool openGL = false;
    bool uploadFailureLogged = false;
    PresentationConverter converter;
    std::atomic<int> state{NotConverted};
    std::atomic<Error> error{NoError};
    std::atomic<int> current{0};
    std::atomic<int> slideCount{0};
    QTimer slideshowTimer;
    QThreadPool loaderPool;
    // Under the mutex: the decoded slides of the latest conversion, and which conversion that is (0 before the
    // first).
    std::vector<SlideDescription> loadedSlides;
    int generation = 0;
    // The video thread's alone: the frames made so far, and the conversion whose slides they show.
    std::map<int, std::shared_ptr<media::IVideoSample>> slideFrames;
    int framesGeneration = 0;
    // A standard mutex rather than Qt's, so that ThreadSanitizer sees the hand-over from the loaders.
    std::mutex mutex;
};

PresentationControl::PresentationControl(ICore* core, ConvertingQueue* queue, QString const& path)
    : d(std::make_unique<Impl>(this, core, queue, path))
{}

PresentationControl::~PresentationControl()
{
    // The loaders still running call back into the Impl: they are waited for before anything goes.
    d->loaderPool.clear();
    d->loaderPool.waitForDone();
}

QString PresentationControl::path() const
{
    return d->path;
}

int PresentationControl::state() const
{
    return d->state;
}

Error PresentationControl::error() const
{
    return d->error;
}

void PresentationControl::startUploadPresentation()
{
    d->setState(Converting);
    d->converter.uploadPresentation(d->path);
}

int PresentationControl::slideCount() const
{
    return d->slideCount;
}

int PresentationControl::currentSlideNumber() const
{
    return d->current;
}

std::shared_ptr<media::IVideoSample> PresentationControl::currentSlide()
{
    return d->currentSlide();
}

void PresentationControl::nextSlide()
{
    d->stepForward();
}

void PresentationControl::previousSlide()
{
    int const count = d->slideCount;
    int const n = d->current;
    int const start = n < 1 ? count : n;
    d->setCurrent(std::max(std::min(start - 1, count - 1), 0));
}

void PresentationControl::setSlide(int number)
{
    int const count = d->slideCount;
    d->setCurrent(std::max(std::min(number, count - 1), 0));
}

void PresentationControl::startSlideshow()
{
    d->slideshowTimer.start();
}

void PresentationControl::stopSlideshow()
{
    d->slideshowTimer.stop();
}

void PresentationControl::setSlideshowSpeed(int interval)
{
    d->slideshowTimer.setInterval(interval);
}

} // namespace core::video::presentation

#include "moc_presentation_control.cpp"
