#include "libcore/audio/driver/mac/driver.h"

#include "libcore/audio/helpers.h"
#include "libcore/log/log_wrapper.h"
#include "platform/audio/virtual_microphone.h"

#include <QDebug>
#include <QTextStream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace core::audio {

namespace {

namespace link = platform::audio::link;
using Clock = std::chrono::steady_clock;

// Frames one slot of the ring carries: a larger block goes as several messages (the length field's 16 bits allow
// no more than 16382 frames in one).
constexpr std::size_t kSlotFrames = 4096;
constexpr std::size_t kSlots = 16;
// Blocks that may wait for the socket before the oldest are dropped: about 160 ms of the mix's 20 ms blocks, on top
// of what the socket itself holds.
constexpr std::size_t kMaxBacklog = 8;
// Kept small: what the socket holds is latency the device plays late.
constexpr int kSendBufferBytes = 32 * 1024;
constexpr auto kRetryPause = std::chrono::seconds(1);
constexpr auto kConnectTime = std::chrono::seconds(2);
// On the way out, how long a message half sent and the Disconnect may take.
constexpr auto kFarewellTime = std::chrono::milliseconds(200);

QString text(std::string const& value)
{
    return QString::fromStdString(value);
}

} // namespace

struct Driver::Impl
{
    struct Slot
    {
        std::array<std::uint8_t, link::kHeaderSize + 4 * kSlotFrames> bytes{};
        std::size_t size = 0;
    };

    std::atomic<int> state{Disconnected};
    std::atomic<bool> stop{false};
    std::atomic<unsigned long> dropped{0};
    int wake = -1; // eventfd: a block was pushed, or stop
    std::thread worker;

    // The ring between push() and the worker: push() owns head, the worker tail.
    std::array<Slot, kSlots> ring;
    std::atomic<std::uint64_t> head{0};
    std::atomic<std::uint64_t> tail{0};
    // push() is meant for one thread; a second caller at the same moment drops its block rather than wait.
    std::atomic_flag pushing = ATOMIC_FLAG_INIT;
    std::vector<short> samples = std::vector<short>(2 * kSlotFrames);

    // The worker's own.
    int socket = -1;
    std::vector<std::uint8_t> received;
    // The message being written: whole messages only go out, so a message once begun is finished first.
    std::vector<std::uint8_t> outgoing;
    std::size_t outgoingSent = 0;
    // Control messages waiting for the end of the message being written.
    std::vector<std::uint8_t> control;

    void signalWorker()
    {
        std::uint64_t const one = 1;
        (void)!::write(wake, &one, sizeof one);
    }

    void drainWake()
    {
        std::uint64_t count = 0;
        (void)!::read(wake, &count, sizeof count);
    }

