#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace core::telemetry {
class ITelemetryCpuInfo;
}

namespace core::media {
class IVideoSample;
class ImageSample;
class VideoSamplePool;
} // namespace core::media

namespace core::media::p2p {

// Shapes the video a Sender sends: drops frames to hold a target frame rate, moves that target with the program's
// processor load, and scales frames down into a maximum size.
//
// The rate bounds are the mandatory minimum (10 when 0) and maximum (60 when 0); a rate clamped to them is first
// limited to the maximum and then raised to the minimum, so the minimum wins when they cross.
//
// Threads: shouldDrop and shouldDropByFPSLimit belong to the one thread that hands in video (the frame-rate test's
// last timestamp is its own); adjustIfNeeded and resizedImageSample to the sending thread. The rates are atomic and
// the maximum size has its own mutex, so the setters may be called from any thread. The load regulation runs on a
// timer in the event loop of the thread that made the adapter; a drop limit set from another thread starts or stops
// the timer there.
class VideoStreamAdapter : public QObject
{
    Q_OBJECT

public:
    // How often the load regulation looks at the processor load.
    static constexpr int regulationIntervalMs = 2000;

    // Measures the load with cpuInfo; null takes the telemetry's reader of the program's processor time.
    explicit VideoStreamAdapter(std::unique_ptr<core::telemetry::ITelemetryCpuInfo> cpuInfo = {},
                                QObject* parent = nullptr);
    ~VideoStreamAdapter() override;

    // 0 means no mandatory maximum (60); above 0 the target falls to it when it is higher.
    void setMandatoryMaxFPSLimit(int fps);
    // 0 means no mandatory minimum (10); above 0 the target rises to it when it is lower.
    void setMandatoryMinFPSLimit(int fps);
    // The load in percent above which the rate is lowered; 0 or less turns the regulation off and sets the target
    // back to 30 within the bounds.
    void setCPUUsageDropLimit(int percent);
    void setTargetFPS(int fps);
    int targetFPS() const;
    // Whether the load regulation's timer runs.
    bool isRegulating() const;

    // A negative width or height means no maximum.
    void setMandatoryMaxResolution(QSize const& size);
    QSize mandatoryMaxResolution() const;

    // Whether the frame comes too soon after the last one let through for the target rate; a frame let through
    // becomes the last one.
    bool shouldDrop(std::shared_ptr<IVideoSample> const& frame);
    // The same test for the given rate, leaving the last frame as it is; false for a rate of 0 or less.
    bool shouldDropByFPSLimit(std::shared_ptr<IVideoSample> const& frame, int fps) const;
    // Whether a maximum is set and the frame is wider or taller.
    bool shouldResize(std::shared_ptr<IVideoSample> const& frame) const;
    // The frame's size scaled into the maximum keeping its aspect ratio, at least 1 x 1; the frame's size without a
    // maximum.
    QSize targetResolution(std::shared_ptr<IVideoSample> const& frame) const;
    // The frame scaled into the maximum when it is larger, else the frame itself.
    std::shared_ptr<ImageSample> adjustIfNeeded(std::shared_ptr<ImageSample> const& frame);
    // A copy of the frame at that size from the adapter's pool, with the frame's times; the frame itself when it has
    // that size already, or when it is no 32-bit picture or no copy can be had.
    std::shared_ptr<ImageSample> resizedImageSample(std::shared_ptr<ImageSample> const& frame, QSize const& size);

    // Whether the picture's bytes are 32-bit blue, green, red, alpha, the one layout the transport takes.
    static bool hasTransportLayout(QImage const& image);

public slots:
    // One step of the load regulation (the timer's slot).
    void onTimer();

private:
    int clampToBounds(int fps) const;
    void applyDropLimit(int percent);

    std::atomic<std::int32_t> m_maxFPS{0};
    std::atomic<std::int32_t> m_minFPS{12};
    std::atomic<std::int32_t> m_cpuDropLimit{0};
    std::atomic<std::int32_t> m_targetFPS{30};
    mutable std::mutex m_resolutionMutex;
    QSize m_maxResolution{-1, -1};
    std::int64_t m_lastTimestamp = 0;
    QTimer m_timer;
    std::unique_ptr<core::telemetry::ITelemetryCpuInfo> m_cpuInfo;
    std::shared_ptr<VideoSamplePool> m_resizePool;
};

} // namespace core::media::p2p
