#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QHostAddress>
#include <QMap>
#include <QNetworkDatagram>
#include <QObject>
#include <QPair>
#include <QString>

namespace core::media::ip_camera {

// Reads WS-Discovery ProbeMatch answers and reports the device-service address of each.
//
// An answer only ever steers the scanner to the host that sent it: of the addresses an XAddrs lists, the first one
// over http:// whose host is the datagram's sender address is reported, and an answer without one is dropped.
// Documents with a DTD are refused before they are parsed, since the DOM reader expands entities.
//
// Lives on the thread that owns it (the UI thread) and is driven by its event loop; no locks.
class WSDiscoverySoapParser : public QObject
{
    Q_OBJECT

public:
    explicit WSDiscoverySoapParser(QObject* parent = nullptr);

    // Parses the bytes as one answer from the sender currently being read and empties them. Bytes that arrive
    // without a sender (called directly) are never followed.
    void parseData(QByteArray& data);
    void parsePacket(char const* data, unsigned int size);
    void processResponse(QDomDocument const& document);

    // The element at a "/"-separated path below the document element: tag prefixes are ignored, names compared
    // without regard to case, and only the first matching child counts at every level. Null when not found.
    static QDomElement getElementByPath(QDomDocument const& document, QString const& path);

    // Loads an answer of a device into a DOM document without namespace processing; false when it is not
    // well-formed or declares a DTD or entities anywhere.
    static bool loadAnswerDocument(QByteArray const& data, QDomDocument& document);

    // The address of an XAddrs text (blank-separated addresses) that may be followed for an answer sent from
    // `sender`: the first http:// address whose host is that very address, without user info. Empty when none is.
    static QString followableServiceLink(QString const& xaddrs, QHostAddress const& sender);

    static constexpr int maximumBufferSize = 16777216;

public slots:
    void onDatagramReceived(QNetworkDatagram datagram);

signals:
    void serviceLinkReceived(QString const& link);

private:
    QMap<QPair<QString, int>, QByteArray> m_buffers;
    // The sender of the datagram being parsed; null outside onDatagramReceived.
    QHostAddress m_currentSender;
};

} // namespace core::media::ip_camera
