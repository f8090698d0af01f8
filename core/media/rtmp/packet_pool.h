#pragma once

#include <QSharedPointer>

#include <deque>
#include <mutex>

namespace core::network::rtmp {
class Packet;
}

namespace core::media::rtmp {

// Recycles RTMP packets with their buffers, so that in a steady broadcast no body memory is allocated. There is
// no limit: the pool keeps every packet given back until it is destroyed.
//
// Threads: the broadcaster thread and the broadcaster's connecting threads (metadata at connection) take and give
// back; the list is guarded by the pool's own mutex, held for no longer than a list operation.
class PacketPool
{
public:
    PacketPool();
    ~PacketPool();
    PacketPool(PacketPool const&) = delete;
    PacketPool& operator=(PacketPool const&) = delete;

    // The oldest packet given back, or a new one.
    QSharedPointer<core::network::rtmp::Packet> getPacket();
    // Resets the packet and keeps it for a later getPacket(). A null pointer is ignored.
    void release(QSharedPointer<core::network::rtmp::Packet> packet);

    std::size_t freeCount() const;

private:
    mutable std::mutex m_mutex;
    std::deque<QSharedPointer<core::network::rtmp::Packet>> m_free;
};

} // namespace core::media::rtmp
