#include "core/video/driver/extension_driver.h"

#include "core/video/driver/system_extension_connection.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/feature_video_device.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/interfaces/i_core.h"
#include "platform/cmio/types.h"

#include <QTextStream>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace core::video::driver {

namespace {

namespace status = platform::cmio::status;

constexpr vz::log::Channel kModule = vz::log::Channel::VirtualCamera;
// A client list that could not be read on a live link (the extension is slow to answer) is read again after this.
constexpr std::chrono::milliseconds staleClientsRetry{1000};

// What 'fore' says: the size and the flag, the size zero when nothing is forced.
struct ForcedSize
{
    unsigned width = 0;
    unsigned height = 0;
    bool force = false;

    bool operator==(ForcedSize const& other) const
    {
        return width == other.width && height == other.height && force == other.force;
    }
};

bool sameClients(std::vector<ClientInfo> const& a, std::vector<ClientInfo> const& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].index != b[i].index || a[i].pid != b[i].pid || a[i].width != b[i].width ||
            a[i].height != b[i].height || a[i].fps != b[i].fps || a[i].reserved != b[i].reserved)
            return false;
    }
    return true;
}

} // namespace

struct ExtensionDriver::Impl
{
    explicit Impl(ExtensionDriver* owner) : q(owner) {}

    ExtensionDriver* q;
    QString deviceName;

    // The link thread's own (the constructor's before the thread starts).
    std::unique_ptr<SystemExtensionConnection> connection;
    bool linked = false;
    // The loss was logged and told; the return will be.
    bool lost = false;
    std::optional<ForcedSize> written;
    std::optional<ForcedSize> refused;
    bool refusalLogged = false;
    std::optional<unsigned> writtenRate;
    std::optional<unsigned> refusedRate;
    std::optional<std::string> writtenName;
    std::optional<std::string> refusedName;
    bool clientsStale = false;
    std::chrono::steady_clock::time_point clientsRetryAt;

    // Under mutex.
    mutable std::mutex mutex;
    ICore* videoCore = nullptr;
    std::shared_ptr<media::ImageSample> mailbox;
    bool mailboxForce = false;
    // The engine's output rate, as last read with a frame or from a new engine; 0 while none is known.
    unsigned frameRate = 0;
    // The camera's name as the owner last gave it; empty while none was given.
    std::string cameraName;
    std::vector<ClientInfo> clients;

    std::mutex listenerMutex;
    IDriverListener* listener = nullptr;
    // Under listenerMutex: what another program did to the camera before there was a listener to tell (the first
    // start comes before the owner sets one); told from the link thread once there is one.
    std::vector<OtherCameraProducer> untold;
    std::atomic<bool> anyUntold{false};

    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    std::atomic<std::uint64_t> sent{0};
    // Set by clientsInfo(): the owner's poll, the fallback for an extension that does not tell of changes.
    std::atomic<bool> refreshWanted{false};
    int wake = -1;
    std::thread thread;

