#pragma once

// What one listener has heard of the senders on the network: their names and where to reach them. Finders and
// receivers each own one on their network thread. Not thread-safe: its owner guards it.

#include "platform/ndi/net.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::ndi {

class Directory
{
public:
    // A source is gone this long after its last announcement.
    static constexpr std::int64_t ExpiryMs = 3000;

    struct Entry
    {
        std::string name;
        in_addr address{};
        std::uint16_t port = 0;
        std::int64_t lastHeardMs = 0;
    };

    Directory();

    // The socket to poll for announcements; -1 when none could be opened.
    int fd() const { return m_socket.get(); }
    // Reads every announcement waiting; joins the group on new interfaces now and then.
    void readAnnouncements(std::int64_t nowMs);
    // Forgets sources not heard for ExpiryMs; true when the list changed.
    bool expire(std::int64_t nowMs);
    // The sources heard, in the order they were first heard.
    std::vector<Entry> const& entries() const { return m_entries; }
    Entry const* find(std::string const& name) const;

private:
    net::Fd m_socket;
    std::vector<in_addr> m_joined;
    std::int64_t m_lastJoinMs = 0;
    std::vector<Entry> m_entries;
};

} // namespace platform::ndi
