#pragma once

#include "libcore/media/pixel_format.h"

#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QColor;

namespace core::media {

class INativeSample;

// Where a sample's pixels live; the same values tell a pool what to create.
enum class VideoSampleType : std::int32_t
{
    Image = 0,
    Texture = 1,
    RawFrame = 2,
};

// One video frame. Frames travel as std::shared_ptr<IVideoSample>; the producer writes pixels and times before
// it publishes the pointer, later holders only read, so samples need no locking of their own.
class IVideoSample : public QObject
{
    Q_OBJECT

public:
    explicit IVideoSample(VideoSampleType type);
    ~IVideoSample() override;

    virtual QSize size() const = 0;
    virtual QRectF rectF() const = 0;
    virtual QRect rect() const = 0;
    virtual void resize(QSize const& size) = 0;
    virtual void clear(QColor const& color) = 0;
    virtual bool isValid() const = 0;
    virtual PixelFormat format() const = 0;
    virtual void setNativeSample(std::shared_ptr<INativeSample> const& sample);
    virtual void setEndTime(std::chrono::milliseconds const& time);
    virtual std::chrono::milliseconds startTime() const;
    virtual std::chrono::milliseconds endTime() const;

    // Open to the engine on purpose: producers stamp times directly and pools run the notifier.

    // Run once, and then emptied, when a pooled sample goes back to its pool.
    std::function<void()> m_releaseNotifier;
    // Milliseconds of the monotonic clock (or of a native sample's presentation clock), never wall-clock time.
    std::chrono::milliseconds m_startTime{0};
    std::chrono::milliseconds m_endTime{0};
    // Kept for the frame's users; nothing in the engine locks it.
    std::mutex m_lock;
    VideoSampleType const m_sampleType;
};

} // namespace core::media
