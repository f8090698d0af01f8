#include "libcore/media/ip_camera/ws_discovery_transport_layer.h"

#include "libcore/log/log_wrapper.h"

#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QUdpSocket>

#include <algorithm>

namespace core::media::ip_camera {

WSDiscoveryTransportLayer::WSDiscoveryTransportLayer(QObject* parent) : QObject(parent)
{
    for (QNetworkInterface const& networkInterface : QNetworkInterface::allInterfaces()) {
        for (QNetworkAddressEntry const& entry : networkInterface.addressEntries()) {
            QHostAddress const address = entry.ip();
            if (address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            auto socket = QSharedPointer<QUdpSocket>::create();
            // A socket that cannot be bound would send from whatever address the system picks; the others do.
            if (!socket->bind(address, 0)) {
                VZ_LOG(P7::Debug, vz::log::Channel::IpCamera)
                    << "WS-Discovery cannot bind to " << address.toString() << ": " << socket->errorString();
                continue;
            }
            connect(socket.data(), &QUdpSocket::readyRead, this, &WSDiscoveryTransportLayer::onReadPendingDatagrams);
            m_sockets.append(socket);
        }
    }
    m_scheduleTimer.setSingleShot(true);
    connect(&m_scheduleTimer, &QTimer::timeout, this, &WSDiscoveryTransportLayer::onScheduleMessageTimer);
    m_lastSendTime = QDateTime::currentDateTimeUtc();
}

WSDiscoveryTransportLayer::~WSDiscoveryTransportLayer() = default;

QList<QHostAddress> WSDiscoveryTransportLayer::boundAddresses() const
{
    QList<QHostAddress> addresses;
    for (auto const& socket : m_sockets)
        addresses.append(socket->localAddress());
    return addresses;
}

void WSDiscoveryTransportLayer::putMessage(QByteArray const& payload)
{
    Message message;
    message.payload = payload;
    message.repeatsLeft = m_repeatCount;
    message.delay = getRandomRetryInterval(m_retransmissionMinimumDelay, m_retransmissionMaximumDelay);
    putMessage(message);
}

void WSDiscoveryTransportLayer::putMessage(Message const& message)
{
    QDateTime due;
    if (m_pendingMessages.isEmpty()) {
        due = m_lastSendTime.addMSecs(getRandomRetryInterval(m_firstSendMinimumDelay, m_firstSendMaximumDelay));
        // Long after the last transmission the message goes out at once; a due time left in the past would also
        // put its retransmissions in the past and send all five in one burst.
        due = std::max(due, QDateTime::currentDateTimeUtc());
    } else
        due = m_pendingMessages.lastKey().addMSecs(message.delay);
    m_pendingMessages.insert(due, message);
    if (m_pendingMessages.size() == 1)
        scheduleNextMessage();
}

void WSDiscoveryTransportLayer::onScheduleMessageTimer()
{
    scheduleNextMessage();
}

void WSDiscoveryTransportLayer::scheduleNextMessage()
{
    if (m_pendingMessages.isEmpty())
        return;
    qint64 const wait = QDateTime::currentDateTimeUtc().msecsTo(m_pendingMessages.firstKey());
    if (wait > 0) {
        m_scheduleTimer.start(static_cast<int>(std::max<qint64>(1, wait)));
        return;
    }
    sendCurrentMessage();
}

void WSDiscoveryTransportLayer::sendCurrentMessage()
{
    QDateTime const due = m_pendingMessages.firstKey();
    Message const message = m_pendingMessages.first();
    QNetworkDatagram const datagram(message.payload, m_groupAddress, m_port);
    for (auto const& socket : m_sockets) {
        // A failing address does not keep the others from sending.
        if (socket->writeDatagram(datagram) < 0)
            VZ_LOG(P7::Debug, vz::log::Channel::IpCamera)
                << "WS-Discovery send from " << socket->localAddress().toString()
                << " failed: " << socket->errorString();
    }
    m_lastSendTime = QDateTime::currentDateTimeUtc();
    scheduleMessageRetransmission(message);
    m_pendingMessages.remove(due);
    if (!m_pendingMessages.isEmpty())
        scheduleNextMessage();
}

void WSDiscoveryTransportLayer::scheduleMessageRetransmission(Message const& message)
{
    if (message.repeatsLeft <= 0)
        return;
    Message copy = message;
    copy.repeatsLeft = message.repeatsLeft - 1;
    copy.delay = std::min(2 * message.delay, m_delayCeiling);
    putMessage(copy);
}

void WSDiscoveryTransportLayer::onReadPendingDatagrams()
{
    auto* socket = qobject_cast<QUdpSocket*>(sender());
    if (!socket)
        return;
    while (socket->hasPendingDatagrams())
        emit datagramReceived(socket->receiveDatagram());
}

int WSDiscoveryTransportLayer::getRandomRetryInterval(int minimum, int maximum)
{
    int const r = static_cast<int>(QRandomGenerator::global()->generate() & 0x7fffffffu);
    return minimum + r % (maximum - minimum);
}

} // namespace core::media::ip_camera

#include "moc_ws_discovery_transport_layer.cpp"
