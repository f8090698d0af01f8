#include "core/virtual_device/virtual_device.h"

#include "core/video/driver/extension_driver.h"
#include "core/video/driver/system_extension_installer.h"
#include "core/video/driver/threaded_sample_handler.h"
#include "core/virtual_device/virtual_device_environment.h"
#include "libcore/audio/driver/mac/i_driver.h"
#include "libcore/audio/i_core.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/pixel_format.h"
#include "libcore/misc/process.h"

#include <QMetaObject>
#include <QSharedPointer>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <set>

namespace core {

namespace {

using video::driver::ClientInfo;
using video::driver::ExtensionDriver;
using video::driver::ExtensionStatus;
using video::driver::IDriver;
using video::driver::IDriverListener;
using video::driver::ThreadedSampleHandler;

// The frames each worker of asynchronous mode keeps waiting: a slow driver costs dropped frames, not latency.
constexpr std::size_t workerQueueSize = 2;
constexpr std::chrono::milliseconds keepAliveInterval{1000};
// A camera program that keeps dying is asked after (and so started) at most this often.
constexpr std::size_t maxRunningChecksPerMinute = 4;
constexpr std::chrono::milliseconds runningCheckWindow{60000};
// While a link stays lost, the poll asks again this long after the last question.
constexpr std::chrono::milliseconds runningCheckRepeat = runningCheckWindow / maxRunningChecksPerMinute;

} // namespace

class VirtualDevice::Impl : public video::driver::ISystemExtensionInstallerCallback, public IDriverListener
{
public:
    Impl(VirtualDevice* owner, Environment environment);
    ~Impl() override;

    void onExtensionRequestSuccess() override;
    void onExtensionRequestError() override;
    void onExtensionRequestEnabledResult(std::vector<ExtensionStatus> const& statuses) override;
    void onExtensionInstallationInProgress() override;

    // IDriverListener: from a driver's thread; each only queues its handling onto the UI thread.
    void driverClientsChanged(IDriver* driver) override;
    void driverLinkLost(IDriver* driver) override;
    void driverLinkRestored(IDriver* driver) override;
    void driverCameraContested(IDriver* driver, video::driver::OtherCameraProducer const& producer) override;

    void installExtension();
    bool startExtensionVideoDriverInstantly(bool fromPoll = false);
    void startExtensionVideoDriverWithDelay();
    void updateClients();
    void onLinkLost(IDriver* driver);
    void onLinkRestored(IDriver* driver);
    // Asks the installer whether the extension runs (which starts it when it does not), within the limit.
    void checkExtensionRunning();
    std::vector<IDriver*> driverList() const;
    void stopWorkers();

    VirtualDevice* q;
    Environment environment;
    std::vector<std::unique_ptr<IDriver>> drivers;
    IDriver* extensionDriver = nullptr;
    // Under mutex: what setCameraName gave, handed to each extension driver made.
    std::string cameraName;
    QTimer pollTimer;
    std::vector<ClientInfo> clients;
    std::atomic<bool> noClients{true};
    std::atomic<bool> fullScreenBroadcast{false};
    // When the keep-alive frame was last let through; unset until the first.
    std::optional<std::chrono::milliseconds> keepAliveStart;
    std::vector<std::unique_ptr<ThreadedSampleHandler>> threadedHandlers;
    // Over drivers, threadedHandlers and the keep-alive clock. Never held across a driver's clientsInfo() or any
    // other call that may wait: the video thread takes it for every frame.
    mutable std::mutex mutex;
    std::atomic<bool> asynchronous{true};
    // UI thread only: the drivers whose link is lost, and when the installer was last asked about the extension.
    std::set<IDriver*> lostLinks;
    std::deque<std::chrono::milliseconds> runningChecks;
    std::unique_ptr<IExtensionRequests> installer;
    std::atomic<bool> extensionEnabled{false};
    video::ICore* videoCore = nullptr;
    // The audio core's link to the virtual audio device: held here on the UI thread, and read by every push on the
    // audio thread through the plain pointer.
    QSharedPointer<audio::IDriver> audioDriver;
    std::atomic<audio::IDriver*> audioDriverForPush{nullptr};
    // Whether the last attempt to make the extension driver failed, so that the poll's attempts log only a change.
    std::optional<bool> lastExtensionAttemptFailed;
};

VirtualDevice::Impl::Impl(VirtualDevice* owner, Environment environment_)
    : q(owner), environment(std::move(environment_))
{
    if (environment.makeInstaller)
        installer = environment.makeInstaller(this);

    if (environment.makeOlderDriver) {
        try {
            drivers.push_back(environment.makeOlderDriver());
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::VirtualCamera) << "Failed while creating video driver:" << error.what();
        }
    }

