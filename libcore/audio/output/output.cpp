#include "libcore/audio/output/output.h"

#include "libcore/audio/i_stream.h"
#include "libcore/audio/output/io_device.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/settings/devices/device_monitor.h"

#include "libcore/settings/audio.h"
#include "libcore/settings/settings.h"
#include "platform/audio/devices.h"
#include "platform/audio/playback.h"

#include <QEvent>
#include <QMetaObject>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <memory>
#include <mutex>
#include <utility>

namespace core::audio {

namespace {

constexpr vz::log::Channel kModule = vz::log::Channel::Audio;
// Qt hands a connection's functor from the connecting thread to the emitting one under a lock of its own, which
// ThreadSanitizer cannot see in a Qt built without it, and a signal may be delivered on another thread as soon as
// connect has published the functor, before connect returns. The outputs connect holding this lock, and each
// functor passes through it before it reads what it captured, so that the handover is one ThreadSanitizer sees
// too. A functor holds it for no longer than that.
std::mutex connectLock;

void afterConnecting()
{
    std::lock_guard<std::mutex> const connected(connectLock);
}
constexpr int kRetryMs = 1000;

} // namespace

std::vector<QString> enumeratePlaybackDevices()
{
    std::vector<QString> names;
    for (platform::audio::DeviceInfo const& device : platform::audio::listDevices(platform::audio::Direction::Playback))
        names.push_back(QString::fromStdString(device.description));
    return names;
}

QString defaultPlaybackDevice()
{
    std::string const sink = platform::audio::defaultDevice(platform::audio::Direction::Playback);
    if (sink.empty())
        return QString();
    for (platform::audio::DeviceInfo const& device : platform::audio::listDevices(platform::audio::Direction::Playback))
        if (device.name == sink)
            return QString::fromStdString(device.description);
    return QString();
}

namespace output {

// The output's thread, and the object whose slots run on it: it lives in itself.
class Output::Impl : public QThread
{
    Q_OBJECT
    // The output connects the slots and schedules the first restart.
    friend class Output;

public:
    Impl(Output* q, QSharedPointer<core::audio::IStream> const& stream) : q(q), m_stream(stream) {}

    ~Impl() override
    {
        // Whatever the thread left (it never ran, or ended before it could tidy up); it has ended by now.
        m_playback.reset();
        delete m_device;
    }

    void setSelected(QString const& name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_selected = name;
    }

    // Runs `work` on the output's thread, from any thread.
    template <typename Work> void post(Work work)
    {
        std::lock_guard<std::mutex> posting(m_fence);
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    }

    // On the output's thread: stop playing and end the thread.
    void shutDown()
    {
        // The timer belongs to this thread: it goes with it.
        delete m_retry;
        m_retry = nullptr;
        // No callback of the stream runs once it is gone.
        m_playback.reset();
        delete m_device;
        m_device = nullptr;
        quit();
    }

protected:
    void run() override
    {
        setPriority(QThread::HighestPriority);
        exec();
        // QThread::wait() ends in a wait condition of Qt's own; the destructor passes the fence after it.
        std::lock_guard<std::mutex> ended(m_fence);
    }

    bool event(QEvent* event) override
    {
        {
            std::lock_guard<std::mutex> received(m_fence);
        }
        return QThread::event(event);
    }

    // These two run on the thread that emits the signal (the device monitor's, the settings'); they only decide
    // under the mutex whether the output thread restarts.
private slots:
    void onDefaultDeviceChanged()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_selected.isEmpty())
            post([this] { onDeviceNameChanegd(); });
    }

    void onSelectedPlaybackDeviceChanged(QString const& name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (name == m_selected)
            return;
        if (m_selected.isEmpty() || name.isEmpty()) {
            // Between "the default" and the default's own name the device in use stays the same.
            QString const defaultName = defaultPlaybackDevice();
            if (defaultName == m_selected || defaultName == name) {
                m_selected = name;
                return;
            }
        }
        m_selected = name;
        post([this] { onDeviceNameChanegd(); });
    }

    // A chosen device may have come back (it plays on the default meanwhile), or the one in use may have gone: the
    // output moves when the device in effect is not the one it plays on.
    void onAvailableDevicesChanged()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_selected.isEmpty())
            return;
        post([this] {
            if (effectiveDeviceName() != m_playingOn)
                onDeviceNameChanegd();
        });
    }

    // The restart: a new stream on the device now in effect.
    void onDeviceNameChanegd()
    {
        if (m_retry)
            m_retry->stop();
        if (!m_device) {
            m_device = new IODevice(m_stream, this);
            m_device->open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        }
        if (!m_playback)
            m_playback = std::make_unique<platform::audio::PlaybackStream>(
                [this](char* data, std::size_t space) {
                    qint64 const written = m_device->readData(data, static_cast<qint64>(space));
                    return written > 0 ? static_cast<std::size_t>(written) : std::size_t(0);
                },
                [this] { post([this] { pump(); }); }, [this](int code) { post([this, code] { onStopped(code); }); });

        QString const name = effectiveDeviceName();
        int const code = m_playback->start(name.toStdString());
        if (code == 0) {
            if (m_failedStarts > 0)
                VZ_LOG(P7::Info, kModule) << "Playback started again on \"" << name << "\"";
            m_failedStarts = 0;
            m_playingOn = name;
            return;
        }
        m_playingOn.clear();
        if (m_failedStarts++ == 0)
            VZ_LOG(P7::Warning, kModule) << "Playback on \"" << name << "\" could not start (code " << code
                                         << "); trying again every second";
        scheduleRetry();
    }

