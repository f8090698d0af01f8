#pragma once

#include "libcore/media/pixel_format.h"

#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace core {
class Core;
}

namespace core::facade {

// A format a camera is asked to run in, or the one it runs in. The default value is the automatic format: the
// camera chooses its own (size -1 x -1, rate -1, no pixel format).
struct CameraFormat
{
    QSize resolution{-1, -1};
    double fps = -1.0;
    core::media::PixelFormat pixelFormat = core::media::PixelFormat::Unknown;
    // The camera is held in this format while the program has it open, so other programs cannot change it.
    bool forceFormatLock = true;

    // A real pixel format, more than 1 frame a second and a size of 0 x 0 or more.
    bool isValid() const;
    // The automatic format with the given lock flag.
    static CameraFormat automatic(bool forceFormatLock);
    bool operator==(CameraFormat const& other) const;
    bool operator!=(CameraFormat const& other) const { return !(*this == other); }
};

// One format a camera offers: a size in one pixel format at a set of whole frame rates.
struct CameraOffer
{
    QSize resolution{-1, -1};
    core::media::PixelFormat pixelFormat = core::media::PixelFormat::Unknown;
    QSet<int> rates;

    bool isValid() const;
    // The format is valid, of this size and pixel format, and its rate cut to a whole number is offered.
    bool accepts(CameraFormat const& format) const;
};

// The interface's way to a camera's own choices, by camera name: the formats it offers, the format it is asked to
// open in and the one it runs in, reopening it, and the delay of its video against the sound. Every value is kept
// per camera in the camera's settings as soon as it is set.
//
// A camera that is not open (nobody shows it, or it is unplugged) offers nothing, reports the automatic format and
// no delay, and ignores every setter.
//
// Interface thread only. The engine reports a camera's new running format and new delay through the signals, on
// the interface thread; a new delay set here is reported before setDelayMs returns.
class Cameras : public QObject
{
    Q_OBJECT

public:
    explicit Cameras(core::Core& root, QObject* parent = nullptr);
    ~Cameras() override;

    // In the order the camera reported them.
    std::vector<CameraOffer> offers(QString const& camera) const;
    // The stored format; the automatic one (with the stored lock flag) when the stored value is not a format a
    // camera can run in: unknown pixel format, negative size, a rate that is not a number or beyond any camera's.
    CameraFormat storedFormat(QString const& camera) const;
    CameraFormat actualFormat(QString const& camera) const;
    // Stores the format for the camera without reopening it; false when the camera is not open.
    bool storeFormat(QString const& camera, CameraFormat const& format);
    // Reopens the camera, so that a stored format takes effect.
    void reopen(QString const& camera);

    // The delay of the camera's video in milliseconds, 0 to maximalDelayMs().
    std::int64_t delayMs(QString const& camera) const;
    // Clamped into 0 to maximalDelayMs(), applied to the camera and stored.
    void setDelayMs(QString const& camera, std::int64_t delayMs);
    static std::int64_t maximalDelayMs();

signals:
    void actualFormatChanged(QString const& camera);
    void delayChanged(QString const& camera);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::CameraFormat)
