#pragma once

// A TCP server on 127.0.0.1 that accepts every connection, reads what comes and never sends a byte: an RTMP client
// that connects to it waits for the server's half of the handshake until its time-out. Its own thread accepts and
// reads; it counts the connections taken and those the client closed.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

namespace broadcast_tests {

class MuteServer
{
public:
    MuteServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 16) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot listen on a loopback port");
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~MuteServer()
    {
        char const stop = 's';
        if (::write(m_wake[1], &stop, 1) != 1)
            std::terminate();
        m_thread.join();
        ::close(m_wake[0]);
        ::close(m_wake[1]);
        ::close(m_listener);
    }
    MuteServer(MuteServer const&) = delete;
    MuteServer& operator=(MuteServer const&) = delete;

    int port() const { return m_port; }
    int accepted() const { return m_accepted; }
    // Connections whose client closed or reset them.
    int closed() const { return m_closed; }

private:
    void serve()
    {
        std::vector<int> open;
        for (;;) {
            std::vector<pollfd> watched = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            for (int const socket : open)
                watched.push_back({socket, POLLIN, 0});
            if (::poll(watched.data(), watched.size(), -1) < 0)
                continue;
            if (watched[0].revents != 0)
                break;
            if (watched[1].revents & POLLIN) {
                int const socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (socket >= 0) {
                    open.push_back(socket);
                    ++m_accepted;
                }
            }
            for (std::size_t i = 2; i < watched.size(); ++i) {
                if (watched[i].revents == 0)
                    continue;
                char discarded[4096];
                if (::read(watched[i].fd, discarded, sizeof discarded) > 0)
                    continue;
                ::close(watched[i].fd);
                open.erase(std::find(open.begin(), open.end(), watched[i].fd));
                ++m_closed;
            }
        }
        for (int const socket : open)
            ::close(socket);
    }

    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_closed{0};
    std::thread m_thread;
};

} // namespace broadcast_tests
