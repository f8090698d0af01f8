#pragma once

// What the runtime tests share: the runtime library loaded as the program loads it, the peer program in a second
// process, and a fake sender of the test's own (an announcement and a raw TCP listener) for hostile messages.

#include "platform/ndi/runtime_api.h"
#include "tests/support/background_process.h"
#include "tests/support/temp_folder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ndi_test_peer {

// The table of the library VEZMORA_NDI_RUNTIME names, loaded and initialised once; fails the test without it.
platform::ndi::Runtime const& runtime();

// The names a finder lists now.
std::vector<std::string> sourceNames(platform::ndi::Finder* finder);

// vz_ndi_peer in the background; its output lines are read from its log.
class Peer
{
public:
    explicit Peer(std::vector<std::string> const& arguments);
    ~Peer();
    std::vector<std::string> lines() const;
    // The first line (of all so far) for which `match` holds; empty after timeoutMs.
    std::string waitForLine(std::function<bool(std::string const&)> const& match, int timeoutMs = 5000) const;
    std::string waitForPrefix(std::string const& prefix, int timeoutMs = 5000) const;
    // SIGTERM: the peer ends its sender or receiver properly.
    void stop();
    // SIGKILL: gone without a word, as a crashed process.
    void kill();
    std::string log() const { return m_process.log(); }

private:
    test_support::TempFolder m_folder;
    test_support::BackgroundProcess m_process;
};

// A sender of the test's own: announces `name` for the port of its listener; the test accepts the runtime's
// receiver and writes what it likes.
class RawSender
{
public:
    explicit RawSender(std::string name);
    ~RawSender();
    RawSender(RawSender const&) = delete;
    RawSender& operator=(RawSender const&) = delete;

    std::uint16_t port() const { return m_port; }
    void announce();
    // Announces once a second until a receiver connects; its socket (blocking), or -1 after timeoutMs.
    int accept(int timeoutMs = 5000);

private:
    std::string m_name;
    int m_listener = -1;
    int m_announcer = -1;
    std::uint16_t m_port = 0;
};

// Connects to 127.0.0.1:port; the socket (blocking) or -1.
int connectTo(std::uint16_t port);
// Writes all of it; false when the peer closed.
bool writeAll(int fd, std::vector<std::uint8_t> const& bytes);
// Whether the peer closes the connection within timeoutMs (reads and drops what comes before).
bool closedByPeer(int fd, int timeoutMs);

} // namespace ndi_test_peer
