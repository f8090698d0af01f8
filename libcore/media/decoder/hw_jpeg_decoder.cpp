#include "libcore/media/decoder/hw_jpeg_decoder.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/cm_sample_buffer_wrapper.h"
#include "libcore/media/decoder/callback.h"
#include "libcore/media/decoder/jpeg_header_parser.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/raw_frame_sample.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/pixel_buffer_pool.h"
#include "platform/media/sample_buffer.h"

#include <QTextStream>

#include <libyuv/convert_from_argb.h>
#include <libyuv/planar_functions.h>
#include <turbojpeg.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace core::media::decoder {

namespace {

namespace pm = platform::media;

constexpr vz::log::Channel kModule = vz::log::Channel::Camera;

namespace jpeg_error {
// The picture does not decode.
constexpr int decodeRefused = 1;
// No decompression session could be made.
constexpr int noSession = 4;
} // namespace jpeg_error

// This platform has no JPEG decoder in hardware: the first session is a software one.
constexpr bool kHardwareDecoding = false;

// More than any camera sends; a header that claims more is not believed (it would have the frame's memory
// allocated before the bytes are found to be short).
constexpr long long kLargestPixelCount = 16384LL * 16384LL;

} // namespace

struct HwJpegDecoder::Impl
{
    struct Job
    {
        std::shared_ptr<CMSampleBufferWrapper> sample;
        std::chrono::milliseconds delay{0};
        pm::FourCC outputFormat = pm::pixel_format::BGRA;
        tjhandle session = nullptr;
    };

    Callback* callback = nullptr;
    bool keepNativeLayout = false;

    // The caller side: taken by decompress, before the queue lock.
    std::mutex callerMutex;
    JPEGHeaderParser headerParser;
    JPEGSampleCreator sampleCreator;
    std::atomic<pm::FourCC> outputFormat{0};
    bool hardware = kHardwareDecoding;
    // Made by the caller side with the first picture; used by the decoding thread, destroyed after it stopped.
    tjhandle session = nullptr;

    // The pool the frames come from, for the size and layout of the last picture that decoded; only the decoding
    // thread replaces it, under poolMutex so that framePool() may read it from any thread.
    mutable std::mutex poolMutex;
    std::shared_ptr<pm::PixelBufferPool> pool;
    // Intermediate pictures of the decoding thread, kept from frame to frame so that a conversion allocates
    // nothing once the size is steady.
    std::vector<unsigned char> lumaScratch;
    std::vector<unsigned char> blueScratch;
    std::vector<unsigned char> redScratch;
    std::vector<std::uint8_t> bgraScratch;

    // A handle of the decoding thread's own that takes the place of the caller side's once a header failed to
    // read: TurboJPEG's handle then answers the next picture's header with 0 x 0 pixels, which would refuse the
    // good picture a camera sends after a damaged one. Destroyed after the thread stopped.
    tjhandle replacement = nullptr;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> pending;
    bool stopping = false;
    std::thread worker;

    ~Impl()
    {
        if (replacement) {
            tjDestroy(replacement);
        }
        if (session) {
            tjDestroy(session);
        }
    }

    void decideOutputFormat(unsigned char* data, unsigned long size)
    {
        if (outputFormat.load() != 0) {
            return;
        }
        pm::FourCC format = pm::pixel_format::BGRA;
        if (keepNativeLayout) {
            std::uint32_t const native = pixelFormatToMacPixelFormat(headerParser.parsePixelFormat(data, size));
            if (native == pm::pixel_format::UYVY || native == pm::pixel_format::I420) {
                format = native;
            }
        }
        outputFormat.store(format);
    }

    bool createSession()
    {
        for (;;) {
            VZ_LOG(P7::Info, kModule) << "Create decoder " << (hardware ? "[hardware]" : "[software]");
            if (session) {
                tjDestroy(session);
                session = nullptr;
            }
            session = hardware ? nullptr : tjInitDecompress();
            if (session) {
                return true;
            }
            VZ_LOG(P7::Error, kModule) << "MJPEG Decoder: failed to create "
                                       << (hardware ? QStringLiteral("no hardware JPEG decoder")
                                                    : QString::fromUtf8(tjGetErrorStr()));
            if (!hardware) {
                return false;
            }
            // Later sessions stay in software.
            hardware = false;
        }
    }

