#include "libcore/audio/device_monitor.h"

namespace core::audio {

namespace {

QStringList normalisedSet(QStringList names)
{
    names.removeDuplicates();
    names.sort(Qt::CaseSensitive);
    return names;
}

} // namespace

DeviceMonitor::DeviceMonitor() = default;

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

void DeviceMonitor::setAvailableOutputDevices(QStringList const& names)
{
    QStringList const incoming = normalisedSet(names);
    bool any = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (incoming == m_outputs)
            return;
        m_outputs = incoming;
        any = !m_outputs.isEmpty();
    }
    // Outside the lock: receivers ask the monitor again.
    emit availableDevicesChanged(any);
}

namespace helpers {

bool isDeviceAvailable(QString const& name)
{
    return DeviceMonitor::instance()->isOutputDeviceAvailable(name);
}

} // namespace helpers

} // namespace core::audio
