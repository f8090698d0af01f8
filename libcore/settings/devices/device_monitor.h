#pragma once

#include <QObject>
#include <QStringList>

#include <mutex>

namespace core::audio {

// The process-wide view of the machine's audio devices. The sound server layer reports every change of its
// device lists and of the default output device here; the monitor passes them on as signals, emitted on the
// layer's notifying thread (receivers on other threads get them queued). It also keeps the names of the output
// devices now present, as users see them, for the settings' check of a chosen device.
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
    // The device list changed; the argument is always false.
    void availableDevicesChanged(bool plus);
    // The system's default output device changed.
    void defaultOutputDeviceChanged();

private:
    DeviceMonitor();
    void onLayerChanged(bool devicesChanged, bool defaultSinkChanged);
    // Stores the set; true when it differed from the one held.
    bool storeOutputs(QStringList const& names);

    mutable std::mutex m_mutex;
    QStringList m_outputs;
};

namespace helpers {

// Whether an audio output device with exactly this name is present.
bool isDeviceAvailable(QString const& name);

} // namespace helpers

} // namespace core::audio
