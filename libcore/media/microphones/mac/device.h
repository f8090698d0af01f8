#pragma once

#include "libcore/media/microphones/mac/callback.h"

#include <QAudioFormat>
#include <QObject>
#include <QString>

#include <memory>

namespace core::media::microphone {

// One capture device opened by the name users see, delivering its sound in the requested format to the callback.
// Everything the device does (finding the device, opening the stream, converting, calling the callback) runs on a
// thread of its own with its own event loop; destroying the Device stops that thread and waits for it.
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
    // Makes the device thread open the device.
    void creationRequested();

private:
    class Impl;
    Impl* d;
};

} // namespace core::media::microphone
