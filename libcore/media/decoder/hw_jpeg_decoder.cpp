#include "libcore/media/decoder/hw_jpeg_decoder.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/cm_sample_buffer_wrapper.h"
#include "libcore/media/decoder/callback.h"
#include "libcore/media/image_sample.h"

#include <QImage>
#include <QTextStream>

#include <turbojpeg.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace core::media::decoder {

namespace {

char const kModule[] = "jpeg_decoder";

// The frame-is-not-decodable code of the decoders' error report.
constexpr int kDecodeRefused = 1;

} // namespace

struct HwJpegDecoder::Impl
{
    struct Job
    {
        std::shared_ptr<CMSampleBufferWrapper> sample;
        std::chrono::milliseconds delay{0};
    };

    Callback* callback = nullptr;
    bool keepNativeLayout = false;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> pending;
    bool stopping = false;
    std::thread worker;

    // Only the worker touches it.
    tjhandle decompressor = nullptr;

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !pending.empty(); });
            if (stopping) {
                break;
            }
            Job job = std::move(pending.front());
            pending.pop_front();
            lock.unlock();
            try {
                decode(job);
            } catch (std::exception const& failure) {
                VZ_LOG(P7::Error, kModule) << "Decoding failed: " << failure.what();
            } catch (...) {
                VZ_LOG(P7::Error, kModule) << "Decoding failed";
            }
            // The sample (and with it the camera's buffer) goes back before the next wait.
            job.sample.reset();
            lock.lock();
        }
        lock.unlock();
        if (decompressor) {
            tjDestroy(decompressor);
            decompressor = nullptr;
        }
    }

    void fail(QString const& message)
    {
        VZ_LOG(P7::Error, kModule) << message;
        callback->onError(kDecodeRefused);
    }

    void decode(Job const& job)
    {
        auto const desc = job.sample->constDataDesc();
        if (!desc.data || desc.size == 0) {
            fail(QStringLiteral("The JPEG sample holds no readable bytes"));
            return;
        }
        if (!decompressor && !(decompressor = tjInitDecompress())) {
            fail(QStringLiteral("TurboJPEG could not start: ") + QString::fromUtf8(tjGetErrorStr()));
            return;
        }
        auto* data = const_cast<unsigned char*>(desc.data);
        auto const size = static_cast<unsigned long>(desc.size);
        int width = 0;
        int height = 0;
        int subsampling = 0;
        int colourspace = 0;
        if (tjDecompressHeader3(decompressor, data, size, &width, &height, &subsampling, &colourspace) != 0 ||
            width < 1 || height < 1) {
            fail(QStringLiteral("Not a JPEG picture: ") + QString::fromUtf8(tjGetErrorStr2(decompressor)));
            return;
        }
        QImage image(width, height, QImage::Format_ARGB32);
        if (image.isNull()) {
            fail(QStringLiteral("No memory for a %1 x %2 frame").arg(width).arg(height));
            return;
        }
        // Format_ARGB32 lies in memory as B G R A on this little-endian machine: TurboJPEG's BGRA.
        if (tjDecompress2(decompressor, data, size, image.bits(), width, int(image.bytesPerLine()), height, TJPF_BGRA,
                          0) != 0) {
            // A warning (a truncated or slightly damaged picture) still gives a frame worth showing.
            if (tjGetErrorCode(decompressor) != TJERR_WARNING) {
                fail(QStringLiteral("The JPEG picture does not decode: ") +
                     QString::fromUtf8(tjGetErrorStr2(decompressor)));
                return;
            }
        }
        auto frame = std::make_shared<ImageSample>(image);
        frame->m_startTime = job.sample->startTimestamp();
        frame->m_endTime = job.sample->endTimestamp();
        if (job.delay.count() != 0) {
            frame->m_startTime += job.delay;
            frame->m_endTime += job.delay;
        }
        callback->videoDecoded(frame);
    }
};

HwJpegDecoder::HwJpegDecoder(Callback* callback, bool keepNativeLayout) : d(std::make_unique<Impl>())
{
    d->callback = callback;
    d->keepNativeLayout = keepNativeLayout;
    VZ_LOG(P7::Info, kModule) << "Init HW Jpeg Decoder";
    d->worker = std::thread([impl = d.get()] { impl->run(); });
}

HwJpegDecoder::~HwJpegDecoder()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = true;
        d->pending.clear();
    }
    d->wake.notify_all();
    d->worker.join();
}

void HwJpegDecoder::decompress(std::shared_ptr<CMSampleBufferWrapper> const& sample,
                               std::chrono::milliseconds timestamp)
{
    if (!sample || !d->callback) {
        return;
    }
    std::shared_ptr<CMSampleBufferWrapper> dropped;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->stopping) {
            return;
        }
        if (int(d->pending.size()) >= maximalPendingFrames) {
            // Released outside the lock: it gives the camera its buffer back.
            dropped = std::move(d->pending.front().sample);
            d->pending.pop_front();
        }
        d->pending.push_back({sample, timestamp});
    }
    d->wake.notify_one();
}

} // namespace core::media::decoder