    // Waits up to `time` for stop; true when stopping.
    bool pause(Clock::duration time)
    {
        auto const deadline = Clock::now() + time;
        while (!stop) {
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd fd{wake, POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(left)) > 0)
                drainWake();
        }
        return true;
    }

    // The reason the current attempt failed, written by attempt() through failed().
    QString failure;
    // A device that stays away would have the same reason logged every second: it is said when it first comes or
    // changes, and once the device is reached, how many attempts failed meanwhile.
    QString saidFailure;
    long long failedAttempts = 0;

    QTextStream failed()
    {
        failure.clear();
        return QTextStream(&failure);
    }

    void run()
    {
        while (!stop) {
            failure.clear();
            bool const wasLinked = attempt();
            if (!failure.isEmpty()) {
                ++failedAttempts;
                if (failure != saidFailure) {
                    VZ_LOG(P7::Error, vz::log::Channel::Audio) << failure;
                    VZ_LOG(P7::Info, vz::log::Channel::Audio) << "Reconnecting to audio driver.";
                    saidFailure = failure;
                }
            }
            if (stop || pause(kRetryPause))
                return;
            if (wasLinked)
                VZ_LOG(P7::Info, vz::log::Channel::Audio) << "Reconnecting to audio driver.";
        }
    }

    // True when the device was reached (whatever came of the link then).
    bool attempt()
    {
        platform::audio::DeviceRecord record;
        try {
            record = platform::audio::readDeviceRecord(platform::audio::kVirtualAudioDeviceUid);
        } catch (std::exception const& error) {
            failed() << "Error: can't read the audio device's properties: " << text(error.what());
            return false;
        }
        if (record.password.size() > platform::audio::kPasswordFieldSize) {
            failed() << "Error: the audio device's password has " << record.password.size()
                     << " characters, more than the " << platform::audio::kPasswordFieldSize
                     << " the link can send; not connecting";
            return false;
        }
        if (!connectTo(record.port))
            return false;
        // The password goes only to a listener of our own user: another user's program that took the port after
        // the device left must not learn it.
        long const owner = platform::audio::loopbackListenerUid(record.port);
        if (owner != static_cast<long>(::getuid())) {
            failed() << "Error: the audio device's port " << record.port
                     << " is not held by this user's device; password not sent";
            closeSocket();
            return false;
        }
        received.clear();
        outgoing.clear();
        outgoingSent = 0;
        control.clear();
        discardQueued();
        if (failedAttempts > 0) {
            VZ_LOG(P7::Info, vz::log::Channel::Audio)
                << "The audio device is reached after " << failedAttempts << " failed attempts";
            failedAttempts = 0;
            saidFailure.clear();
        }
        state = Connected;
        queueAuthRequest(record.password);
        converse();
        farewell();
        closeSocket();
        state = Disconnected;
        return true;
    }

    bool connectTo(std::uint16_t port)
    {
        socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (socket < 0) {
            failed() << "Error: can't make a socket: " << std::strerror(errno);
            return false;
        }
        int const bufferBytes = kSendBufferBytes;
        ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes);
        int const one = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
            failed() << "Error: can't connect to the audio device on port " << port << ": " << std::strerror(errno);
            closeSocket();
            return false;
        }
        auto const deadline = Clock::now() + kConnectTime;
        for (;;) {
            if (stop) {
                closeSocket();
                return false;
            }
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                failed() << "Error: the audio device on port " << port << " does not answer";
                closeSocket();
                return false;
            }
            pollfd fds[2] = {{socket, POLLOUT, 0}, {wake, POLLIN, 0}};
            if (::poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR)
                continue;
            if (fds[1].revents & POLLIN)
                drainWake();
            if (fds[0].revents) {
                int error = 0;
                socklen_t size = sizeof error;
                ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size);
                if (error == 0)
                    return true;
                failed() << "Error: can't connect to the audio device on port " << port << ": " << std::strerror(error);
                closeSocket();
                return false;
            }
        }
    }

    void closeSocket()
    {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
    }

    void queueAuthRequest(std::string const& password)
    {
        std::uint8_t message[link::kAuthRequestSize] = {};
        link::writeHeader(message, link::AuthRequest, link::kAuthRequestSize);
        // The rest of the field stays zero: the device compares all 32 bytes.
        std::memcpy(message + link::kHeaderSize, password.data(), password.size());
        control.insert(control.end(), message, message + sizeof message);
    }

    void queueDisconnect()
    {
        std::uint8_t message[link::kHeaderSize];
        link::writeHeader(message, link::Disconnect, link::kHeaderSize);
        control.insert(control.end(), message, message + sizeof message);
    }

    // The worker throws away what push() queued: the device does not want it (any more).
    void discardQueued() { tail.store(head.load(std::memory_order_acquire), std::memory_order_release); }

    // The oldest blocks beyond the bound go, also while the socket takes nothing, so that push() keeps finding
    // room for the newest.
    void trimBacklog()
    {
        std::uint64_t const end = head.load(std::memory_order_acquire);
        std::uint64_t const start = tail.load(std::memory_order_relaxed);
        if (end - start <= kMaxBacklog)
            return;
        dropped.fetch_add(static_cast<unsigned long>(end - start - kMaxBacklog), std::memory_order_relaxed);
        tail.store(end - kMaxBacklog, std::memory_order_release);
    }

    // Picks the next message to write when none is under way: a control message, else the oldest audio block
    // still wanted, after dropping those beyond the backlog's bound.
    void takeNext()
    {
        if (state.load() != Streaming)
            discardQueued();
        trimBacklog();
        if (outgoingSent < outgoing.size())
            return;
        outgoing.clear();
        outgoingSent = 0;
        if (!control.empty()) {
            outgoing.swap(control);
            return;
        }
        std::uint64_t const end = head.load(std::memory_order_acquire);
        std::uint64_t const start = tail.load(std::memory_order_relaxed);
        if (start == end)
            return;
        Slot const& slot = ring[start % kSlots];
        outgoing.assign(slot.bytes.begin(), slot.bytes.begin() + static_cast<std::ptrdiff_t>(slot.size));
        tail.store(start + 1, std::memory_order_release);
    }

    // Writes what the socket takes; false when the connection broke.
    bool write()
    {
        for (;;) {
            takeNext();
            if (outgoingSent >= outgoing.size())
                return true;
            ssize_t const n = ::send(socket, outgoing.data() + outgoingSent, outgoing.size() - outgoingSent,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return true;
                if (errno == EINTR)
                    continue;
                return false;
            }
            outgoingSent += static_cast<std::size_t>(n);
        }
    }

    bool wantsToWrite() const
    {
        return outgoingSent < outgoing.size() || !control.empty() ||
               (state.load() == Streaming && head.load(std::memory_order_acquire) != tail.load());
    }

    // The life of one connection; returns when it ended or stop was asked for.
    void converse()
    {
        while (!stop) {
            if (!write())
                return;
            pollfd fds[2] = {{socket, static_cast<short>(POLLIN | (wantsToWrite() ? POLLOUT : 0)), 0},
                             {wake, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents & POLLIN)
                drainWake();
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                if (!receive())
                    return;
            }
        }
    }

    // Reads and handles the device's messages; false when the connection is to end.
    bool receive()
    {
        std::uint8_t chunk[4096];
        for (;;) {
            ssize_t const n = ::recv(socket, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n == 0)
                return false; // the device closed the connection
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return true;
                if (errno == EINTR)
                    continue;
                return false;
            }
            received.insert(received.end(), chunk, chunk + n);
            std::size_t at = 0;
            while (received.size() - at >= link::kHeaderSize) {
                std::uint16_t const type = link::readU16(received.data() + at);
                std::uint16_t const length = link::readU16(received.data() + at + 2);
                if (length < link::kHeaderSize) {
                    // No length to skip it by: the stream cannot be read on.
                    VZ_LOG(P7::Warning, vz::log::Channel::Audio)
                        << "The audio device sent a message of length " << length << "; dropping the connection";
                    return false;
                }
                if (received.size() - at < length)
                    break;
                if (!handle(type, received.data() + at + link::kHeaderSize, length - link::kHeaderSize))
                    return false;
                at += length;
            }
            received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }

    bool handle(std::uint16_t type, std::uint8_t const* body, std::size_t size)
    {
        switch (type) {
        case link::AuthResponse: {
            // Without a result the answer says nothing: taken as a refusal like any result but 0.
            bool const accepted = size >= 4 && link::readU32(body) == link::kAuthAccepted;
            if (!accepted) {
                VZ_LOG(P7::Error, vz::log::Channel::Audio) << "Error: the audio device refused the connection";
                return false;
            }
            state = Authorised;
            qDebug() << "Audio driver message: AuthResponse";
            return true;
        }
        case link::StartStream:
            if (state.load() == Authorised)
                state = Streaming;
            qDebug() << "Audio driver message: StartStream";
            return true;
        case link::StopStream:
            if (state.load() == Streaming)
                state = Authorised;
            qDebug() << "Audio driver message: StopStream";
            return true;
        default:
            return true;
        }
    }

    // On the way out of a live connection: finish the message under way and say goodbye, if the socket takes it
    // soon; either way the connection is closed after.
    void farewell()
    {
        if (socket < 0)
            return;
        if (state.load() == Streaming)
            state = Authorised; // no more audio after Disconnect
        discardQueued();
        control.clear();
        queueDisconnect();
        auto const deadline = Clock::now() + kFarewellTime;
        while (Clock::now() < deadline) {
            if (!write())
                return;
            if (!wantsToWrite())
                return;
            pollfd fd{socket, POLLOUT, 0};
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (::poll(&fd, 1, static_cast<int>(std::max<long long>(left, 1))) <= 0)
                return;
        }
    }

    // On the caller's thread: one block into the ring.
    void enqueue(float const* frames, unsigned long frameCount)
    {
        if (state.load(std::memory_order_acquire) != Streaming || frameCount == 0 || !frames)
            return;
        if (pushing.test_and_set(std::memory_order_acquire))
            return;
        bool queued = false;
        while (frameCount > 0) {
            std::size_t const count = std::min<std::size_t>(frameCount, kSlotFrames);
            std::uint64_t const at = head.load(std::memory_order_relaxed);
            if (at - tail.load(std::memory_order_acquire) >= kSlots) {
                // The worker has not run for a while: this block is lost (the worker drops the oldest otherwise).
                dropped.fetch_add(1, std::memory_order_relaxed);
                break;
            }
            Slot& slot = ring[at % kSlots];
            helpers::copy(samples.data(), frames, static_cast<unsigned int>(count), 2);
            std::size_t const size = link::kHeaderSize + 4 * count;
            link::writeHeader(slot.bytes.data(), link::AudioData, static_cast<std::uint16_t>(size));
            // Little-endian samples, as the machine holds them.
            std::memcpy(slot.bytes.data() + link::kHeaderSize, samples.data(), 4 * count);
            slot.size = size;
            head.store(at + 1, std::memory_order_release);
            queued = true;
            frames += 2 * count;
            frameCount -= count;
        }
        pushing.clear(std::memory_order_release);
        if (queued)
            signalWorker();
    }
};

Driver::Driver(int, QObject* parent) : IDriver(parent), d(std::make_unique<Impl>())
{
    d->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (d->wake < 0)
        throw std::system_error(errno, std::generic_category(), "cannot make the driver's event descriptor");
    try {
        d->worker = std::thread([this] { d->run(); });
    } catch (...) {
        ::close(d->wake);
        throw;
    }
}

Driver::~Driver()
{
    d->stop = true;
    d->signalWorker();
    if (d->worker.joinable())
        d->worker.join();
    ::close(d->wake);
}

void Driver::push(float const* frames, unsigned long frameCount)
{
    d->enqueue(frames, frameCount);
}

Driver::State Driver::state() const
{
    return static_cast<State>(d->state.load());
}

unsigned long Driver::droppedBlocks() const
{
    return d->dropped.load();
}

} // namespace core::audio

#include "moc_driver.cpp"
#include "moc_i_driver.cpp"
