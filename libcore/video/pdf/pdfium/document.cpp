/*
 * Opens a PDF, measures its pages once and turns the latest view rectangle into frames on a render
 * thread. The setters store scale, rotation and view; setViewRect also wakes the loop in run(),
 * which lays out the page column, draws the visible pages into a pixel buffer and passes it on for
 * upload. The converted sample arrives through onSampleConverted and is read with sample(). A
 * mutex covers view, sample and notifier, while scale, rotation and the flags are atomics. Setting
 * scale or rotation asks for no frame, so both belong before the view they go with.
 */
#include "libcore/video/pdf/pdfium/document.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/cm_sample_buffer_wrapper.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/raw_frame_sample.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_converter.h"
#include "libcore/video/interfaces/render/i_engine.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_task_manager.h"
#include "libcore/video/pdf/notifier.h"
#include "libcore/video/render/task_manager.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"
#include "platform/pdf/document.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <map>
#include <utility>
#include <vector>

namespace core::video::pdf::pdfium {
namespace {

// Points between pages, and above the first one.
constexpr int kPageSpacing = 20;
constexpr QRgb kBackground = 0xFF3E484C;
QRect const kNullRect(0, 0, 0, 0); // left 0, top 0, right -1, bottom -1

int errorFromLibrary(int code)
{
    // Codes 0 to 6 have the same numbers in IDocument::Error and pass through; a 7 or a -1 becomes
    // UnknownError.
    return code >= IDocument::NoError && code <= IDocument::PageError ? code : IDocument::UnknownError;
}

// The log line of a failed opening; the error field takes the code (1 for one the table does not know).
int handleLastError(int code, char const* prefix)
{
    struct Text
    {
        int code;
        char const* text;
    };
    static Text const texts[] = {
        {0, " No error"},
        {1, " Unknown error"},
        {2, " File not found or could not be opened"},
        {3, " File not in PDF format or corrupted"},
        {4, " Password required or incorrect password"},
        {5, " Unsupported security scheme"},
        {6, " Page not found or content error"},
    };
    for (auto const& entry : texts) {
        if (entry.code == code) {
            VZ_LOG(code == 0 ? P7::Info : P7::Error, vz::log::Channel::Media) << prefix << entry.text;
            return errorFromLibrary(code);
        }
    }
    VZ_LOG(P7::Error, vz::log::Channel::Media) << prefix << " Unknown error type: " << code;
    return errorFromLibrary(code);
}

} // namespace

class Document::Impl : public QThread, public media::IVideoSampleCallback
{
public:
    ICore* const core;
    QByteArray const path;
    // Picks the kind of sample the pool is made for: textures when the UI context is GPU
    // accelerated, images otherwise.
    bool gpuFrames = false;
    RenderType renderType = RenderType::Software;
    // The factory's lock, for calls into the library's process-wide state; poppler guards what it shares between
    // documents itself, so opening, measuring, rendering and closing do without it.
    std::shared_ptr<std::mutex> const pdfiumLock;
    std::unique_ptr<platform::pdf::Document> document;

    int pageCount = 0;
    double heightSum = 0;
    double widthSum = 0;
    int error = IDocument::NoError;
    // Number of pages for each distinct height in points, unscaled and unrotated. documentHeight
    // multiplies by these counts instead of walking the pages; widthCounts serves the sideways
    // rotations.
    std::map<double, int> heightCounts;
    std::map<double, int> widthCounts;
    // Width and height in points by page index. Filled by open() before the render thread can
    // start and not changed afterwards, so both threads read it without the lock.
    std::vector<std::pair<double, double>> pageSizes;

    // Under the state lock.
    QRect viewRect = kNullRect;
    std::shared_ptr<media::IVideoSample> currentSample;
    std::shared_ptr<Notifier> notifier;
    mutable std::mutex stateMutex;
    std::condition_variable wake;

    std::atomic<double> scaleFactor{1.0};
    std::atomic<int> rotation{Upright};
    std::atomic<int> currentPageIndex{0};
    // Both the loop condition of run() and part of its wake-up test, so clearing it also ends a
    // wait.
    std::atomic<bool> running{false};
    std::atomic<bool> redrawNeeded{false};
    std::atomic<int> renderedFrames{0};
    // The thread's very last write: QThread::wait() hides the end of the thread from ThreadSanitizer, and the
    // next run (or the destructor) must see everything the last one wrote.
    std::atomic<int> finishedRuns{0};

    int state = IDocument::Open;
    // -1 means no queue, in which case frames are converted on the render thread by uploadSample.
    long taskQueue = -1;
    std::shared_ptr<render::IContext> renderContext;
    // Render thread only.
    std::shared_ptr<media::IVideoSamplePool> samplePool;
    std::unique_ptr<render::IConverter> converter;

