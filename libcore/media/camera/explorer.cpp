/*
 * Keeps one hub per camera name with a count of its users, and owns the single thread the hubs
 * work on. connectToCamera finds or makes the entry and starts the attempt; connecting,
 * disconnecting and self-deletion are queued to that thread and run in the order posted.
 * deleteConnection drops the entry with its last user. The per-camera getters and setters look the
 * entry up by name and forward to its hub. The registry has no lock, so its calls must come from
 * one thread, between initialize and deinitialize.
 */
#include "libcore/media/camera/explorer.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/camera/camera_enumeration.h"
#include "libcore/media/camera/connection_clock.h"
#include "libcore/media/camera/hub.h"
#include "libcore/media/camera/resolution_adviser.h"

#include <QTextStream>
#include <QThread>
#include <QVector>

#include <stdexcept>

namespace core::media::camera {
namespace {

Explorer* g_instance = nullptr;

// One camera in use. The hub pointer does not own: a released hub deletes itself on its own
// thread, so the entry must leave the list before that deletion is queued.
struct Entry
{
    QString cameraName;
    int users = 0;
    Hub* hub = nullptr;
};

} // namespace

class Explorer::Impl : public QObject
{
public:
    explicit Impl(Explorer* owner) : explorer(owner)
    {
        explorerPrefix = QStringLiteral("vz/") + QStringLiteral("camera_explorer") + QLatin1Char('/');
        camerasPrefix = explorerPrefix + QStringLiteral("cameras_settings") + QLatin1Char('/');
        // Screen-capture devices are not offered to the system as cameras here: the capture layer lists the
        // V4L2 devices (and its own test camera) only, and the desktop reaches layers through the screen capture
        // services, so there is no system-wide switch to turn on.
        thread = new QThread();
        thread->setObjectName(QStringLiteral("Camera Explorer"));
        // A QThread object belongs to the thread that made it; moved into itself, it receives the
        // quit queued by the destructor in its own event loop, behind the hubs' pending work.
        thread->moveToThread(thread);
        thread->start(QThread::InheritPriority);
    }

    ~Impl() override
    {
        // The hubs' queued work, their self-deletions among it, runs before the queued quit.
        QMetaObject::invokeMethod(thread, "quit", Qt::QueuedConnection);
        thread->wait();
        delete thread;
        adviser.reset();
        hubs.clear();
    }

    // The pointer leads into the vector and holds only until hubs is next changed; null when
    // nobody uses the camera.
    Entry* find(QString const& name)
    {
        for (Entry& entry : hubs)
            if (entry.cameraName == name)
                return &entry;
        return nullptr;
    }

    Entry const* find(QString const& name) const { return const_cast<Impl*>(this)->find(name); }

    // A connection attempt, or, while cameras are off, a hub that reads as connected and shows no frames.
    void start(Hub* hub)
    {
        // Done at once on the calling thread, so the hub reads as Connecting, with its error
        // cleared and its time-out running, before the queued connect is reached.
        hub->onConnectionStarting();
        if (camerasEnabled)
            hub->asyncConnect();
        else
            hub->onConnectionSuccessed();
    }

    void reconnect(Hub* hub)
    {
        // The order matters: Hub::connect logs an error and returns while a session exists, so the
        // old one must be dropped first. Both calls are queued to the hub's thread and run in this
        // order.
        hub->asyncDisconnect();
        start(hub);
    }

