#pragma once

#include <QObject>
#include <QStringList>

#include <mutex>

namespace core::audio {

// The process-wide view of the audio devices that are present. The device layer reports every change of the
// output device list here; the settings and the engine learn of it through availableDevicesChanged. The list
// starts empty: until the device layer has reported, no output device counts as present.
class DeviceMonitor : public QObject
{
    Q_OBJECT

public:
    static DeviceMonitor* instance();

    QStringList availableOutputDevices() const;
    // Names are compared exactly (case and spaces count), the way the system reports them.
    bool isOutputDeviceAvailable(QString const& name) const;

    // Takes the complete list of output devices now present. Emits availableDevicesChanged, on the caller's
    // thread, only when the set of names differs from the one held; order and repeats do not count.
    void setAvailableOutputDevices(QStringList const& names);

signals:
    // The argument tells whether any output device is present after the change.
    void availableDevicesChanged(bool anyOutputDevice);

private:
    DeviceMonitor();

    mutable std::mutex m_mutex;
    QStringList m_outputs;
};

namespace helpers {

// Whether an audio output device with exactly this name is present.
bool isDeviceAvailable(QString const& name);

} // namespace helpers

} // namespace core::audio
