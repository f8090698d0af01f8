/*
 * Keeps a list of senders, fed by datagrams from one announcement socket. readAnnouncements() adds
 * or refreshes entries by name and stamps them with the caller's time, and expire() removes those
 * whose stamp is too old. Without a valid socket the list stays empty.
 */
#include "platform/ndi/directory.h"

#include "platform/ndi/wire.h"

#include <sys/socket.h>

#include <algorithm>

namespace platform::ndi {

namespace {
// New interfaces (a cable plugged in, a VPN) are joined within this time.
constexpr std::int64_t RejoinMs = 2000;
} // namespace

Directory::Directory() : m_socket(net::openAnnouncementListener())
{
    if (m_socket.valid()) {
        net::joinGroup(m_socket.get(), m_joined);
        // The caller's nowMs is later compared with this value, so it must come from the same
        // clock as net::nowMs().
        m_lastJoinMs = net::nowMs();
    }
}

void Directory::readAnnouncements(std::int64_t nowMs)
{
    if (!m_socket.valid()) {
        return;
    }
    if (nowMs - m_lastJoinMs >= RejoinMs) {
        net::joinGroup(m_socket.get(), m_joined);
        m_lastJoinMs = nowMs;
    }
    char buffer[2048];
    for (;;) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        ssize_t const got =
            ::recvfrom(m_socket.get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        // The only way out of the loop; datagrams that do not decode are skipped.
        if (got < 0) {
            return;
        }
        std::string name;
        std::uint16_t port = 0;
        if (!wire::decodeAnnouncement(buffer, std::size_t(got), name, port)) {
            continue;
        }
        auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](Entry const& e) { return e.name == name; });
        if (found == m_entries.end()) {
            m_entries.push_back(Entry{name, from.sin_addr, port, nowMs});
        } else {
            // The latest announcement says where the source is now (a restarted sender has a new port).
            found->address = from.sin_addr;
            found->port = port;
            found->lastHeardMs = nowMs;
        }
    }
}

// An entry exactly ExpiryMs old stays; at 3001 ms it goes.
bool Directory::expire(std::int64_t nowMs)
{
    auto const gone = std::remove_if(m_entries.begin(), m_entries.end(),
                                     [&](Entry const& e) { return nowMs - e.lastHeardMs > ExpiryMs; });
    // Must be worked out before the erase, which invalidates `gone`.
    bool const changed = gone != m_entries.end();
    m_entries.erase(gone, m_entries.end());
    return changed;
}

// The pointer leads into m_entries, so it holds only until readAnnouncements() or expire() next
// changes the list.
Directory::Entry const* Directory::find(std::string const& name) const
{
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](Entry const& e) { return e.name == name; });
    return found == m_entries.end() ? nullptr : &*found;
}

} // namespace platform::ndi
