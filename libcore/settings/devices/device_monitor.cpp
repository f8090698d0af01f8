#include "libcore/settings/devices/device_monitor.h"

#include "libcore/log/log_wrapper.h"
#include "platform/audio/devices.h"

#include <QTextStream>

namespace core::audio {

namespace {

constexpr vz::log::Channel kModule = vz::log::Channel::Audio;

QStringList normalisedSet(QStringList names)
{
    names.removeDuplicates();
    names.sort(Qt::CaseSensitive);
    return names;
}

QStringList playbackDeviceNames()
{
    QStringList names;
    for (platform::audio::DeviceInfo const& device : platform::audio::listDevices(platform::audio::Direction::Playback))
        names.append(QString::fromStdString(device.description));
    return names;
}

QString defaultOutputName()
{
    std::string const sink = platform::audio::defaultDevice(platform::audio::Direction::Playback);
    for (platform::audio::DeviceInfo const& device : platform::audio::listDevices(platform::audio::Direction::Playback))
        if (device.name == sink)
            return QString::fromStdString(device.description);
    return QString();
}

} // namespace

DeviceMonitor::DeviceMonitor()
{
    // The list the settings check a stored device against at start-up: what the server has now (the call gives up
    // after about two seconds when there is none).
    m_outputs = normalisedSet(playbackDeviceNames());
    platform::audio::setChangeListener(
        [this](bool devicesChanged, bool defaultSinkChanged) { onLayerChanged(devicesChanged, defaultSinkChanged); });
}

DeviceMonitor* DeviceMonitor::instance()
{
    // Never destroyed: groups and engine objects may still disconnect from it while statics are torn down.
    static DeviceMonitor* const monitor = new DeviceMonitor();
    return monitor;
}

QStringList DeviceMonitor::availableOutputDevices() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outputs;
}

bool DeviceMonitor::isOutputDeviceAvailable(QString const& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outputs.contains(name, Qt::CaseSensitive);
}

bool DeviceMonitor::storeOutputs(QStringList const& names)
{
    QStringList const incoming = normalisedSet(names);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (incoming == m_outputs)
        return false;
    m_outputs = incoming;
    return true;
}

void DeviceMonitor::setAvailableOutputDevices(QStringList const& names)
{
    // Outside the lock: receivers ask the monitor again.
    if (storeOutputs(names))
        emit availableDevicesChanged(false);
}

// On the layer's notifying thread. Every report of the layer is passed on, also one that leaves the set of output
// names as it was (a microphone came or went).
void DeviceMonitor::onLayerChanged(bool devicesChanged, bool defaultSinkChanged)
{
    if (devicesChanged) {
        storeOutputs(playbackDeviceNames());
        VZ_LOG(P7::Debug, kModule) << "Audio devices list changed";
        emit availableDevicesChanged(false);
    }
    if (defaultSinkChanged) {
        QString const name = defaultOutputName();
        VZ_LOG(P7::Debug, kModule) << "Default audio output device changed. Name:"
                                   << " " << name;
        emit defaultOutputDeviceChanged();
    }
}

namespace helpers {

bool isDeviceAvailable(QString const& name)
{
    return DeviceMonitor::instance()->isOutputDeviceAvailable(name);
}

} // namespace helpers

} // namespace core::audio

#include "moc_device_monitor.cpp"
