/*
 * Builds one socket path from the environment and tries a single connect on it; every failure
 * comes back as a reason with reachable left false, not as an exception or error code.
 */
#include "platform/pipewire/daemon_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::pipewire {

namespace {

// Unset and empty variables both give an empty string, so one empty() test covers both.
std::string environment(char const* name)
{
    char const* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

} // namespace

DaemonSocket probeDaemonSocket()
{
    DaemonSocket socket;
    std::string name = environment("PIPEWIRE_REMOTE");
    if (name.empty())
        name = "pipewire-0";
    std::string folder = environment("PIPEWIRE_RUNTIME_DIR");
    if (folder.empty())
        folder = environment("XDG_RUNTIME_DIR");
    // front() needs the default above, which keeps name non-empty; an absolute name works even
    // with no folder set.
    if (name.front() == '/') {
        socket.path = name;
    } else if (folder.empty()) {
        socket.reason = "XDG_RUNTIME_DIR is not set, so there is no desktop session to find it in";
        return socket;
    } else {
        socket.path = folder + (folder.back() == '/' ? "" : "/") + name;
    }

    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The >= leaves room for the terminating NUL copied below: with Linux's 108-byte sun_path, 107
    // characters fit.
    if (socket.path.size() >= sizeof address.sun_path) {
        socket.reason = "its socket path " + socket.path + " is too long";
        return socket;
    }
    std::memcpy(address.sun_path, socket.path.c_str(), socket.path.size() + 1);
    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        socket.reason = std::strerror(errno);
        return socket;
    }
    if (::connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0) {
        socket.reachable = true;
    } else {
        // Saved first, since building the text or closing fd may change errno.
        int const error = errno;
        socket.reason = error == ENOENT || error == ECONNREFUSED
                            ? "nothing listens on " + socket.path + " (is PipeWire running in this session?)"
                            : socket.path + ": " + std::strerror(error);
    }
    ::close(fd);
    return socket;
}

} // namespace platform::pipewire
