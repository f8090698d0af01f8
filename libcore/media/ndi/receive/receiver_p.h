#pragma once

#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/ndi/receive/receiver.h"
#include "platform/ndi/runtime_api.h"

#include <QThread>
#include <mutex>

#include <atomic>
#include <memory>

namespace core::media {
class RawFrameSample;
class VideoSamplePool;
} // namespace core::media

namespace platform::media {
class PixelBufferPool;
} // namespace platform::media

namespace core::video::render {
class IContext;
class IConverter;
} // namespace core::video::render

namespace core::media::ndi {

// QThread comes first: Qt's meta-object code needs its QObject base there.
class Receiver::Impl : public QThread, public media::IVideoSampleCallback
{
    Q_OBJECT

public:
    Impl(Receiver* receiver, video::ICore* core, QString const& name, Bandwidth bandwidth);
    ~Impl() override;

    void onSampleConverted(std::shared_ptr<media::IVideoSample> const& sample) override;
    void run() override;
    // Waits for the thread to end; the caller holds no lock of the receiver.
    void join();

    // Sample pool made on first use, with the context current.
    void preparePool();
    void captureFrame();
    // Whether the frame was handed over for conversion.
    bool handleFrame(platform::ndi::VideoFrame const& frame);
    struct Layout;
    std::shared_ptr<media::RawFrameSample> makeUploadFrame(platform::ndi::VideoFrame const& frame,
                                                           Layout const& layout);

    Receiver* const owner;
    video::ICore* const core;
    QString const sourceName;
    int renderType = 0;
    std::atomic<int> noSignalLimit{60};
    int missedTicks = 0;
    std::shared_ptr<video::render::IContext> renderContext;
    std::shared_ptr<media::VideoSamplePool> samplePool;
    std::unique_ptr<video::render::IConverter> converter;
    // The frames' pixel buffers, of the last frame's size and layout; used on the receiving thread only.
    std::shared_ptr<platform::media::PixelBufferPool> framePool;
    platform::ndi::Runtime const* runtime = nullptr;
    platform::ndi::Receiver* runtimeReceiver = nullptr;
    platform::ndi::FrameSync* frameSync = nullptr;
    std::shared_ptr<media::IVideoSample> currentFrame;
    std::atomic<bool> running{false};
    std::atomic<int> frameRate{30};
    std::atomic<int> state{0};
    mutable std::mutex frameMutex;
    std::mutex syncMutex;
    // Held by the thread for its whole run and taken after waiting for it: the wait of Qt's thread is not seen by
    // the race checker, the lock is, and it orders what the thread last did before what its stopper does next.
    std::mutex runMutex;
    long uploadQueueId = -1;

public slots:
    void resetRenderTimer();
};

} // namespace core::media::ndi
