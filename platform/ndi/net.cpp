/*
 * Wraps the Linux socket and eventfd calls that the network threads build on. Descriptors travel
 * in Fd, which closes what it holds, so a function that gives up halfway just returns and leaks
 * nothing. The sender's thread announces through the announcement socket on each interface in
 * turn, while listeners bind the shared port and join the multicast group once per interface
 * address. Both sides take their interfaces from one address list, read afresh on each call.
 */
#include "platform/ndi/net.h"

#include "platform/ndi/wire.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace platform::ndi::net {

Fd& Fd::operator=(Fd&& other) noexcept
{
    if (this != &other) {
        reset(other.release());
    }
    return *this;
}

int Fd::release()
{
    int const fd = m_fd;
    m_fd = -1;
    return fd;
}

// Closes the held descriptor before taking the new one, so fd must not be the one already held.
// The default of -1 just closes, and calling it on an empty Fd does nothing.
void Fd::reset(int fd)
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
}

Waker::Waker() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

// Adds 1 to the eventfd counter, which makes the descriptor readable. Several wakes before a drain
// merge into one, since a single read takes the whole count and sets it back to zero.
void Waker::wake()
{
    std::uint64_t const one = 1;
    [[maybe_unused]] ssize_t const written = ::write(m_fd.get(), &one, sizeof one);
}

void Waker::drain()
{
    std::uint64_t value = 0;
    [[maybe_unused]] ssize_t const got = ::read(m_fd.get(), &value, sizeof value);
}

bool setNonBlocking(int fd)
{
    int const flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Gives an empty list when the system call fails. An address found on two interfaces is listed
// once, so callers don't join or send on it twice.
std::vector<in_addr> interfaceAddresses()
{
    std::vector<in_addr> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return addresses;
    }
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        in_addr const address = reinterpret_cast<sockaddr_in const*>(entry->ifa_addr)->sin_addr;
        bool const known = std::any_of(addresses.begin(), addresses.end(),
                                       [&](in_addr const& a) { return a.s_addr == address.s_addr; });
        if (!known) {
            addresses.push_back(address);
        }
    }
    ::freeifaddrs(list);
    return addresses;
}

Fd openAnnouncementListener()
{
    Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        return fd;
    }
    // Every finder and receiver of every process on the machine listens on the one port: multicast datagrams
    // reach each socket bound with address reuse.
    int const one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(wire::AnnouncePort);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // The local fd closes its socket on this return, and the caller sees an invalid Fd.
        return Fd();
    }
    return fd;
}

void joinGroup(int fd, std::vector<in_addr>& joined)
{
    for (in_addr const& local : interfaceAddresses()) {
        bool const known =
            std::any_of(joined.begin(), joined.end(), [&](in_addr const& a) { return a.s_addr == local.s_addr; });
        if (known) {
            continue;
        }
        ip_mreq request{};
        ::inet_pton(AF_INET, wire::AnnounceGroup, &request.imr_multiaddr);
        request.imr_interface = local;
        // EADDRINUSE means the socket is already a member on that interface, so it counts as
        // joined. Other failures stay out of the list and are tried again on the next call.
        if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0 || errno == EADDRINUSE) {
            joined.push_back(local);
        }
    }
}

Fd openAnnouncementSender()
{
    Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        return fd;
    }
    // A TTL of 1 keeps announcements on the local network, and loop lets listeners on this same
    // machine hear them.
    unsigned char const ttl = 1;
    unsigned char const loop = 1;
    ::setsockopt(fd.get(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    ::setsockopt(fd.get(), IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    return fd;
}

void announceEverywhere(int fd, std::string const& datagram)
{
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(wire::AnnouncePort);
    ::inet_pton(AF_INET, wire::AnnounceGroup, &group.sin_addr);
    // The outgoing interface is a setting of the socket, so it is changed before each send. An
    // interface that refuses it is skipped, and the others still get the datagram.
    for (in_addr const& local : interfaceAddresses()) {
        if (::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local) != 0) {
            continue;
        }
        ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr const*>(&group), sizeof group);
    }
}

std::string addressText(in_addr address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace platform::ndi::net