    QObject::connect(&pollTimer, &QTimer::timeout, q, [this] {
        try {
            updateClients();
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::VirtualCamera) << "Client poll failed: " << error.what();
        }
    });
    pollTimer.start(static_cast<int>(environment.pollInterval.count()));

    // Every supported system answers properties requests: ask whether the extension is there and enabled, and
    // activate it from the answer.
    if (installer)
        installer->checkIsRunning();
}

VirtualDevice::Impl::~Impl()
{
    // No driver event after this: a call in progress is waited for, and what was queued dies with the object.
    for (IDriver* driver : driverList())
        driver->setListener(nullptr);
    std::lock_guard<std::mutex> lock(mutex);
    stopWorkers();
    while (!drivers.empty())
        drivers.pop_back();
    extensionDriver = nullptr;
    installer.reset();
    pollTimer.stop();
}

void VirtualDevice::Impl::stopWorkers()
{
    for (auto& worker : threadedHandlers) {
        if (worker)
            worker->stop();
    }
    threadedHandlers.clear();
}

void VirtualDevice::Impl::installExtension()
{
    VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "Starting extension installation";
    if (installer)
        installer->install();
}

void VirtualDevice::Impl::onExtensionRequestSuccess()
{
    VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "On installation success";
    if (installer)
        installer->checkIsRunning();
}

void VirtualDevice::Impl::onExtensionRequestError()
{
    VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "On installation error";
}

void VirtualDevice::Impl::onExtensionRequestEnabledResult(std::vector<ExtensionStatus> const& statuses)
{
    VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "On extension status request result";
    bool const anyEnabled =
        std::any_of(statuses.begin(), statuses.end(), [](ExtensionStatus const& status) { return status.enabled; });
    if (anyEnabled) {
        extensionEnabled = true;
        if (!startExtensionVideoDriverInstantly())
            startExtensionVideoDriverWithDelay();
        return;
    }
    bool const anySettled = std::any_of(statuses.begin(), statuses.end(), [](ExtensionStatus const& status) {
        return !status.awaitingUserApproval && !status.uninstalling;
    });
    if (anySettled) {
        VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera)
            << "One or more of extension's instance have issue with user approving or uninstalling";
        return;
    }
    installExtension();
}

void VirtualDevice::Impl::onExtensionInstallationInProgress()
{
    emit q->extensionInstallationInProgress();
}

bool VirtualDevice::Impl::startExtensionVideoDriverInstantly(bool fromPoll)
{
    {
        // A second enabled answer, or a retry that comes after the poll already made the driver, must not open a
        // second connection to the same sink.
        std::lock_guard<std::mutex> lock(mutex);
        if (extensionDriver)
            return true;
    }
    if (!environment.makeExtensionDriver)
        return false;
    // The poll retries every second: its attempts log only when the outcome differs from the last one.
    bool const log = !fromPoll || lastExtensionAttemptFailed != true;
    if (log)
        VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "Create extension video driver";
    std::unique_ptr<IDriver> driver;
    try {
        driver = environment.makeExtensionDriver(log);
    } catch (ExtensionDriver::ExtensionDriverException const&) {
        if (log)
            VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "Extension video driver creating is failed";
        lastExtensionAttemptFailed = true;
        return false;
    } catch (std::exception const& error) {
        // Not the driver's own failure (the runtime folder could not be made, say): the same outcome.
        if (log)
            VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera)
                << "Extension video driver creating is failed: " << error.what();
        lastExtensionAttemptFailed = true;
        return false;
    }
    VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "Extension video driver created";
    lastExtensionAttemptFailed = false;
    driver->setListener(this);
    {
        std::lock_guard<std::mutex> lock(mutex);
        driver->setVideoCore(videoCore);
        driver->setCameraName(cameraName);
        extensionDriver = driver.get();
        drivers.push_back(std::move(driver));
    }
    extensionEnabled = true;
    return true;
}