    Explorer* const explorer;
    bool camerasEnabled = true;
    QThread* thread = nullptr;
    QVector<Entry> hubs;
    std::shared_ptr<ResolutionAdviser> adviser = std::make_shared<ResolutionAdviser>();
    video::ICore* core = nullptr;
    std::shared_ptr<IConnectionClock> clock;
    QString explorerPrefix;
    QString camerasPrefix;
};

Explorer::Explorer() : d(std::make_unique<Impl>(this))
{
    VZ_LOG(P7::Debug, vz::log::Channel::Camera) << "core::media::camera::Explorer::Explorer()";
}

Explorer::~Explorer()
{
    VZ_LOG(P7::Debug, vz::log::Channel::Camera) << "core::media::camera::Explorer::~Explorer()";
}

void Explorer::initialize()
{
    if (g_instance)
        throw std::runtime_error("Camera explorer already initialized.");
    g_instance = new Explorer();
}

void Explorer::deinitialize()
{
    if (!g_instance)
        throw std::runtime_error("Camera explorer already deinitialized.");
    Explorer* const explorer = g_instance;
    // Cleared before the deletion, so isInitialized is already false while the hubs' last queued
    // work runs and the thread is waited for.
    g_instance = nullptr;
    delete explorer;
}

Explorer* Explorer::instance()
{
    if (!g_instance)
        throw std::runtime_error("Camera explorer is not initialized.");
    return g_instance;
}

bool Explorer::isInitialized()
{
    return g_instance != nullptr;
}

std::chrono::milliseconds Explorer::maximalSyntheticVideoDelay()
{
    return Hub::maximalSyntheticVideoDelay();
}

QRectF Explorer::defaultCroppedRect()
{
    return Hub::defaultCroppedRect();
}

QStringList Explorer::cameraNames() const
{
    return enumerateCameras();
}

Hub* Explorer::connectToCamera(QString const& cameraName)
{
    if (Entry* const entry = d->find(cameraName)) {
        ++entry->users;
        // state() also reads as Failed when an attempt has outlasted the time-out, so a new user
        // gives a stuck camera another try; a hub that is connecting or connected is shared
        // untouched.
        if (entry->hub->state() == Hub::Failed)
            d->reconnect(entry->hub);
        return entry->hub;
    }

    auto* const hub = new Hub(d->core, cameraName, settingsPrefix(cameraName), d->thread, d->clock);
    hub->setResolutionAdviser(d->adviser);
    // The name is taken by value: a queued notice may arrive after the hub has deleted itself.
    QObject::connect(hub, &Hub::actualCameraFormatChanged, d.get(),
                     [this, cameraName] { emit currentCameraFormatChanged(cameraName); });
    QObject::connect(hub, &Hub::syntheticVideoDelayChanged, d.get(),
                     [this, cameraName] { emit syntheticVideoDelayChanged(cameraName); });
    d->start(hub);
    d->hubs.append({cameraName, 1, hub});
    return hub;
}

void Explorer::deleteConnection(Hub* hub)
{
    if (!hub)
        return;
    for (int i = 0; i < d->hubs.size(); ++i) {
        Entry& entry = d->hubs[i];
        if (entry.hub != hub)
            continue;
        if (--entry.users > 0)
            return;
        // Render resources go here and now, before the session is dropped on the hub's thread.
        hub->stop();
        // From here a new connectToCamera for this name makes a fresh hub, while the old one drops
        // its session and then deletes itself through the two calls queued below.
        d->hubs.removeAt(i);
        hub->asyncDisconnect();
        hub->deleteCallback();
        return;
    }
    hub->stop();
    delete hub;
}

void Explorer::reconnectCamera(QString const& cameraName)
{
    if (Entry* const entry = d->find(cameraName))
        d->reconnect(entry->hub);
}

void Explorer::reconnectAllCameras()
{
    for (Entry const& entry : std::as_const(d->hubs))
        d->reconnect(entry.hub);
}

void Explorer::enableAllCameras()
{
    if (d->camerasEnabled)
        return;
    // Set before the loop because start reads it. No disconnect is needed: disableAllCameras
    // queued one for each hub of that time, and hubs started while cameras were off have no
    // session.
    d->camerasEnabled = true;
    for (Entry const& entry : std::as_const(d->hubs))
        d->start(entry.hub);
}

void Explorer::disableAllCameras()
{
    if (!d->camerasEnabled)
        return;
    d->camerasEnabled = false;
    // Hubs and user counts stay, so enableAllCameras can start the same hubs again and the users'
    // pointers remain good.
    for (Entry const& entry : std::as_const(d->hubs))
        entry.hub->asyncDisconnect();
}

bool Explorer::areCamerasEnabled() const
{
    return d->camerasEnabled;
}

void Explorer::setResolutionAdviser(std::shared_ptr<ResolutionAdviser> adviser)
{
    d->adviser = std::move(adviser);
    for (Entry const& entry : std::as_const(d->hubs))
        entry.hub->setResolutionAdviser(d->adviser);
}

void Explorer::setVideoCore(video::ICore* core)
{
    d->core = core;
}

video::ICore* Explorer::videoCore() const
{
    return d->core;
}

void Explorer::setConnectionClock(std::shared_ptr<IConnectionClock> clock)
{
    d->clock = std::move(clock);
}

std::vector<CameraCompatibilityInfo> Explorer::cameraCompatibilities(QString const& cameraName) const
{
    Entry const* const entry = d->find(cameraName);
    return entry ? entry->hub->cameraCompatibilities() : std::vector<CameraCompatibilityInfo>();
}

CameraFormatInfo Explorer::actualCameraFormat(QString const& cameraName) const
{
    Entry const* const entry = d->find(cameraName);
    return entry ? entry->hub->actualCameraFormat() : CameraFormatInfo();
}

CameraFormatInfo Explorer::cameraFormat(QString const& cameraName) const
{
    Entry const* const entry = d->find(cameraName);
    return entry ? entry->hub->cameraFormatInfo() : CameraFormatInfo();
}

bool Explorer::setCameraFormat(QString const& cameraName, CameraFormatInfo const& format)
{
    Entry* const entry = d->find(cameraName);
    if (!entry)
        return false;
    // The hub ignores a format equal to the one it has, so true tells only that the camera has a
    // hub.
    entry->hub->setCameraFormatInfo(format);
    return true;
}

void Explorer::setSyntheticVideoDelay(QString const& cameraName, std::chrono::milliseconds delay)
{
    // The hub clamps the delay to between 0 and maximalSyntheticVideoDelay, and sends no signal
    // when that leaves its value unchanged.
    if (Entry* const entry = d->find(cameraName))
        entry->hub->setSyntheticVideoDelay(delay);
}

std::chrono::milliseconds Explorer::syntheticVideoDelay(QString const& cameraName) const
{
    Entry const* const entry = d->find(cameraName);
    return entry ? entry->hub->syntheticVideoDelay() : std::chrono::milliseconds(0);
}

void Explorer::setCroppedRect(QString const& cameraName, QRectF const& rect)
{
    if (Entry* const entry = d->find(cameraName))
        entry->hub->setCroppedRect(rect);
}

QRectF Explorer::croppedRect(QString const& cameraName) const
{
    Entry const* const entry = d->find(cameraName);
    return entry ? entry->hub->croppedRect() : defaultCroppedRect();
}

void Explorer::setCroppedAtHubLevel(QString const& cameraName, bool cropped)
{
    if (Entry* const entry = d->find(cameraName))
        entry->hub->setCroppedAtHubLevel(cropped);
}

bool Explorer::isCroppedAtHubLevel(QString const& cameraName) const
{
    Entry const* const entry = d->find(cameraName);
    return entry && entry->hub->isCroppedAtHubLevel();
}

QString Explorer::settingsPrefix(QString const& cameraName) const
{
    // Works without a hub. The group name escapes slashes, so a camera called A/B gets
    // vz/camera_explorer/cameras_settings/A%2FB/ rather than two nested groups.
    return d->camerasPrefix + Hub::settingsGroupName(cameraName) + QLatin1Char('/');
}

Hub* Explorer::hub(QString const& cameraName) const
{
    Entry const* const entry = d->find(cameraName);
    return entry ? entry->hub : nullptr;
}

int Explorer::userCount(QString const& cameraName) const
{
    Entry const* const entry = d->find(cameraName);
    return entry ? entry->users : 0;
}

} // namespace core::media::camera

#include "moc_explorer.cpp"
