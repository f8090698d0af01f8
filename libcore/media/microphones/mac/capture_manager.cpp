#include "libcore/media/microphones/mac/capture_manager.h"

#include "libcore/media/microphones/mac/deleter.h"

namespace core::media::microphones {

CaptureManager::CaptureManager() = default;
CaptureManager::~CaptureManager() = default;

DeviceList CaptureManager::enumerateDevices() const
{
    return {};
}

QPair<QString, QString> CaptureManager::defaultMicrophone() const
{
    return {};
}

std::shared_ptr<Microphone> CaptureManager::startCapturing(QString const& deviceID)
{
    auto data = std::make_shared<Deleter::Data>();
    return std::shared_ptr<Microphone>(new Microphone(deviceID, deviceID), Deleter(data));
}

std::shared_ptr<Microphone> CaptureManager::startCapturingSystemSound()
{
    auto data = std::make_shared<Deleter::Data>();
    return std::shared_ptr<Microphone>(new Microphone(), Deleter(data));
}

} // namespace core::media::microphones