void VirtualDevice::Impl::startExtensionVideoDriverWithDelay()
{
    VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "Try to start one more time: waiting five second...";
    QTimer::singleShot(static_cast<int>(environment.retryDelay.count()), Qt::CoarseTimer, q,
                       [this] { startExtensionVideoDriverInstantly(); });
}

void VirtualDevice::Impl::updateClients()
{
    // The extension is enabled but its driver could not be made (the program was still starting, or went away
    // and came back): try again, once per poll.
    bool missingExtensionDriver = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        missingExtensionDriver = extensionEnabled && !extensionDriver;
    }
    if (missingExtensionDriver)
        startExtensionVideoDriverInstantly(true);
    // A link that stays lost: ask again now and then, in case the program could not be started the last time.
    if (!lostLinks.empty() &&
        (runningChecks.empty() || environment.clock() - runningChecks.back() >= runningCheckRepeat))
        checkExtensionRunning();

    // The drivers are asked without the mutex: only this thread adds drivers, and they go only with the device.
    std::vector<ClientInfo> polled;
    for (IDriver* driver : driverList()) {
        auto const info = driver->clientsInfo();
        polled.insert(polled.end(), info.begin(), info.end());
    }
    auto const self = static_cast<std::int64_t>(misc::process::vezmoraProcessId());
    polled.erase(
        std::remove_if(polled.begin(), polled.end(), [self](ClientInfo const& client) { return client.pid == self; }),
        polled.end());
    noClients = polled.empty();

    std::set<int> before;
    std::set<int> after;
    for (auto const& client : clients)
        before.insert(client.pid);
    for (auto const& client : polled)
        after.insert(client.pid);
    std::vector<ClientInfo> const previous = std::move(clients);
    clients = polled;

    if (before != after) {
        emit q->videoClientsChanged();
        emit q->clientsResolutionChanged();
        return;
    }
    for (auto const& client : clients) {
        int width = -1;
        int height = -1;
        auto const old = std::find_if(previous.begin(), previous.end(),
                                      [&](ClientInfo const& entry) { return entry.pid == client.pid; });
        if (old != previous.end()) {
            width = old->width;
            height = old->height;
        }
        if (client.width != width || client.height != height) {
            emit q->clientsResolutionChanged();
            return;
        }
    }
}

std::vector<IDriver*> VirtualDevice::Impl::driverList() const
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<IDriver*> list;
    for (auto const& driver : drivers)
        list.push_back(driver.get());
    return list;
}

void VirtualDevice::Impl::driverClientsChanged(IDriver*)
{
    QMetaObject::invokeMethod(
        q,
        [this] {
            try {
                updateClients();
            } catch (std::exception const& error) {
                VZ_LOG(P7::Error, vz::log::Channel::VirtualCamera) << "Client update failed: " << error.what();
            }
        },
        Qt::QueuedConnection);
}

void VirtualDevice::Impl::driverLinkLost(IDriver* driver)
{
    QMetaObject::invokeMethod(
        q, [this, driver] { onLinkLost(driver); }, Qt::QueuedConnection);
}

void VirtualDevice::Impl::driverLinkRestored(IDriver* driver)
{
    QMetaObject::invokeMethod(
        q, [this, driver] { onLinkRestored(driver); }, Qt::QueuedConnection);
}

void VirtualDevice::Impl::driverCameraContested(IDriver*, video::driver::OtherCameraProducer const& producer)
{
    QMetaObject::invokeMethod(
        q,
        [this, producer] {
            emit q->cameraContested(producer.pid, QString::fromStdString(producer.executable), producer.cutOff);
        },
        Qt::QueuedConnection);
}

void VirtualDevice::Impl::onLinkLost(IDriver* driver)
{
    lostLinks.insert(driver);
    checkExtensionRunning();
}

void VirtualDevice::Impl::onLinkRestored(IDriver* driver)
{
    lostLinks.erase(driver);
}