    void notify(void (IDriverListener::*event)(IDriver*))
    {
        std::lock_guard<std::mutex> lock(listenerMutex);
        if (!listener)
            return;
        try {
            (listener->*event)(q);
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, kModule) << "Driver event failed: " << error.what();
        }
    }

    void tellContested(OtherCameraProducer const& producer)
    {
        std::lock_guard<std::mutex> lock(listenerMutex);
        if (!listener) {
            untold.push_back(producer);
            anyUntold = true;
            return;
        }
        callContested(producer);
    }

    void tellUntold()
    {
        if (!anyUntold)
            return;
        std::lock_guard<std::mutex> lock(listenerMutex);
        if (!listener)
            return;
        for (OtherCameraProducer const& producer : untold)
            callContested(producer);
        untold.clear();
        anyUntold = false;
    }

    // Under listenerMutex.
    void callContested(OtherCameraProducer const& producer)
    {
        try {
            listener->driverCameraContested(q, producer);
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, kModule) << "Driver event failed: " << error.what();
        }
    }

    // The extension's word on another program of the user that held the camera or asked for it.
    void takeOtherProducer()
    {
        OtherCameraProducer producer;
        if (!connection->takeOtherProducer(producer))
            return;
        if (producer.cutOff)
            VZ_LOG(P7::Warning, kModule) << deviceName << " was fed by another program, "
                                         << QString::fromStdString(producer.executable) << " (pid " << producer.pid
                                         << "): it has been cut off, this program has the camera";
        else
            VZ_LOG(P7::Warning, kModule) << "Another program, " << QString::fromStdString(producer.executable)
                                         << " (pid " << producer.pid << "), asked to feed " << deviceName
                                         << " and was refused";
        tellContested(producer);
    }

    void wakeUp()
    {
        std::uint64_t const one = 1;
        // A full counter still wakes the thread; nothing else can go wrong with an eventfd here.
        ssize_t const written = ::write(wake, &one, sizeof one);
        (void)written;
    }

    // Waits for the socket, a wake-up or the time-out (negative: none).
    void waitFor(int timeoutMs)
    {
        pollfd fds[2] = {{wake, POLLIN, 0}, {connection ? connection->descriptor() : -1, POLLIN, 0}};
        nfds_t const count = fds[1].fd >= 0 ? 2 : 1;
        int const ready = ::poll(fds, count, timeoutMs);
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            std::uint64_t value = 0;
            ssize_t const taken = ::read(wake, &value, sizeof value);
            (void)taken;
        }
    }

    void setClients(std::vector<ClientInfo> list)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (sameClients(clients, list))
                return;
            clients = std::move(list);
        }
        notify(&IDriverListener::driverClientsChanged);
    }

    void refreshClients()
    {
        std::vector<ClientInfo> list;
        clientsStale = !connection->readClientsInfo(list);
        clientsRetryAt = std::chrono::steady_clock::now() + staleClientsRetry;
        if (!clientsStale)
            setClients(std::move(list));
    }

    // Writes 'fore' when it differs from what was written; false when the link went meanwhile.
    bool writeForcedSize(ForcedSize const& size)
    {
        if (written == size || refused == size)
            return true;
        int const result = connection->forceOutputResolution(size.width, size.height, size.force);
        if (result == status::ok) {
            written = size;
            refused.reset();
            refusalLogged = false;
            return true;
        }
        if (!connection->isRunning())
            return false;
        // An extension that does not answer in time may take it later: tried again with the next frame. One that
        // answers no is not asked again until the size changes, and the frames go on without it.
        if (result == status::timedOut)
            return true;
        refused = size;
        if (!refusalLogged) {
            VZ_LOG(P7::Warning, kModule) << deviceName << ": the forced output resolution " << size.width << "x"
                                         << size.height << " was refused (" << result << "), frames go without it";
            refusalLogged = true;
        }
        return true;
    }

    // Writes 'rate' when it differs from what was written; false when the link went meanwhile. A refusal (an
    // older extension without the property, say) is not asked again until the rate changes.
    bool writeFrameRate(unsigned rate)
    {
        if (rate == 0 || writtenRate == rate || refusedRate == rate)
            return true;
        int const result = connection->setOutputFrameRate(rate);
        if (result == status::ok) {
            writtenRate = rate;
            refusedRate.reset();
            return true;
        }
        if (!connection->isRunning())
            return false;
        if (result == status::timedOut)
            return true;
        refusedRate = rate;
        VZ_LOG(P7::Warning, kModule) << deviceName << ": the output frame rate " << rate << " was refused (" << result
                                     << "), the camera offers its own";
        return true;
    }

    // Writes 'name' when it differs from what was written; false when the link went meanwhile.
    bool writeCameraName(std::string const& name)
    {
        if (name.empty() || writtenName == name || refusedName == name)
            return true;
        int const result = connection->setCameraName(name);
        if (result == status::ok) {
            writtenName = name;
            refusedName.reset();
            return true;
        }
        if (!connection->isRunning())
            return false;
        if (result == status::timedOut)
            return true;
        refusedName = name;
        VZ_LOG(P7::Warning, kModule) << deviceName << ": the camera name was refused (" << result << ")";
        return true;
    }

    // Takes in the extension's messages and sends what is due. False when the sink was lost. Every call that may
    // read the socket comes before the checks of what it read, so that nothing taken in is left for a wait that
    // the socket would not end.
    bool serve()
    {
        for (;;) {
            if (!connection->processIncoming())
                return false;
            takeOtherProducer();
            tellUntold();
            bool const sinkFree = connection->isSinkFree();
            int const refusal = connection->takeSinkRefusal();
            if (refusal == status::notStarted || refusal == status::peerGone || !connection->isRunning())
                return false;
            bool progress = false;
            bool const wanted = refreshWanted.exchange(false);
            if (connection->takeClientsChanged() || wanted) {
                refreshClients();
                progress = true;
            }
            // Before the frames: the camera offers the rate they come at.
            unsigned rate = 0;
            std::string name;
            {
                std::lock_guard<std::mutex> lock(mutex);
                rate = frameRate;
                name = cameraName;
            }
            if (!writeFrameRate(rate) || !writeCameraName(name))
                return false;
            if (sinkFree) {
                std::shared_ptr<media::ImageSample> frame;
                bool force = false;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    frame = std::move(mailbox);
                    mailbox.reset();
                    force = mailboxForce;
                }
                if (frame) {
                    ForcedSize size;
                    if (force)
                        size = {unsigned(frame->width()), unsigned(frame->height()), true};
                    if (!writeForcedSize(size))
                        return false;
                    int const result = connection->sendImage(frame);
                    if (result == status::peerGone || result == status::notStarted)
                        return false;
                    if (result == status::ok)
                        ++sent;
                    progress = true;
                }
            }
            if (!progress)
                return true;
        }
    }

    void loseLink()
    {
        connection->stop();
        linked = false;
        running = false;
        // Nobody reads a camera that is gone.
        setClients({});
        if (!lost) {
            VZ_LOG(P7::Info, kModule) << deviceName << " connection has been lost, trying again every "
                                      << int(linkRetryInterval.count()) << " ms";
            lost = true;
            notify(&IDriverListener::driverLinkLost);
        }
    }

    bool startLink()
    {
        if (!connection->start(false))
            return false;
        linked = true;
        running = true;
        written.reset();
        refused.reset();
        refusalLogged = false;
        writtenRate.reset();
        refusedRate.reset();
        writtenName.reset();
        refusedName.reset();
        if (lost) {
            VZ_LOG(P7::Info, kModule) << deviceName << " connection has been started again";
            lost = false;
            notify(&IDriverListener::driverLinkRestored);
        }
        return true;
    }

    void run()
    {
        while (!stopping) {
            if (!linked && !startLink()) {
                waitFor(int(linkRetryInterval.count()));
                continue;
            }
            if (!serve()) {
                loseLink();
                continue;
            }
            int timeout = -1;
            if (clientsStale) {
                auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    clientsRetryAt - std::chrono::steady_clock::now());
                timeout = int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
            }
            waitFor(timeout);
            if (clientsStale && !stopping && std::chrono::steady_clock::now() >= clientsRetryAt)
                refreshClients();
        }
        connection->stop();
        running = false;
    }
};

