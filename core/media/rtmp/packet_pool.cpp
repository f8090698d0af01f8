#include "core/media/rtmp/packet_pool.h"

#include "core/media/rtmp/packet.h"

namespace core::media::rtmp {

PacketPool::PacketPool() = default;

PacketPool::~PacketPool() = default;

QSharedPointer<core::network::rtmp::Packet> PacketPool::getPacket()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_free.empty()) {
            QSharedPointer<core::network::rtmp::Packet> packet = std::move(m_free.front());
            m_free.pop_front();
            return packet;
        }
    }
    return QSharedPointer<core::network::rtmp::Packet>::create();
}

void PacketPool::release(QSharedPointer<core::network::rtmp::Packet> packet)
{
    if (!packet)
        return;
    packet->reset();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_free.push_back(std::move(packet));
}

std::size_t PacketPool::freeCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_free.size();
}

} // namespace core::media::rtmp