    Impl(ICore* videoCore, QString const& filePath, std::shared_ptr<std::mutex> lock)
        : core(videoCore), path(QFile::encodeName(filePath)), pdfiumLock(std::move(lock))
    {
        setObjectName(QStringLiteral("PDF Render"));
    }

    ~Impl() override = default;

    void open(QString const& filePath)
    {
        if (core) {
            render::IContext* const ui = core->uiContext();
            gpuFrames = ui && ui->isGpuAccelerated();
            renderType = core->renderType();
        }
        // No lock shared with other documents: the PDF layer serialises the calls of one document itself, and
        // opening and measuring a long file would otherwise wait for every page the other documents render.
        int code = platform::pdf::UnknownError;
        // The code starts as UnknownError, so a failure that sets no code is still reported as an
        // error.
        document = platform::pdf::Document::open(filePath, &code);
        if (!document) {
            error = handleLastError(code, "Failed to load PDF document.");
            state = IDocument::Failed;
            return;
        }
        state = IDocument::Open;
        std::vector<QSizeF> const sizes = document->pageSizes();
        pageCount = int(sizes.size());
        pageSizes.reserve(sizes.size());
        for (QSizeF const& size : sizes) {
            pageSizes.emplace_back(size.width(), size.height());
            ++heightCounts[size.height()];
            ++widthCounts[size.width()];
            heightSum += size.height() + kPageSpacing;
            widthSum += size.width() + kPageSpacing;
        }
        // Without a core the document is still measured and can still draw frames; with no context
        // there is no sample pool, so nothing is uploaded.
        if (!core)
            return;
        if (renderType == RenderType::OpenGL && core->taskManager())
            taskQueue = long(core->taskManager()->prepareQueue(this));
        if (render::IEngine* const engine = core->renderEngine()) {
            try {
                renderContext = engine->createContext(0);
            } catch (std::exception const& failure) {
                // A missing context does not fail the document: state stays Open, and page
                // rectangles and heights still work.
                VZ_LOG(P7::Error, vz::log::Channel::Media)
                    << "No render context for the PDF document: " << failure.what();
            }
            // The context is made on the opening thread but made current in run(), so it is handed
            // to the render thread before that starts.
            if (renderContext)
                renderContext->moveToThread(this);
        }
    }

    QSize scaledSize(int index, double scale, int turn) const
    {
        auto const& size = pageSizes[std::size_t(index)];
        // Each side is rounded up before the swap, so a quarter turn exchanges exactly the same
        // two numbers. A page of 595.5 by 842 at scale 1 gives 596 by 842 upright and 842 by 596
        // at turn 1 or 3.
        QSize const scaled(int(std::ceil(size.first * scale)), int(std::ceil(size.second * scale)));
        return turn % 2 ? scaled.transposed() : scaled;
    }

    // Walks the column top to bottom; visit(index, rect) returns false to stop.
    template <typename Visit> void layout(double scale, int turn, Visit&& visit) const
    {
        // The gap comes before each page, the first included. With pages 792 high at scale 1 the
        // first top is 20 and the second is 20 + 792 + 20 = 832. The left edge is 0 for all pages;
        // drawPages does the centring.
        int const spacing = int(std::ceil(kPageSpacing * scale));
        int top = 0;
        for (int i = 0; i < pageCount; ++i) {
            top += spacing;
            QSize const size = scaledSize(i, scale, turn);
            if (!visit(i, QRect(QPoint(0, top), size)))
                return;
            top += size.height();
        }
    }

    QRect pageRect(int index, double scale, int turn) const
    {
        if (index < 0 || index >= pageCount || turn < Upright || turn > CounterClockwise)
            return kNullRect;
        QRect result = kNullRect;
        layout(scale, turn, [&](int i, QRect const& rect) {
            if (i < index)
                return true;
            result = rect;
            return false;
        });
        return result;
    }

    int documentHeight(double scale, int turn) const
    {
        if (turn < Upright || turn > CounterClockwise)
            return 0;
        // n spacings plus the scaled extents, summed per distinct extent; in integers, so that the bottom row
        // agrees with pageRect's however the scale rounds.
        auto const& counts = turn % 2 ? widthCounts : heightCounts;
        // Two pages 792 high at scale 1 give 2 * 20 + 2 * 792 = 1624, which matches a last page
        // with top 832 and bottom row 1623.
        long long height = (long long)pageCount * (long long)std::ceil(kPageSpacing * scale);
        for (auto const& [extent, count] : counts)
            height += (long long)count * (long long)std::ceil(extent * scale);
        // Summed in 64 bits and capped, so a very long column at a large scale gives the largest
        // int rather than a wrapped, negative height.
        return int(std::min<long long>(height, std::numeric_limits<int>::max()));
    }

