#pragma once

#include "libcore/audio/i_stream.h"
#include "libcore/media/microphones/mac/status.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace core::media::microphones {

// One capturing input device (or the system sound) as a ring of stereo float frames at 44100 Hz: a capture
// thread fills it, the engine's mixer reads it with readAudio on its own thread.
class IMicrophone : public QObject, public core::audio::IStream
{
    Q_OBJECT

public:
    explicit IMicrophone(QObject* parent = nullptr) : QObject(parent) {}

    virtual bool isSystemSound() const = 0;
    virtual QString deviceID() const = 0;
    virtual QString deviceName() const = 0;
    virtual Status status() const = 0;
    virtual QVariant platformError() const = 0;

signals:
    // Emitted on the thread that changed the status (a device thread, usually).
    void statusChanged();
};

} // namespace core::media::microphones
