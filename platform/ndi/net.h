#pragma once

// Socket plumbing of the runtime's network threads: owned descriptors, a wake-up for a thread in poll(), the
// machine's IPv4 interface addresses and the announcement group's sockets.

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::ndi::net {

class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(Fd const&) = delete;
    Fd& operator=(Fd const&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// An eventfd: any thread wakes the owner's poll(); the owner drains it.
class Waker
{
public:
    Waker();
    int fd() const { return m_fd.get(); }
    void wake();
    void drain();

private:
    Fd m_fd;
};

bool setNonBlocking(int fd);

// The IPv4 addresses of the interfaces that are up, loopback included.
std::vector<in_addr> interfaceAddresses();

// A UDP socket bound to the announcement port on every address, for the group; joins happen in joinGroup.
Fd openAnnouncementListener();
// Joins the group on every interface address not joined yet (`joined` holds those), as interfaces come and go.
void joinGroup(int fd, std::vector<in_addr>& joined);

// A UDP socket for sending announcements; send it out of each interface address.
Fd openAnnouncementSender();
void announceEverywhere(int fd, std::string const& datagram);

std::string addressText(in_addr address);

// Milliseconds of a steady clock.
std::int64_t nowMs();

} // namespace platform::ndi::net
