#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The link to the older virtual-camera daemon: a Unix seqpacket socket named after the daemon's service in the
// user's private runtime folder, one message per packet, laid out as mach messages (a 24-byte header, then the
// body). Whatever the daemon sends is bounds-checked; the peer must be a process of this user.
namespace platform::video_daemon {

// Mach's return codes, as the daemon's callers know them.
using Status = std::int32_t;
constexpr Status success = 0;
constexpr Status sendInvalidDest = 0x10000003;
constexpr Status sendTimedOut = 0x10000004;
constexpr Status receiveTimedOut = 0x10004003;
constexpr Status replyMismatch = -301;
constexpr Status bootstrapUnknownService = 1102;

// The longest service name a lookup takes; longer names are cut.
constexpr std::size_t maxServiceName = 127;

constexpr std::size_t headerSize = 24;

// The socket the daemon of that service listens on: <runtime folder of the name>/service.sock.
std::string servicePath(std::string const& serviceName);

// A connected send right to the daemon.
class Port
{
public:
    ~Port();
    Port(Port const&) = delete;
    Port& operator=(Port const&) = delete;

    // Connects to the daemon of the service (the name cut to maxServiceName). bootstrapUnknownService when nobody
    // of this user listens there.
    static Status lookUp(std::string const& serviceName, std::unique_ptr<Port>& port);

    // Sends one message, with a descriptor attached when fd >= 0 (the receiver gets its own copy), giving up
    // after timeout while the daemon does not read: sendTimedOut; sendInvalidDest when the daemon is gone.
    Status send(std::vector<std::uint8_t> const& message, int fd, std::chrono::milliseconds timeout);
    // Receives one message: receiveTimedOut, or sendInvalidDest when the daemon is gone.
    Status receive(std::vector<std::uint8_t>& message, std::chrono::milliseconds timeout);

private:
    explicit Port(int fd);
    int m_fd;
};

// Little-endian field access of a message.
void putU32(std::vector<std::uint8_t>& message, std::size_t offset, std::uint32_t value);
void putU64(std::vector<std::uint8_t>& message, std::size_t offset, std::uint64_t value);
std::uint32_t getU32(std::vector<std::uint8_t> const& message, std::size_t offset);
double getF64(std::vector<std::uint8_t> const& message, std::size_t offset);

} // namespace platform::video_daemon