ExtensionDriver::ExtensionDriver(bool logFailure) : d(std::make_unique<Impl>(this))
{
    d->deviceName = QString::fromStdString(feature::manager()->videoDevice()->cameraExtensionDeviceFriendlyName());
    d->connection = std::make_unique<SystemExtensionConnection>(d->deviceName);
    if (!d->connection->start(logFailure)) {
        if (logFailure)
            VZ_LOG(P7::Info, kModule) << d->deviceName << " connection hasn't been started";
        d->connection.reset();
        throw ExtensionDriverException();
    }
    // The first list is there before anyone asks.
    d->connection->takeClientsChanged();
    d->connection->readClientsInfo(d->clients);
    d->linked = true;
    d->running = true;
    VZ_LOG(P7::Info, kModule) << d->deviceName << " connection has been started";

    d->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d->wake < 0) {
        VZ_LOG(P7::Error, kModule) << "No wake-up descriptor for the camera link: " << std::strerror(errno);
        d->connection.reset();
        throw ExtensionDriverException();
    }
    try {
        d->thread = std::thread([this] { d->run(); });
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, kModule) << "No thread for the camera link: " << error.what();
        ::close(d->wake);
        d->connection.reset();
        throw ExtensionDriverException();
    }
}

ExtensionDriver::~ExtensionDriver()
{
    d->stopping = true;
    d->wakeUp();
    d->thread.join();
    ::close(d->wake);
    d->connection.reset();
}

void ExtensionDriver::setVideoCore(ICore* core)
{
    // Read here, on the frame-pushing thread, as with every frame: the link thread never calls the engine.
    unsigned const rate = core ? unsigned(core->fps()) : 0;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->videoCore = core;
        if (rate != 0)
            d->frameRate = rate;
    }
    d->wakeUp();
}

void ExtensionDriver::setListener(IDriverListener* listener)
{
    {
        std::lock_guard<std::mutex> lock(d->listenerMutex);
        d->listener = listener;
    }
    // What came before the listener is told from the link thread.
    if (listener && d->anyUntold)
        d->wakeUp();
}

void ExtensionDriver::setCameraName(std::string const& name)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->cameraName = name;
    }
    d->wakeUp();
}

std::vector<int> ExtensionDriver::clients()
{
    return {};
}

std::vector<ClientInfo> ExtensionDriver::clientsInfo()
{
    // The answer is the cache; the link thread reads the list again behind it and tells the listener of a change.
    d->refreshWanted = true;
    d->wakeUp();
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->clients;
}

void ExtensionDriver::push(std::shared_ptr<media::ImageSample> const& sample)
{
    if (!sample)
        return;
    ICore* core = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        core = d->videoCore;
    }
    bool const force = core ? core->isForceDriverOutputResolution() : false;
    unsigned const rate = core ? unsigned(core->fps()) : 0;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->mailbox = sample;
        d->mailboxForce = force;
        if (rate != 0)
            d->frameRate = rate;
    }
    d->wakeUp();
}

bool ExtensionDriver::isLinked() const
{
    return d->running;
}

std::uint64_t ExtensionDriver::sentFrames() const
{
    return d->sent;
}

} // namespace core::video::driver
