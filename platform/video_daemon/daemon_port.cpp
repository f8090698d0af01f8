#include "platform/video_daemon/daemon_port.h"

#include "platform/cmio/protocol.h"
#include "platform/cmio/runtime_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::video_daemon {

namespace {

// Large enough for every reply the daemon sends (a client table of a few hundred records).
constexpr std::size_t maxMessageSize = 64 * 1024;

Status waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return events == POLLOUT ? sendTimedOut : receiveTimedOut;
        pollfd entry = {fd, events, 0};
        int const ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return sendInvalidDest;
        if (ready == 0)
            continue;
        if ((entry.revents & events) != 0)
            return success;
        return sendInvalidDest;
    }
}

} // namespace

std::string servicePath(std::string const& serviceName)
{
    return cmio::runtimeFolder(serviceName.substr(0, maxServiceName)) + "/service.sock";
}

Port::Port(int fd) : m_fd(fd) {}

Port::~Port()
{
    ::close(m_fd);
}

Status Port::lookUp(std::string const& serviceName, std::unique_ptr<Port>& port)
{
    port.reset();
    std::string folder;
    try {
        folder = cmio::runtimeFolder(serviceName.substr(0, maxServiceName));
    } catch (std::exception const&) {
        return bootstrapUnknownService;
    }
    // Reached through the folder's descriptor, so that the path fits a socket address whatever the name's length.
    int const dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return bootstrapUnknownService;
    std::string const path = "/proc/self/fd/" + std::to_string(dir) + "/service.sock";
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int const fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ::close(dir);
        return bootstrapUnknownService;
    }
    int const connected = ::connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address);
    ::close(dir);
    ucred peer = {};
    socklen_t size = sizeof peer;
    // Only a daemon of this user is talked to.
    if (connected != 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
        ::close(fd);
        return bootstrapUnknownService;
    }
    port.reset(new Port(fd));
    return success;
}

Status Port::send(std::vector<std::uint8_t> const& message, int fd, std::chrono::milliseconds timeout)
{
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        ssize_t const sent = platform::cmio::protocol::sendWithDescriptor(m_fd, message.data(), message.size(), fd,
                                                                          MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(message.size()))
            return success;
        if (sent >= 0 || errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return sendInvalidDest;
        if (Status const ready = waitFor(m_fd, POLLOUT, deadline); ready != success)
            return ready;
    }
}

Status Port::receive(std::vector<std::uint8_t>& message, std::chrono::milliseconds timeout)
{
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    message.assign(maxMessageSize, 0);
    for (;;) {
        if (Status const ready = waitFor(m_fd, POLLIN, deadline); ready != success)
            return ready;
        ssize_t const got = ::recv(m_fd, message.data(), message.size(), MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // End of stream: the daemon went away.
        if (got <= 0)
            return sendInvalidDest;
        message.resize(static_cast<std::size_t>(got));
        return success;
    }
}

void putU32(std::vector<std::uint8_t>& message, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        message[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putU64(std::vector<std::uint8_t>& message, std::size_t offset, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        message[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getU32(std::vector<std::uint8_t> const& message, std::size_t offset)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(message[offset + i]) << (8 * i);
    return value;
}

double getF64(std::vector<std::uint8_t> const& message, std::size_t offset)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(message[offset + i]) << (8 * i);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace platform::video_daemon