private:
    QString effectiveDeviceName()
    {
        QString selected;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            selected = m_selected;
        }
        if (selected.isEmpty())
            return defaultPlaybackDevice();
        // A chosen device that is not present plays on the default; the setting stays for when it comes back.
        for (QString const& device : enumeratePlaybackDevices())
            if (device == selected)
                return selected;
        return defaultPlaybackDevice();
    }

    void pump()
    {
        if (m_playback)
            m_playback->pump();
    }

    void onStopped(int code)
    {
        // A restart (the default moved, the setting changed) may have come between the failure and this.
        if (m_playback && m_playback->isPlaying())
            return;
        VZ_LOG(P7::Warning, kModule) << "Playback stopped unexpectedly (code " << code << ")";
        emit q->outputUnexpectedStopped();
        scheduleRetry();
    }

    void scheduleRetry()
    {
        if (!m_retry) {
            m_retry = new QTimer(this);
            m_retry->setSingleShot(true);
            connect(m_retry, &QTimer::timeout, this, &Impl::onDeviceNameChanegd);
        }
        m_retry->start(kRetryMs);
    }

    Output* const q;
    QSharedPointer<core::audio::IStream> m_stream;
    IODevice* m_device = nullptr;
    std::unique_ptr<platform::audio::PlaybackStream> m_playback;
    QTimer* m_retry = nullptr;
    int m_failedStarts = 0;
    // The device the stream last started on; output thread only.
    QString m_playingOn;
    // The selected device: written by the settings' signal and read by the restart, which may be delivered from
    // other threads before they are queued.
    std::mutex m_mutex;
    QString m_selected;
    // Qt's event queue orders a post before its delivery under locks of its own, which ThreadSanitizer cannot see
    // in a Qt built without it; this fence shows it the hand-over: the poster holds it while posting, and the
    // output thread passes it before it handles an event.
    std::mutex m_fence;
};

// Where the signals of the monitor and the settings find the thread object while the output lives.
struct Output::SignalGuard
{
    std::mutex mutex;
    Impl* impl = nullptr;
};

Output::Output(QSharedPointer<core::audio::IStream> const& stream)
    : d(new Impl(this, stream)), m_signalGuard(std::make_shared<SignalGuard>())
{
    m_signalGuard->impl = d;
    d->start();
    d->moveToThread(d);
    // Direct: the slots run on the emitting thread (the device monitor's is one of the sound server layer) and
    // queue the restart themselves. The guard keeps a signal that is being delivered while the output goes from
    // reaching a deleted thread object.
    std::shared_ptr<SignalGuard> const guard = m_signalGuard;
    // Both are made before the lock is taken: the monitor's first call registers with the sound layer, whose
    // notifying thread holds its own lock while it calls the functors.
    core::audio::DeviceMonitor* const monitor = core::audio::DeviceMonitor::instance();
    core::settings::Audio* const settings = core::settings::globalSettings()->audio();
    std::unique_lock<std::mutex> connecting(connectLock);
    connect(
        monitor, &core::audio::DeviceMonitor::defaultOutputDeviceChanged, this,
        [guard] {
            afterConnecting();
            std::lock_guard<std::mutex> lock(guard->mutex);
            if (guard->impl)
                guard->impl->onDefaultDeviceChanged();
        },
        Qt::DirectConnection);
    connect(
        monitor, &core::audio::DeviceMonitor::availableDevicesChanged, this,
        [guard](bool) {
            afterConnecting();
            std::lock_guard<std::mutex> lock(guard->mutex);
            if (guard->impl)
                guard->impl->onAvailableDevicesChanged();
        },
        Qt::DirectConnection);
    connect(
        settings, &core::settings::Audio::playbackDeviceChanged, this,
        [guard](QString const& name) {
            afterConnecting();
            std::lock_guard<std::mutex> lock(guard->mutex);
            if (guard->impl)
                guard->impl->onSelectedPlaybackDeviceChanged(name);
        },
        Qt::DirectConnection);
    connecting.unlock();
    d->setSelected(settings->playbackDevice());
    d->post([impl = d] { impl->onDeviceNameChanegd(); });
}

Output::~Output()
{
    {
        std::lock_guard<std::mutex> lock(m_signalGuard->mutex);
        m_signalGuard->impl = nullptr;
    }
    d->post([impl = d] { impl->shutDown(); });
    d->wait();
    {
        std::lock_guard<std::mutex> ended(d->m_fence);
    }
    delete d;
}

} // namespace output

} // namespace core::audio

#include "output.moc"

#include "moc_output.cpp"