    void onSampleConverted(std::shared_ptr<media::IVideoSample> const& sample) override
    {
        // The sample is swapped under the lock because sample() may be copying the pointer on
        // another thread.
        std::lock_guard<std::mutex> lock(stateMutex);
        currentSample = sample;
    }

    void run() override
    {
        guarded("its sample pool cannot be made", [this] {
            // Leaves only this lambda: the loop below still runs, and frames are drawn without a
            // pool to upload into.
            if (!renderContext)
                return;
            renderContext->makeCurrent();
            if (auto const factory = renderContext->factory()) {
                samplePool = factory->createSamplePool(
                    gpuFrames ? media::VideoSampleType::Texture : media::VideoSampleType::Image, 0);
            }
            renderContext->doneCurrent();
        });
        while (running) {
            {
                std::unique_lock<std::mutex> lock(stateMutex);
                // The test runs before sleeping, so a request made while the last frame was being
                // drawn is picked up at once.
                wake.wait(lock, [this] { return redrawNeeded.load() || !running.load(); });
            }
            // Cleared before renderFrame copies the view. A view set after the copy raises the
            // flag again and gets its own frame; one set just before this line loses its flag but
            // is still the view that gets copied. Several views set during one frame collapse into
            // the latest.
            redrawNeeded = false;
            // A frame that fails is dropped; the next view is rendered again.
            guarded("a frame failed", [this] {
                if (renderContext)
                    renderContext->makeCurrent();
                renderFrame();
                if (renderContext)
                    renderContext->doneCurrent();
            });
        }
        // The converter belongs to this thread's use of the context.
        guarded("its converter failed to go", [this] {
            if (renderContext)
                renderContext->makeCurrent();
            // Released with the context current, as they were made. A later run makes a new pool
            // at its start and a new converter when a frame first needs one.
            converter.reset();
            samplePool.reset();
            if (renderContext)
                renderContext->doneCurrent();
        });
        // The release pairs with the acquire loads in startRender and stopRender, so it has to
        // stay after all other writes of the run.
        finishedRuns.fetch_add(1, std::memory_order_release);
    }

    // Nothing thrown may leave the thread.
    template <typename Work> void guarded(char const* what, Work&& work)
    {
        try {
            work();
        } catch (std::exception const& failure) {
            VZ_LOG(P7::Error, vz::log::Channel::Media) << "PDF render thread: " << what << ": " << failure.what();
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::Media) << "PDF render thread: " << what;
        }
    }

