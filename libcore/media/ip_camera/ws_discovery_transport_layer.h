#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QNetworkDatagram>
#include <QObject>
#include <QSharedPointer>
#include <QTimer>

class QUdpSocket;

namespace core::media::ip_camera {

// Sends WS-Discovery messages to the IPv4 multicast group from every local IPv4 address and hands on every datagram
// that comes back. Each message goes out five times: first 1 to 499 ms after the last transmission, then after gaps
// that double from twice a random 50-249 ms up to 500 ms, as WS-Discovery asks of UDP senders.
//
// The sockets are bound once, at construction, to the addresses the machine has then; none joins the group, as the
// answers come back by unicast to the sockets' own ports. Which interface carries a socket's multicast is the
// system's choice for its bound address (Linux sends on the interface that owns it, loopback included).
//
// Lives on the thread that owns it (the UI thread), driven by its event loop (readyRead, the schedule timer);
// no locks.
class WSDiscoveryTransportLayer : public QObject
{
    Q_OBJECT

public:
    struct Message
    {
        QByteArray payload;
        int repeatsLeft = 0;
        int delay = 0;
    };

    explicit WSDiscoveryTransportLayer(QObject* parent = nullptr);
    ~WSDiscoveryTransportLayer() override;

    // Queues a new message for its five transmissions.
    void putMessage(QByteArray const& payload);

    // The local addresses the sockets are bound to, in the order they send.
    QList<QHostAddress> boundAddresses() const;

signals:
    void datagramReceived(QNetworkDatagram datagram);

public slots:
    void onScheduleMessageTimer();
    void onReadPendingDatagrams();

private:
    void putMessage(Message const& message);
    void scheduleNextMessage();
    void sendCurrentMessage();
    void scheduleMessageRetransmission(Message const& message);
    static int getRandomRetryInterval(int minimum, int maximum);

    QMap<QDateTime, Message> m_pendingMessages;
    QList<QSharedPointer<QUdpSocket>> m_sockets;
    QDateTime m_lastSendTime;
    int m_repeatCount = 4;
    int m_retransmissionMinimumDelay = 50;
    int m_retransmissionMaximumDelay = 250;
    int m_delayCeiling = 500;
    int m_firstSendMinimumDelay = 1;
    int m_firstSendMaximumDelay = 500;
    QTimer m_scheduleTimer;
    QHostAddress m_groupAddress{QStringLiteral("239.255.255.250")};
    quint16 m_port = 3702;
};

} // namespace core::media::ip_camera
