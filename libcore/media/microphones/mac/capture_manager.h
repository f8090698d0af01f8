#pragma once

#include "libcore/media/microphones/mac/microphone.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace core::media::microphones {

// (device id, device name); for a capture device both are the name the sound server shows to users.
using DeviceList = QList<QPair<QString, QString>>;

// The machine's capture devices, without the program's own virtual microphone, and the start of their capture.
class CaptureManager
{
public:
    CaptureManager();
    ~CaptureManager();

    CaptureManager(CaptureManager const&) = delete;
    CaptureManager& operator=(CaptureManager const&) = delete;

    // In the server's order; empty when no sound server answers.
    DeviceList enumerateDevices() const;
    // An empty pair when there is no default input or it is the virtual microphone.
    QPair<QString, QString> defaultMicrophone() const;

    // A microphone fed by the device of that name for as long as a reference to it lives. A device that cannot be
    // captured shows in the microphone's status; the microphone then reads as silence.
    std::shared_ptr<Microphone> startCapturing(QString const& deviceID);
    // A microphone fed with what the default output plays.
    std::shared_ptr<Microphone> startCapturingSystemSound();
};

} // namespace core::media::microphones