    void renderFrame()
    {
        // stopRender also wakes the loop; this keeps that wake-up from drawing one more frame.
        if (!running)
            return;
        QRect view;
        std::shared_ptr<Notifier> currentNotifier;
        {
            // Copies are taken so that the lock is not held while pages are drawn, which would
            // make setViewRect and sample() wait. The copied pointer also keeps the notifier alive
            // through the call below.
            std::lock_guard<std::mutex> lock(stateMutex);
            view = viewRect;
            currentNotifier = notifier;
        }
        // Read once per frame, so layout and drawing use the same values even if a setter runs
        // meanwhile.
        double const scale = scaleFactor;
        int const turn = rotation;
        // The initial view has right -1 and left 0 and ends here, so a thread started before the
        // first setViewRect draws nothing.
        if (view.right() < view.left() || view.bottom() < view.top() || pageCount == 0)
            return;

        std::vector<std::pair<int, QRect>> visible;
        layout(scale, turn, [&](int i, QRect const& rect) {
            // Tops only grow down the column, so the first page that starts below the view ends
            // the walk.
            if (rect.top() > view.bottom())
                return false;
            if (rect.intersects(view))
                visible.emplace_back(i, rect);
            return true;
        });
        // The view can lie wholly in a gap, such as rows 0 to 10 at scale 1, where the first page
        // starts at 20. No frame is made then, and the last sample and page index stay.
        if (visible.empty())
            return;
        if (visible.front().first != currentPageIndex) {
            // Stored before the notification, so a receiver asking for the index gets the new one.
            // The state lock is not held here, so a directly connected receiver may call back into
            // the document. The index starts at 0, so a first frame showing page 0 notifies
            // nobody.
            currentPageIndex = visible.front().first;
            if (currentNotifier)
                currentNotifier->notifyAboutCurrentPageChanged();
        }

        platform::media::PixelBuffer* pixels = nullptr;
        try {
            // The buffer has exactly the view's size, so one document pixel is one frame pixel and
            // drawing only has to shift pages, not scale them.
            pixels =
                platform::media::PixelBuffer::create(platform::media::pixel_format::BGRA, view.width(), view.height());
        } catch (std::exception const& failure) {
            VZ_LOG(P7::Error, vz::log::Channel::Media) << "Can't create CVPixelBuffer. Status: " << failure.what();
            return;
        }
        auto const pixelsRef = platform::media::Ref<platform::media::PixelBuffer>::adopt(pixels);
        drawPages(*pixels, view, scale, turn, visible);

        std::shared_ptr<media::RawFrameSample> frame;
        try {
            auto const sampleBuffer = platform::media::Ref<platform::media::SampleBuffer>::adopt(
                platform::media::SampleBuffer::createForPixelBuffer(pixels, platform::media::MediaTime::make(0, 1000)));
            auto wrapper = std::make_shared<media::CMSampleBufferWrapper>(sampleBuffer.get());
            frame = std::make_shared<media::RawFrameSample>();
            frame->setNativeSample(wrapper);
        } catch (std::exception const& failure) {
            VZ_LOG(P7::Error, vz::log::Channel::Media) << "Can't create CMSampleBufferRef. Status: " << failure.what();
            return;
        }

        // Null when there is no pool or the pool gives no sample; the upload is then skipped.
        std::shared_ptr<media::IVideoSample> target =
            samplePool ? samplePool->getSampleOfSize(view.size(), media::PixelFormat(0)) : nullptr;
        if (target) {
            if (taskQueue >= 0)
                core->taskManager()->uploadFrame(frame, target, (unsigned long)taskQueue);
            else
                uploadSample(frame, target);
        }
        // Also reached when there was no target or the upload gave up; the early returns above
        // leave the count as it was.
        ++renderedFrames;
    }

    void drawPages(platform::media::PixelBuffer& pixels, QRect const& view, double scale, int turn,
                   std::vector<std::pair<int, QRect>> const& visible)
    {
        using Lock = platform::media::PixelBuffer::LockMode;
        if (!pixels.lockBaseAddress(Lock::ReadWrite))
            return;
        {
            // ARGB32 in memory is blue, green, red, alpha: the buffer's own order.
            QImage bitmap(pixels.baseAddress(), pixels.width(), pixels.height(), int(pixels.bytesPerRow()),
                          QImage::Format_ARGB32_Premultiplied);
            // Shows in the gaps between pages and beside pages narrower than the frame.
            bitmap.fill(kBackground);
            QPainter painter(&bitmap);
            // Source mode replaces pixels instead of blending, so a drawn page overwrites the
            // white beneath it, alpha included.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (auto const& [index, rect] : visible) {
                // With a frame 1000 wide and view left 0, a page 600 wide starts at x = 200, and
                // one 1400 wide at x = -200. For the wide page, moving the frame part by -x asks
                // renderPage for columns 200 to 1199 of the page. A view left of 50 shifts both 50
                // further left.
                int const x = (bitmap.width() - rect.width()) / 2 - view.left();
                int const y = rect.top() - view.top();
                QRect const onFrame = QRect(x, y, rect.width(), rect.height()).intersected(bitmap.rect());
                // The visible pages were chosen with their left edge at 0, so after centring one
                // may still miss the frame.
                if (onFrame.isEmpty())
                    continue;
                // Stays visible where renderPage returns a null image, so such a page appears
                // blank.
                painter.fillRect(onFrame, Qt::white);
                // Only the part of the page inside the frame is rasterised; the document's own calls are
                // serialised inside it, and other documents render meanwhile.
                QImage const page = document->renderPage(index, scale, turn, onFrame.translated(-x, -y));
                if (!page.isNull())
                    painter.drawImage(onFrame.topLeft(), page);
            }
        }
        // The painter and the image over the buffer's memory went out of scope above, so nothing
        // draws through the base address once it is unlocked.
        pixels.unlockBaseAddress(Lock::ReadWrite);
    }

    void uploadSample(std::shared_ptr<media::RawFrameSample> const& frame, std::shared_ptr<media::IVideoSample> target)
    {
        media::PixelFormat const format = frame->format();
        // The converter is kept from frame to frame and replaced only when it does not support the
        // new frame's format.
        if (converter && !converter->supportsFormat(format))
            converter.reset();
        if (!converter) {
            if (renderContext)
                converter.reset(
                    render::getImageConverter(renderContext.get(), format, media::YUVColorSpace::Default, this));
            if (!converter) {
                VZ_LOG(P7::Error, vz::log::Channel::Media) << "No metal converter for image format " << int(format);
                return;
            }
            converter->init();
        }
        // A converter that can take no more work drops this frame without waiting, and the
        // previous sample stays current.
        if (!converter->canUploadMore())
            return;
        try {
            converter->run(frame, target);
        } catch (std::exception const& failure) {
            // Caught here rather than in guarded(), so renderFrame still counts the frame and the
            // loop still releases the context.
            VZ_LOG(P7::Error, vz::log::Channel::Media) << "The PDF frame could not be converted: " << failure.what();
        }
    }
};

