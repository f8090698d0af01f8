/*
 * Loads the NDI runtime library for the test process, runs the peer program in the background with
 * its log as output, and plays a sender with plain sockets. The finder helper goes through the
 * loaded function table. The peer's waiting calls read its whole log again on each try. The fake
 * sender multicasts the port of its loopback listener, so that a receiver that hears it can
 * connect back. The bare descriptors handed out by accept() and connectTo() belong to the caller.
 */
#include "tests/platform/ndi/ndi_test_peer.h"

#include "platform/ndi/wire.h"
#include "tests/support/eventually.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace ndi_test_peer {

using namespace platform::ndi;

Runtime const& runtime()
{
    // A function-local static is initialised once even when threads race here. Each step passes
    // null on, so an unset variable, a failed dlopen, a missing symbol, an entry point that
    // returns null and a failed initialise all end in a null table.
    static Runtime const* table = [] {
        char const* path = std::getenv("VEZMORA_NDI_RUNTIME");
        void* library = path != nullptr ? ::dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
        auto entry = library != nullptr
                         ? reinterpret_cast<Runtime const* (*)(std::uint32_t)>(::dlsym(library, "vz_ndi_runtime"))
                         : nullptr;
        Runtime const* found = entry != nullptr ? entry(RuntimeVersion) : nullptr;
        if (found != nullptr && !found->NDIlib_initialize()) {
            found = nullptr;
        }
        return found;
    }();
    if (table == nullptr) {
        ADD_FAILURE() << "no NDI runtime at VEZMORA_NDI_RUNTIME";
        // ADD_FAILURE only records the message, and without a table there is nothing the returned
        // reference could refer to, so the whole test process ends here.
        std::abort();
    }
    return *table;
}

std::vector<std::string> sourceNames(Finder* finder)
{
    std::uint32_t count = 0;
    Source const* sources = runtime().NDIlib_find_get_current_sources(finder, &count);
    // The names are copied into strings, so the result does not depend on how long the finder
    // keeps its array.
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < count; ++i) {
        names.emplace_back(sources[i].name);
    }
    return names;
}

Peer::Peer(std::vector<std::string> const& arguments)
{
    char const* program = std::getenv("VZ_NDI_PEER");
    std::vector<std::string> command = {program != nullptr ? program : "vz_ndi_peer"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // The folder member is declared before the process member, so it exists before the log is
    // opened in it and is destroyed after the process member.
    m_process.start(command, m_folder.str() + "/peer.log", SIGKILL);
}

Peer::~Peer()
{
    m_process.stop(3000);
}

std::vector<std::string> Peer::lines() const
{
    std::vector<std::string> result;
    std::istringstream stream(m_process.log());
    for (std::string line; std::getline(stream, line);) {
        result.push_back(line);
    }
    return result;
}

std::string Peer::waitForLine(std::function<bool(std::string const&)> const& match, int timeoutMs) const
{
    std::string found;
    // Each try scans from the first line, so waiting twice for the same text returns the same line
    // at once. To wait for a later one, `match` must tell them apart.
    test_support::eventually(
        [&] {
            for (auto const& line : lines()) {
                if (match(line)) {
                    found = line;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

std::string Peer::waitForPrefix(std::string const& prefix, int timeoutMs) const
{
    // With position 0, rfind can match only at the start: "ab" is found in "abc" but not in "xab".
    return waitForLine([&](std::string const& line) { return line.rfind(prefix, 0) == 0; }, timeoutMs);
}

void Peer::stop()
{
    m_process.stop(3000, SIGTERM);
}

void Peer::kill()
{
    m_process.stop(0, SIGKILL);
}

RawSender::RawSender(std::string name) : m_name(std::move(name))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so bind lets the kernel choose a free one. getsockname then fills in
    // the real number for the announcement.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 4);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    m_announcer = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Multicast leaves through the loopback interface; otherwise the routing table would choose
    // the interface.
    in_addr loopback{};
    loopback.s_addr = htonl(INADDR_LOOPBACK);
    ::setsockopt(m_announcer, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback);
}

RawSender::~RawSender()
{
    ::close(m_listener);
    ::close(m_announcer);
}

void RawSender::announce()
{
    std::string const datagram = wire::encodeAnnouncement(m_name, m_port);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(wire::AnnouncePort);
    ::inet_pton(AF_INET, wire::AnnounceGroup, &group.sin_addr);
    ::sendto(m_announcer, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof group);
}

int RawSender::accept(int timeoutMs)
{
    auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        // Repeated each round because a datagram may go out before the receiver listens. With 300
        // ms per wait, 5000 ms gives about 17 rounds.
        announce();
        pollfd fd{m_listener, POLLIN, 0};
        if (::poll(&fd, 1, 300) == 1) {
            return ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        }
    }
    return -1;
}

int connectTo(std::uint16_t port)
{
    int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, std::vector<std::uint8_t> const& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return, where SIGPIPE would end the test process.
        ssize_t const sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        done += std::size_t(sent);
    }
    return true;
}

bool closedByPeer(int fd, int timeoutMs)
{
    auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) == 1) {
            ssize_t const got = ::recv(fd, buffer, sizeof buffer, 0);
            // Zero is an orderly close and a negative result an error such as a reset; both count
            // as closed.
            if (got <= 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace ndi_test_peer
