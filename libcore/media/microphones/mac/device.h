#pragma once

#include "libcore/media/microphones/mac/callback.h"

#include <QAudioFormat>
#include <QObject>
#include <QString>

#include <memory>

namespace core::media::microphone {

// One capture device opened by the name users see, delivering its sound in the requested format to the callback.
// Everything the device does (finding the device, opening the stream, converting, calling the callback) runs on the
// capture thread that all capture streams of the process share, with nothing handed from thread to thread and
// nothing allocated per block; the constructor returns at once. Once the destructor has returned, the callback is
// not called any more. A device that cannot be found when no sound server answers reads as not found.
class Device : public QObject
{
    Q_OBJECT

public:
    enum State : int
    {
        Starting = 0,
        Failed = 1,
        Capturing = 2,
    };

    // Throws std::invalid_argument for a null callback.
    Device(QString const& deviceName, QAudioFormat const& format, Callback* callback);
    ~Device() override;

    QString deviceName() const;
    QAudioFormat format() const;
    // Under the device's lock, from any thread.
    int state() const;
    int error() const;

signals:
    // Opens the device again (emitted on the device's own thread).
    void creationRequested();

private:
    class Impl;
    Impl* d;
};

} // namespace core::media::microphone