Document::Document(ICore* core, QString const& path, std::shared_ptr<std::mutex> pdfiumLock)
    : d(std::make_unique<Impl>(core, path, std::move(pdfiumLock)))
{
    // A file that cannot be opened does not make construction fail: state() becomes Failed,
    // error() holds the reason and the page count stays 0.
    d->open(path);
}

Document::~Document()
{
    // Comes first because the render thread uses the task queue and the open file, and a QThread
    // must not be destroyed while it runs.
    stopRender();
    if (d->taskQueue >= 0 && d->core && d->core->taskManager())
        d->core->taskManager()->removeQueueAsync((unsigned long)d->taskQueue);
    d->document.reset();
}

int Document::state() const
{
    return d->state;
}

int Document::error() const
{
    return d->error;
}

std::shared_ptr<media::IVideoSample> Document::sample()
{
    std::lock_guard<std::mutex> lock(d->stateMutex);
    // The caller gets its own share, so the frame stays valid after a newer one replaces it.
    return d->currentSample;
}

void Document::setViewRect(QRect const& rect)
{
    {
        // The flag changes under the mutex so that the notification cannot fall between the
        // thread's test and its sleep and be lost. An unchanged rectangle still asks for a new
        // frame.
        std::lock_guard<std::mutex> lock(d->stateMutex);
        d->viewRect = rect;
        d->redrawNeeded = true;
    }
    d->wake.notify_all();
}

void Document::setScaleFactor(double scale)
{
    // Changes pageRect and documentHeight at once, but a frame at the new scale waits for the next
    // setViewRect.
    d->scaleFactor = scale;
}

double Document::scaleFactor() const
{
    return d->scaleFactor;
}

void Document::setRotation(Rotation rotation)
{
    d->rotation = int(rotation);
}

Rotation Document::rotation() const
{
    return Rotation(d->rotation.load());
}

QRect Document::pageRect(int index) const
{
    return d->pageRect(index, d->scaleFactor, d->rotation);
}

QRect Document::pageRect(int index, double scale, int rotation) const
{
    return d->pageRect(index, scale, rotation);
}

int Document::pageSpacing() const
{
    return kPageSpacing;
}

int Document::documentHeight() const
{
    return d->documentHeight(d->scaleFactor, d->rotation);
}

int Document::documentHeight(double scale, int rotation) const
{
    return d->documentHeight(scale, rotation);
}

void Document::startRender()
{
    // A second start while the thread runs does nothing, and a document that failed to open never
    // gets a thread.
    if (d->isRunning() || d->state == Failed)
        return;
    (void)d->finishedRuns.load(std::memory_order_acquire);
    // Both flags are set before the thread starts: run() would leave its loop at once if running
    // were false, and the redraw request shows the stored view again after a restart.
    d->running = true;
    d->redrawNeeded = true;
    d->start(QThread::InheritPriority);
}

void Document::stopRender()
{
    if (!d->running)
        return;
    {
        std::lock_guard<std::mutex> lock(d->stateMutex);
        // Changed under the mutex for the same reason as the flag in setViewRect: otherwise the
        // thread could miss the wake-up and the wait below would not end.
        d->running = false;
    }
    d->wake.notify_all();
    // Blocks until the frame in progress is finished, so this must be called from a thread other
    // than the render thread.
    d->wait();
    (void)d->finishedRuns.load(std::memory_order_acquire);
}

int Document::pageCount() const
{
    return d->pageCount;
}

int Document::currentPageIndex() const
{
    // Keeps the last value after rendering stops.
    return d->currentPageIndex;
}

void Document::setNotifier(std::shared_ptr<Notifier> const& notifier)
{
    std::lock_guard<std::mutex> lock(d->stateMutex);
    // A frame already under way holds its own copy, so the old notifier may be called once more
    // after this returns.
    d->notifier = notifier;
}

int Document::renderedFrameCount() const
{
    // Counts over the document's whole life; a restart does not reset it.
    return d->renderedFrames;
}

} // namespace core::video::pdf::pdfium