    // Called with the caller lock held.
    void decodeSample(std::shared_ptr<CMSampleBufferWrapper> sample, std::chrono::milliseconds delay)
    {
        if (!session && !createSession()) {
            callback->onError(jpeg_error::noSession);
            return;
        }
        std::shared_ptr<CMSampleBufferWrapper> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) {
                return;
            }
            if (int(pending.size()) >= maximalPendingFrames) {
                // Released outside the lock: it gives the camera its buffer back.
                dropped = std::move(pending.front().sample);
                pending.pop_front();
            }
            pending.push_back({std::move(sample), delay, outputFormat.load(), session});
        }
        wake.notify_one();
    }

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
                VZ_LOG(P7::Error, kModule) << "MJPEG Decoder: failed to decode frame: " << failure.what();
            } catch (...) {
                VZ_LOG(P7::Error, kModule) << "MJPEG Decoder: failed to decode frame";
            }
            // The sample (and with it the camera's buffer) goes back before the next wait.
            job.sample.reset();
            lock.lock();
        }
    }

    tjhandle sessionFor(Job const& job) const { return replacement ? replacement : job.session; }

    // Called on the decoding thread; keeps the handle in use when no other can be made.
    void replaceSession()
    {
        if (tjhandle const fresh = tjInitDecompress()) {
            if (replacement) {
                tjDestroy(replacement);
            }
            replacement = fresh;
        }
    }

    void fail(QString const& message)
    {
        VZ_LOG(P7::Error, kModule) << "MJPEG Decoder: failed to decode frame: " << message;
        callback->onError(jpeg_error::decodeRefused);
    }

    // A TurboJPEG result: a warning (a truncated or slightly damaged picture) still gives a frame worth showing.
    static bool succeeded(tjhandle session, int result)
    {
        return result == 0 || tjGetErrorCode(session) == TJERR_WARNING;
    }

    bool decodeBgra(tjhandle session, unsigned char* data, unsigned long size, std::uint8_t* target, int stride,
                    int width, int height)
    {
        return succeeded(session, tjDecompress2(session, data, size, target, width, stride, height, TJPF_BGRA, 0));
    }

    bool decodeInto(Job const& job, unsigned char* data, unsigned long size, int width, int height, int subsampling,
                    int colourSpace, pm::PixelBuffer& pixels)
    {
        tjhandle const session = sessionFor(job);
        bool const yuv = colourSpace == TJCS_YCbCr;
        if (job.outputFormat == pm::pixel_format::BGRA) {
            return decodeBgra(session, data, size, pixels.baseAddress(), int(pixels.bytesPerRow()), width, height);
        }
        if (job.outputFormat == pm::pixel_format::I420 && yuv && subsampling == TJSAMP_420) {
            // The picture's own planes, straight into the frame.
            unsigned char* planes[3];
            int strides[3];
            for (std::size_t i = 0; i < 3; ++i) {
                planes[i] = pixels.baseAddressOfPlane(i);
                strides[i] = int(pixels.bytesPerRowOfPlane(i));
            }
            return succeeded(session, tjDecompressToYUVPlanes(session, data, size, planes, width, strides, height, 0));
        }
        if (job.outputFormat == pm::pixel_format::UYVY && yuv && subsampling == TJSAMP_422) {
            int const chromaWidth = tjPlaneWidth(1, width, TJSAMP_422);
            std::vector<unsigned char>& luma = lumaScratch;
            std::vector<unsigned char>& blue = blueScratch;
            std::vector<unsigned char>& red = redScratch;
            luma.resize(std::size_t(width) * std::size_t(height));
            blue.resize(std::size_t(chromaWidth) * std::size_t(height));
            red.resize(blue.size());
            unsigned char* planes[3] = {luma.data(), blue.data(), red.data()};
            int strides[3] = {width, chromaWidth, chromaWidth};
            if (!succeeded(session, tjDecompressToYUVPlanes(session, data, size, planes, width, strides, height, 0))) {
                return false;
            }
            return libyuv::I422ToUYVY(luma.data(), width, blue.data(), chromaWidth, red.data(), chromaWidth,
                                      pixels.baseAddress(), int(pixels.bytesPerRow()), width, height) == 0;
        }
        // A later picture of another layout than the first one: through BGRA into the layout the frames have.
        std::vector<std::uint8_t>& bgra = bgraScratch;
        bgra.resize(std::size_t(width) * std::size_t(height) * 4);
        if (!decodeBgra(session, data, size, bgra.data(), width * 4, width, height)) {
            return false;
        }
        if (job.outputFormat == pm::pixel_format::I420) {
            return libyuv::ARGBToI420(bgra.data(), width * 4, pixels.baseAddressOfPlane(0),
                                      int(pixels.bytesPerRowOfPlane(0)), pixels.baseAddressOfPlane(1),
                                      int(pixels.bytesPerRowOfPlane(1)), pixels.baseAddressOfPlane(2),
                                      int(pixels.bytesPerRowOfPlane(2)), width, height) == 0;
        }
        return libyuv::ARGBToUYVY(bgra.data(), width * 4, pixels.baseAddress(), int(pixels.bytesPerRow()), width,
                                  height) == 0;
    }

    void decode(Job const& job)
    {
        auto const desc = job.sample->constDataDesc();
        if (!desc.data || desc.size == 0) {
            fail(QStringLiteral("the JPEG sample holds no readable bytes"));
            return;
        }
        auto* data = const_cast<unsigned char*>(desc.data);
        auto const size = static_cast<unsigned long>(desc.size);
        int width = 0;
        int height = 0;
        int subsampling = 0;
        int colourSpace = 0;
        tjhandle const session = sessionFor(job);
        if (tjDecompressHeader3(session, data, size, &width, &height, &subsampling, &colourSpace) != 0 || width < 1 ||
            height < 1) {
            fail(QStringLiteral("not a JPEG picture: ") + QString::fromUtf8(tjGetErrorStr2(session)));
            replaceSession();
            return;
        }
        if (static_cast<long long>(width) * height > kLargestPixelCount) {
            fail(QStringLiteral("a %1 x %2 picture is too large").arg(width).arg(height));
            return;
        }
        // Every byte of a frame is written by the decode, so its buffer comes uncleared from the pool. A picture
        // of another size takes a pool of its own, which replaces the current one only once a picture of that size
        // decoded: a damaged picture that claims another size leaves the camera's pool as it was.
        std::shared_ptr<pm::PixelBufferPool> framePool;
        {
            std::lock_guard<std::mutex> lock(poolMutex);
            framePool = pool;
        }
        bool const newPool = !framePool || framePool->pixelFormat() != job.outputFormat ||
                             framePool->width() != width || framePool->height() != height;
        pm::Ref<pm::PixelBuffer> pixels;
        try {
            if (newPool) {
                framePool = pm::PixelBufferPool::create(job.outputFormat, width, height);
            }
            pixels = pm::Ref<pm::PixelBuffer>::adopt(framePool->createPixelBuffer());
        } catch (std::exception const& failure) {
            fail(QStringLiteral("no %1 x %2 frame: ").arg(width).arg(height) + QString::fromUtf8(failure.what()));
            return;
        }
        pixels->lockBaseAddress(pm::PixelBuffer::LockMode::ReadWrite);
        bool const decoded = decodeInto(job, data, size, width, height, subsampling, colourSpace, *pixels.get());
        pixels->unlockBaseAddress(pm::PixelBuffer::LockMode::ReadWrite);
        if (!decoded) {
            fail(QString::fromUtf8(tjGetErrorStr2(session)));
            return;
        }
        if (newPool) {
            std::shared_ptr<pm::PixelBufferPool> replaced;
            std::lock_guard<std::mutex> lock(poolMutex);
            // The old pool goes after the lock; its frames still in use free their memory as they come back.
            replaced = std::exchange(pool, framePool);
        }
        pm::MediaTime const sourceTime = job.sample->nativePtr()->presentationTimeStamp();
        pm::MediaTime time = pm::MediaTime::invalid();
        if (sourceTime.isValid() || job.delay.count() != 0) {
            time = pm::MediaTime::make((job.sample->startTimestamp() + job.delay).count(), 1000);
        }
        std::shared_ptr<CMSampleBufferWrapper> wrapper;
        try {
            auto sample = pm::Ref<pm::SampleBuffer>::adopt(pm::SampleBuffer::createForPixelBuffer(pixels.get(), time));
            wrapper = std::make_shared<CMSampleBufferWrapper>(sample.get());
        } catch (std::exception const& failure) {
            VZ_LOG(P7::Error, kModule) << "MJPEG Decoder: failed to create sample " << failure.what();
            return;
        }
        wrapper->setEndTime(job.sample->endTimestamp() + job.delay);
        std::shared_ptr<IVideoSample> frame;
        if (job.outputFormat == pm::pixel_format::BGRA) {
            frame = std::make_shared<ImageSample>();
        } else {
            frame = std::make_shared<RawFrameSample>();
        }
        frame->setNativeSample(wrapper);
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

void HwJpegDecoder::decompress(unsigned char const* data, unsigned int size, unsigned long timestamp)
{
    (void)timestamp;
    auto* const bytes = const_cast<unsigned char*>(data);
    if (!d->callback || !bytes || size == 0) {
        std::free(bytes);
        return;
    }
    std::lock_guard<std::mutex> lock(d->callerMutex);
    d->decideOutputFormat(bytes, size);
    // The creator takes the bytes over; no sample comes of bytes that are no JPEG.
    pm::SampleBuffer* const sample = d->sampleCreator.run(bytes, size, false);
    if (!sample) {
        return;
    }
    std::shared_ptr<CMSampleBufferWrapper> wrapper;
    try {
        wrapper = std::make_shared<CMSampleBufferWrapper>(sample);
    } catch (std::exception const& failure) {
        sample->release();
        VZ_LOG(P7::Error, kModule) << "MJPEG Decoder: failed to decode frame: " << failure.what();
        return;
    }
    sample->release();
    d->decodeSample(std::move(wrapper), std::chrono::milliseconds(0));
}

void HwJpegDecoder::decompress(std::shared_ptr<CMSampleBufferWrapper> const& sample,
                               std::chrono::milliseconds timestamp)
{
    if (!sample || !d->callback) {
        return;
    }
    std::lock_guard<std::mutex> lock(d->callerMutex);
    if (d->outputFormat.load() == 0) {
        auto const desc = sample->constDataDesc();
        d->decideOutputFormat(const_cast<unsigned char*>(desc.data), static_cast<unsigned long>(desc.size));
    }
    d->decodeSample(sample, timestamp);
}

std::shared_ptr<platform::media::PixelBufferPool> HwJpegDecoder::framePool() const
{
    std::lock_guard<std::mutex> lock(d->poolMutex);
    return d->pool;
}

std::uint32_t HwJpegDecoder::outputPixelFormat() const
{
    return d->outputFormat.load();
}

} // namespace core::media::decoder