void VirtualDevice::Impl::checkExtensionRunning()
{
    if (!installer)
        return;
    auto const now = environment.clock();
    while (!runningChecks.empty() && now - runningChecks.front() >= runningCheckWindow)
        runningChecks.pop_front();
    if (runningChecks.size() >= maxRunningChecksPerMinute)
        return;
    runningChecks.push_back(now);
    VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera)
        << "Camera extension link lost: asking whether the extension runs (" << int(runningChecks.size()) << " of "
        << int(maxRunningChecksPerMinute) << " this minute)";
    installer->checkIsRunning();
}

VirtualDevice::VirtualDevice(Environment environment) : d(std::make_unique<Impl>(this, std::move(environment))) {}

VirtualDevice::~VirtualDevice() = default;

void VirtualDevice::setVideoCore(video::ICore* core)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->videoCore = core;
    for (auto const& driver : d->drivers)
        driver->setVideoCore(core);
}

void VirtualDevice::setAsynchronous(bool asynchronous)
{
    d->asynchronous = asynchronous;
}

void VirtualDevice::setIsFullScreenBroadcast(bool broadcast)
{
    d->fullScreenBroadcast = broadcast;
}

bool VirtualDevice::isFullScreenBroadcast() const
{
    return d->fullScreenBroadcast;
}

bool VirtualDevice::isVideoDriverAvailable() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return !d->drivers.empty();
}

std::vector<int> VirtualDevice::videoClients() const
{
    std::vector<int> pids;
    pids.reserve(d->clients.size());
    for (auto const& client : d->clients)
        pids.push_back(client.pid);
    return pids;
}

std::vector<video::driver::ClientInfo> VirtualDevice::videoClientsInfo() const
{
    return d->clients;
}

void VirtualDevice::installExtension()
{
    d->installExtension();
}

void VirtualDevice::setCameraName(QString const& name)
{
    std::string const text = name.toStdString();
    std::lock_guard<std::mutex> lock(d->mutex);
    d->cameraName = text;
    if (d->extensionDriver)
        d->extensionDriver->setCameraName(text);
}

bool VirtualDevice::isExtensionEnabled() const
{
    return d->extensionEnabled;
}

media::PixelFormat VirtualDevice::requiredVideoFormat() const
{
    return media::PixelFormat::ARGB32;
}

bool VirtualDevice::canReceiveNextVideoFrame() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->drivers.empty())
        return false;
    auto const now = d->environment.clock();
    if (d->keepAliveStart && now - *d->keepAliveStart < keepAliveInterval)
        return d->noClients ? d->fullScreenBroadcast.load() : true;
    d->keepAliveStart = now;
    return true;
}

bool VirtualDevice::canChangeVideoFrameSize() const
{
    return true;
}

void VirtualDevice::pushVideoFrame(std::shared_ptr<media::ImageSample> const& frame)
{
    if (!frame)
        return;
    // The drivers may keep the frame past this call (a worker's queue, the extension driver's mailbox). That needs
    // no copy: the engine publishes each composed picture in a frame of its output pool, which it does not draw
    // into again while anyone holds it.

    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->asynchronous) {
        d->stopWorkers();
        for (auto const& driver : d->drivers)
            driver->push(frame);
        return;
    }
    if (d->threadedHandlers.size() < d->drivers.size())
        d->threadedHandlers.resize(d->drivers.size());
    for (std::size_t i = 0; i < d->drivers.size(); ++i) {
        auto& worker = d->threadedHandlers[i];
        if (!worker) {
            worker = std::make_unique<ThreadedSampleHandler>(d->drivers[i].get(), workerQueueSize);
            worker->start();
        }
        // A full queue drops the frame; nothing more to do about it here.
        worker->processSample(frame);
    }
}

bool VirtualDevice::canReceiveNextAudioFrame() const
{
    return true;
}

void VirtualDevice::setAudioCore(audio::ICore* core)
{
    QSharedPointer<audio::IDriver> driver = core ? core->driver() : QSharedPointer<audio::IDriver>();
    d->audioDriverForPush = driver.data();
    d->audioDriver = std::move(driver);
}

void VirtualDevice::pushAudioFrame(float const* samples, std::uint32_t frameCount, std::chrono::milliseconds)
{
    if (audio::IDriver* const driver = d->audioDriverForPush)
        driver->push(samples, frameCount);
}

} // namespace core

#include "moc_virtual_device.cpp"
