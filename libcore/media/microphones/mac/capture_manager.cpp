#include "libcore/media/microphones/mac/capture_manager.h"

#include "libcore/audio/microphone/device_stream.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/media/microphones/mac/deleter.h"
#include "platform/audio/devices.h"

namespace core::media::microphones {

namespace {

// The program's own virtual microphone is never offered as an input: recording it would feed the mix back into
// itself.
bool isVirtualMicrophone(QString const& name, QString const& virtualName)
{
    return !virtualName.isEmpty() && name.contains(virtualName, Qt::CaseInsensitive);
}

QString virtualMicrophoneName()
{
    return QString::fromStdString(core::feature::manager()->vezmoraMicrophoneName());
}

std::shared_ptr<Microphone> startStream(Microphone* created)
{
    auto data = std::make_shared<Deleter::Data>();
    std::shared_ptr<Microphone> microphone(created, Deleter(data));
    data->stream = std::make_unique<core::audio::microphone::DeviceStream>(created);
    return microphone;
}

} // namespace

CaptureManager::CaptureManager() = default;
CaptureManager::~CaptureManager() = default;

DeviceList CaptureManager::enumerateDevices() const
{
    QString const virtualName = virtualMicrophoneName();
    DeviceList devices;
    for (platform::audio::DeviceInfo const& device :
         platform::audio::listDevices(platform::audio::Direction::Capture)) {
        QString const name = QString::fromStdString(device.description);
        if (!isVirtualMicrophone(name, virtualName)) {
            devices.append({name, name});
        }
    }
    return devices;
}

QPair<QString, QString> CaptureManager::defaultMicrophone() const
{
    std::string const source = platform::audio::defaultDevice(platform::audio::Direction::Capture);
    if (source.empty()) {
        return {};
    }
    for (platform::audio::DeviceInfo const& device :
         platform::audio::listDevices(platform::audio::Direction::Capture)) {
        if (device.name == source) {
            QString const name = QString::fromStdString(device.description);
            if (isVirtualMicrophone(name, virtualMicrophoneName())) {
                return {};
            }
            return {name, name};
        }
    }
    // The default is a source the list leaves out (a monitor): no microphone.
    return {};
}

std::shared_ptr<Microphone> CaptureManager::startCapturing(QString const& deviceID)
{
    return startStream(new Microphone(deviceID, deviceID));
}

std::shared_ptr<Microphone> CaptureManager::startCapturingSystemSound()
{
    return startStream(new Microphone());
}

} // namespace core::media::microphones
