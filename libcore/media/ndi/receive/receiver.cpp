/*
 * Pulls pictures and sound from one NDI source through the runtime's frame sync. On each tick,
 * from the receiver's own thread or from tick(), captureFrame() takes a picture, makeUploadFrame()
 * copies it into a pooled pixel buffer, and handleFrame() gives it to the OpenGL upload queue or
 * to a converter. The converted picture comes back through onSampleConverted() into currentFrame,
 * where sample() reads it. Sound does not pass through that loop: readAudio() asks the frame sync
 * directly, and syncMutex keeps its captures and frees apart from the picture's.
 */
#include "libcore/media/ndi/receive/receiver.h"

#include "libcore/audio/helpers.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/log/logger.h"
#include "libcore/media/cm_sample_buffer_wrapper.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/ndi/common/runtime.h"
#include "libcore/media/ndi/receive/receiver_p.h"
#include "libcore/media/pixel_format.h"
#include "libcore/media/raw_frame_sample.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_converter.h"
#include "libcore/video/interfaces/render/i_engine.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_task_manager.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/pixel_buffer_pool.h"
#include "platform/media/pixel_layout.h"
#include "platform/media/sample_buffer.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTextStream>

#include <libyuv/convert_argb.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

namespace core::media::ndi {

namespace {

// The frame rate the receiver ticks at; a rate below 1 would divide by zero and counts as the usual 30.
int usableFrameRate(int fps)
{
    return fps >= 1 ? fps : 30;
}

int settingsFrameRate()
{
    return usableFrameRate(int(settings::globalSettings()->video()->fps()));
}

} // namespace

// How a FourCC's bytes map onto a pixel buffer: layoutOf() fills it and makeUploadFrame() copies
// by it. Zero planes marks a packed format, for which planeRowHalves is not used.
struct Receiver::Impl::Layout
{
    platform::media::FourCC bufferFormat = 0;
    // Bytes of a source row of each plane, as a fraction of the line stride: 2 is the whole stride, 1 half of it.
    int planeRowHalves[3] = {0, 0, 0};
    int planes = 0;
    // Packed: the bytes come in R, G, B, A order and go into the buffer as B, G, R, A.
    bool swapRedBlue = false;
    PixelFormat carried = PixelFormat::Unknown;
};

// The FourCCs the receiver takes and how each is laid into a pixel buffer.
namespace {

using Layout = Receiver::Impl::Layout;

bool layoutOf(std::uint32_t fourCC, Layout& layout)
{
    namespace pf = platform::media::pixel_format;
    switch (fourCC) {
    case platform::ndi::FourCC_UYVY:
        layout = {pf::UYVY, {}, 0, false, PixelFormat::UYVY};
        return true;
    case platform::ndi::FourCC_UYVA:
        // Picture rows take the whole stride and alpha rows half: with 1920 pixels and a stride of
        // 3840, an alpha row is 1920 bytes.
        layout = {pf::UYVA, {2, 1, 0}, 2, false, PixelFormat::UYVA};
        return true;
    case platform::ndi::FourCC_BGRA:
        layout = {pf::BGRA, {}, 0, false, PixelFormat::ARGB32_Premultiplied};
        return true;
    case platform::ndi::FourCC_BGRX:
        layout = {pf::BGRA, {}, 0, false, PixelFormat::ARGB32};
        return true;
    case platform::ndi::FourCC_RGBA:
        // Carried in a BGRA buffer, so red and blue change places on the way in; copied as they come they would
        // show swapped.
        layout = {pf::BGRA, {}, 0, true, PixelFormat::RGB32};
        return true;
    case platform::ndi::FourCC_NV12:
        layout = {pf::NV12, {2, 2, 0}, 2, false, PixelFormat::NV12};
        return true;
    case platform::ndi::FourCC_I420:
        layout = {pf::I420, {2, 1, 1}, 3, false, PixelFormat::I420};
        return true;
    default:
        return false;
    }
}

} // namespace

Receiver::Impl::Impl(Receiver* receiver, video::ICore* engine, QString const& name, Bandwidth bandwidth)
    : owner(receiver), core(engine), sourceName(name)
{
    renderType = core ? int(core->renderType()) : 0;
    VZ_LOG(P7::Info, vz::log::Channel::Ndi) << "New source name: " << name;

    // Qualified because the member of the same name hides the function.
    runtime = ndi::runtime();
    QByteArray const utf8 = name.toUtf8();
    if (runtime) {
        platform::ndi::RecvSettings const settings{utf8.constData(), platform::ndi::ColorFormatFastest,
                                                   bandwidth == Bandwidth::Lowest ? platform::ndi::RecvBandwidthLowest
                                                                                  : platform::ndi::RecvBandwidthHighest,
                                                   true, "Vezmora"};
        runtimeReceiver = runtime->NDIlib_recv_create_v3(&settings);
    }
    if (!runtimeReceiver) {
        VZ_LOG(P7::Error, vz::log::Channel::Ndi) << "Failed to initialize NDI receiver";
        return;
    }
    frameSync = runtime->NDIlib_framesync_create(runtimeReceiver);
    if (!frameSync) {
        VZ_LOG(P7::Error, vz::log::Channel::Ndi) << "Failed to initialize NDI frame sync";
        return;
    }
    // Reached only with a receiver and a frame sync; the early returns skip it, and
    // startToReceive(), tick() and run() do nothing while state is 0.
    state = 1;

    if (core && core->renderEngine()) {
        video::render::IEngine* const engine = core->renderEngine();
        renderContext = engine->createContext(engine->mainAdapterId());
        if (renderContext)
            renderContext->moveToThread(this);
    }
    // Only OpenGL uploads through a task queue; the other render types use the converter in
    // handleFrame(). A negative id means there is no queue.
    if (renderType == int(video::RenderType::OpenGL) && core && core->taskManager())
        uploadQueueId = long(core->taskManager()->prepareQueue(this, 0));

    connect(settings::globalSettings()->video(), &settings::Video::fpsChanged, this, &Impl::resetRenderTimer);
    resetRenderTimer();
}

Receiver::Impl::~Impl()
{
    if (uploadQueueId >= 0 && core && core->taskManager()) {
        // Nothing converted after this may reach the receiver.
        core->taskManager()->clearQueueTasks((unsigned long)uploadQueueId);
        core->taskManager()->removeQueueAsync((unsigned long)uploadQueueId);
    }
    running = false;
    join();
    // run() releases both at its end, so a pool is left here when frames were taken through
    // tick(). The context has to be current while they go.
    if (renderContext && samplePool) {
        renderContext->makeCurrent();
        samplePool.reset();
        converter.reset();
        renderContext->doneCurrent();
    }
    // The frame sync was made on top of the receiver, so it goes first.
    if (frameSync)
        runtime->NDIlib_framesync_destroy(frameSync);
    if (runtimeReceiver)
        runtime->NDIlib_recv_destroy(runtimeReceiver);
}

void Receiver::Impl::resetRenderTimer()
{
    int const fps = settingsFrameRate();
    frameRate = fps;
    // Two seconds' worth of ticks: 60 at 30 frames a second.
    noSignalLimit = 2 * fps;
}

// Makes the pool once and does nothing while there is one; handleFrame() calls it as well as
// run(), so tick() works without the thread. Without a render context there is no pool, and
// handleFrame() drops every frame.
void Receiver::Impl::preparePool()
{
    if (samplePool || !renderContext)
        return;
    std::shared_ptr<video::render::IFactory> const factory = renderContext->factory();
    if (factory)
        samplePool = factory->createSamplePool(
            renderContext->isGpuAccelerated() ? VideoSampleType::Texture : VideoSampleType::Image, 0);
}

// Returns after run() is over: wait() covers the thread, and the mutex run() holds from start to
// end covers its body. For a thread never started both pass at once.
void Receiver::Impl::join()
{
    wait();
    std::lock_guard<std::mutex> const ended(runMutex);
}

void Receiver::Impl::run()
{
    std::lock_guard<std::mutex> const whole(runMutex);
    if (state == 0)
        return;
    P7::Logger::registerThread(QStringLiteral("NDI Receive: %1").arg(sourceName));
    if (renderContext) {
        renderContext->makeCurrent();
        preparePool();
        renderContext->doneCurrent();
    }
    while (running) {
        QElapsedTimer stopwatch;
        stopwatch.start();
        if (renderContext)
            renderContext->makeCurrent();
        captureFrame();
        if (renderContext)
            renderContext->doneCurrent();
        // At 30 frames a second the period is 33 ms: a capture of 10 ms is followed by a sleep of
        // 23, one of 40 by none, and the lost time is not made up.
        qint64 const period = 1000 / usableFrameRate(frameRate);
        qint64 const elapsed = stopwatch.elapsed();
        if (elapsed < period && running)
            QThread::msleep(static_cast<unsigned long>(period - elapsed));
    }
    // Released on this thread with the context current; a later start makes a new pool and
    // converter. currentFrame stays, so sample() still gives the last picture after a stop.
    if (renderContext) {
        renderContext->makeCurrent();
        converter.reset();
        samplePool.reset();
        renderContext->doneCurrent();
    }
    P7::Logger::unregisterThread();
}

// One tick of the receiver. It takes no lock for the pool, the converter or the missed-tick
// counter, so it must not run on two threads at once.
void Receiver::Impl::captureFrame()
{
    if (!runtimeReceiver || runtime->NDIlib_recv_get_no_connections(runtimeReceiver) == 0) {
        int const limit = noSignalLimit;
        // A short loss of the connection leaves state as it was. With a limit of 60, sixty ticks
        // raise the counter from 0 to 60 and the next one sets state to 1; the counter then stays
        // at the limit.
        if (missedTicks >= limit) {
            state = 1;
            missedTicks = limit;
        } else {
            ++missedTicks;
        }
        return;
    }
    missedTicks = 0;
    platform::ndi::VideoFrame frame{};
    frame.frameFormat = platform::ndi::FrameFormatProgressive;
    {
        // Held for the call alone, not while the picture is copied and uploaded, so readAudio()
        // need not wait for that.
        std::lock_guard<std::mutex> lock(syncMutex);
        runtime->NDIlib_framesync_capture_video(frameSync, &frame, platform::ndi::FrameFormatProgressive);
    }
    bool handed = false;
    // Exceptions stop here because the free call below has to follow every capture; one that left
    // run() would end the process.
    try {
        handed = handleFrame(frame);
    } catch (std::exception const& e) {
        VZ_LOG(P7::Error, vz::log::Channel::Ndi) << "NDI frame dropped: " << e.what();
    }
    state = handed ? 2 : 1;
    std::lock_guard<std::mutex> lock(syncMutex);
    runtime->NDIlib_framesync_free_video(frameSync, &frame);
}

// True means the picture was handed on, not that it is ready: the result arrives through
// onSampleConverted().
bool Receiver::Impl::handleFrame(platform::ndi::VideoFrame const& frame)
{
    if (!frame.data)
        return false;
    Layout layout;
    if (!layoutOf(frame.fourCC, layout)) {
        VZ_LOG(P7::Error, vz::log::Channel::Ndi) << "Unsupported pixel format:" << frame.fourCC;
        return false;
    }
    preparePool();
    if (!samplePool || frame.width < 1 || frame.height < 1)
        return false;
    std::shared_ptr<IVideoSample> const target =
        samplePool->getSampleOfSize(QSize(frame.width, frame.height), PixelFormat(0));
    if (!target)
        return false;
    std::shared_ptr<RawFrameSample> const upload = makeUploadFrame(frame, layout);
    if (!upload)
        return false;
    std::shared_ptr<video::render::IUploadFrame> const uploadFrame = upload;

    if (renderType == int(video::RenderType::OpenGL)) {
        video::render::ITaskManager* const tasks = core ? core->taskManager() : nullptr;
        return tasks && uploadQueueId >= 0 && tasks->uploadFrame(uploadFrame, target, (unsigned long)uploadQueueId);
    }
    PixelFormat const format = upload->format();
    // The converter is kept from frame to frame and replaced when the sender changes to a format
    // it does not support.
    if (converter && !converter->supportsFormat(format))
        converter.reset();
    if (!converter) {
        if (renderContext)
            converter.reset(video::render::getImageConverter(renderContext.get(), format, YUVColorSpace(0), this));
        if (!converter) {
            qDebug() << "Warning: no cpu converter";
            return false;
        }
        converter->init();
    }
    // A busy converter costs this frame: it is dropped, not queued, and captureFrame() sets state
    // to 1 until a later frame is taken.
    if (!converter->canUploadMore())
        return false;
    std::shared_ptr<IVideoSample> into = target;
    converter->run(uploadFrame, into);
    return true;
}

// Copies the frame into a buffer of the receiver's own, as the runtime takes the frame's memory
// back at the end of the tick. An empty result means the frame is dropped.
std::shared_ptr<RawFrameSample> Receiver::Impl::makeUploadFrame(platform::ndi::VideoFrame const& frame,
                                                                Layout const& layout)
{
    using platform::media::PixelBuffer;
    int const width = frame.width;
    int const height = frame.height;
    // Ruled out before the cast to an unsigned type, where a negative stride would become a huge
    // one.
    if (frame.lineStride <= 0)
        return {};
    std::size_t const stride = std::size_t(frame.lineStride);
    // A source row shorter than the layout's row would make the copy read past the frame.
    platform::media::PlaneGeometry first;
    if (!platform::media::planeGeometry(layout.bufferFormat, width, height, 0, &first) || stride < first.minBytesPerRow)
        return {};

    platform::media::Ref<PixelBuffer> pixels;
    try {
        // The copy below writes every pixel, so a frame let go is lent again as it is rather than a fresh one
        // made and cleared for every frame. Frames still out from a pool of an earlier size free their memory as
        // they come back.
        if (!framePool || framePool->pixelFormat() != layout.bufferFormat || framePool->width() != width ||
            framePool->height() != height)
            framePool = platform::media::PixelBufferPool::create(layout.bufferFormat, width, height);
        pixels = platform::media::Ref<PixelBuffer>::adopt(framePool->createPixelBuffer());
    } catch (std::exception const& e) {
        VZ_LOG(P7::Error, vz::log::Channel::Ndi)
            << "NDI error: can't create CVPixelBuffer. Status: " << -1 << " (" << e.what() << ")";
        return {};
    }
    if (!pixels->lockBaseAddress(PixelBuffer::LockMode::ReadWrite)) {
        VZ_LOG(P7::Error, vz::log::Channel::Ndi) << "NDI error: can't create CVPixelBuffer. Status: " << -2;
        return {};
    }
    std::uint8_t const* source = frame.data;
    if (layout.planes > 0) {
        // The planes follow each other in the frame without gaps, each row of its share of the line stride.
        for (int plane = 0; plane < layout.planes; ++plane) {
            std::size_t const sourceRow = stride * std::size_t(layout.planeRowHalves[plane]) / 2;
            std::size_t const rows = std::size_t(pixels->heightOfPlane(std::size_t(plane)));
            std::size_t const step = pixels->bytesPerRowOfPlane(std::size_t(plane));
            std::uint8_t* const destination = pixels->baseAddressOfPlane(std::size_t(plane));
            // Never more than the buffer's row: a sender's padding does not fit in it.
            std::size_t const copied = std::min(sourceRow, step);
            // A chroma row of an odd width may take a byte more than its share of an unpadded stride: that byte
            // is zero, as in a fresh frame, rather than what an earlier frame of the pool left there.
            platform::media::PlaneGeometry geometry;
            std::size_t const rowBytes =
                platform::media::planeGeometry(layout.bufferFormat, width, height, std::size_t(plane), &geometry)
                    ? std::min(geometry.minBytesPerRow, step)
                    : copied;
            for (std::size_t row = 0; row < rows; ++row) {
                std::memcpy(destination + row * step, source + row * sourceRow, copied);
                // For I420 641 pixels wide with a stride of 641, a chroma row brings 320 bytes and
                // needs 321, so one byte is cleared.
                if (rowBytes > copied)
                    std::memset(destination + row * step + copied, 0, rowBytes - copied);
            }
            // Steps by whole source rows, whatever was copied: for I420 at 1920 by 1080 with an
            // unpadded stride, U starts at byte 2073600 and V 518400 bytes later.
            source += rows * sourceRow;
        }
    } else {
        std::size_t const rowLength = calculateStride(layout.carried, unsigned(width));
        std::size_t const step = pixels->bytesPerRow();
        std::uint8_t* const destination = pixels->baseAddress();
        std::size_t const copied = std::min(rowLength, step);
        if (layout.swapRedBlue) {
            // libyuv names channels from the high byte of a little-endian word, so its ABGR is R,
            // G, B, A in memory and its ARGB is B, G, R, A.
            libyuv::ABGRToARGB(source, int(stride), destination, int(step), width, height);
        } else if (stride == rowLength && rowLength == step) {
            std::memcpy(destination, source, std::size_t(height) * rowLength);
        } else {
            // The source steps by the sender's line stride, which may be padded beyond a row.
            for (std::size_t row = 0; row < std::size_t(height); ++row)
                std::memcpy(destination + row * step, source + row * stride, copied);
        }
    }
    pixels->unlockBaseAddress(PixelBuffer::LockMode::ReadWrite);

    platform::media::Ref<platform::media::SampleBuffer> buffer;
    try {
        buffer = platform::media::Ref<platform::media::SampleBuffer>::adopt(
            platform::media::SampleBuffer::createForPixelBuffer(pixels.get(),
                                                                platform::media::MediaTime::make(0, 1000)));
    } catch (std::exception const& e) {
        VZ_LOG(P7::Error, vz::log::Channel::Ndi)
            << "NDI error: can't create CMSampleBufferRef. Status: " << -1 << " (" << e.what() << ")";
        return {};
    }
    auto wrapper = std::make_shared<CMSampleBufferWrapper>(buffer.get());
    auto upload = std::make_shared<RawFrameSample>();
    upload->setNativeSample(wrapper);
    return upload;
}

// An empty sample leaves the previous picture in place. The mutex guards the swap against sample()
// on another thread.
void Receiver::Impl::onSampleConverted(std::shared_ptr<IVideoSample> const& sample)
{
    if (!sample) {
        qDebug() << "Warning: empty sample";
        return;
    }
    std::lock_guard<std::mutex> lock(frameMutex);
    currentFrame = sample;
}

Receiver::Receiver(video::ICore* core, QString const& name, Bandwidth bandwidth)
    : d(std::make_unique<Impl>(this, core, name, bandwidth))
{}

Receiver::~Receiver()
{
    stopToReceive();
    d.reset();
}

void Receiver::startToReceive()
{
    if (d->state == 0 || d->running)
        return;
    // Set before the thread starts, or run() could find it false and leave its loop at once.
    d->running = true;
    d->start(QThread::InheritPriority);
}

void Receiver::stopToReceive()
{
    // The exchange lets one caller through to the join; a repeated call returns without waiting.
    if (!d || !d->running.exchange(false))
        return;
    d->join();
}

// The shared pointer keeps the picture alive for the caller after a newer one replaces it; null
// until the first conversion.
std::shared_ptr<IVideoSample> Receiver::sample() const
{
    std::lock_guard<std::mutex> lock(d->frameMutex);
    return d->currentFrame;
}

// Delivers stereo at 44100 Hz, so buffer must hold frames * 2 floats: 882 for 441 frames, which is
// 10 ms. With no frame sync the buffer is left untouched.
void Receiver::readAudio(float* buffer, unsigned int frames)
{
    if (!d->frameSync || !buffer || frames == 0)
        return;
    platform::ndi::AudioFrame audio{};
    {
        std::lock_guard<std::mutex> lock(d->syncMutex);
        d->runtime->NDIlib_framesync_capture_audio(d->frameSync, &audio, 44100, 2, int(frames));
    }
    std::vector<std::int16_t> samples(std::size_t(frames) * 2, 0);
    platform::ndi::AudioFrameInterleaved16s converted{
        44100, 2, int(frames), platform::ndi::TimecodeSynthesize, 20, samples.data()};
    d->runtime->NDIlib_util_audio_to_interleaved_16s_v2(&audio, &converted);
    // Always two channels: the destination holds no more.
    audio::helpers::copy(buffer, samples.data(), frames, 2);
    // Freed only after the conversion, which reads the runtime's own sample memory.
    std::lock_guard<std::mutex> lock(d->syncMutex);
    d->runtime->NDIlib_framesync_free_audio(d->frameSync, &audio);
}

// 0 means no working receiver, 1 no picture, 2 that the last captured frame was handed on.
int Receiver::state() const
{
    return d->state;
}

// Takes one frame on the calling thread, which sets the pace itself; does nothing while the
// receiver's own thread runs.
void Receiver::tick()
{
    if (d->state == 0 || d->running)
        return;
    if (d->renderContext)
        d->renderContext->makeCurrent();
    d->captureFrame();
    if (d->renderContext)
        d->renderContext->doneCurrent();
}

} // namespace core::media::ndi

#include "moc_receiver_p.cpp"
