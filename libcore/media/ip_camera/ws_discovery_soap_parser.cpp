#include "libcore/media/ip_camera/ws_discovery_soap_parser.h"

#include <QRegularExpression>
#include <QUrl>

namespace core::media::ip_camera {

WSDiscoverySoapParser::WSDiscoverySoapParser(QObject* parent) : QObject(parent) {}

void WSDiscoverySoapParser::onDatagramReceived(QNetworkDatagram datagram)
{
    QPair<QString, int> const key(datagram.senderAddress().toString(), datagram.senderPort());
    QByteArray& buffer = m_buffers[key];
    buffer.append(datagram.data());
    if (buffer.size() < maximumBufferSize) {
        m_currentSender = datagram.senderAddress();
        parseData(buffer);
        m_currentSender.clear();
    }
    buffer.clear();
}

void WSDiscoverySoapParser::parseData(QByteArray& data)
{
    parsePacket(data.constData(), static_cast<unsigned int>(data.size()));
    data.clear();
}

void WSDiscoverySoapParser::parsePacket(char const* data, unsigned int size)
{
    QDomDocument document;
    if (!loadAnswerDocument(QByteArray::fromRawData(data, static_cast<int>(size)), document))
        return;
    processResponse(document);
}

void WSDiscoverySoapParser::processResponse(QDomDocument const& document)
{
    QDomElement const xaddrs = getElementByPath(document, QStringLiteral("Body/ProbeMatches/ProbeMatch/XAddrs"));
    if (xaddrs.isNull())
        return;
    QString const link = followableServiceLink(xaddrs.text(), m_currentSender);
    if (!link.isEmpty())
        emit serviceLinkReceived(link);
}

QDomElement WSDiscoverySoapParser::getElementByPath(QDomDocument const& document, QString const& path)
{
    QDomElement current = document.documentElement();
    if (current.isNull())
        return current;
    for (QString const& part : path.split(QLatin1Char('/'))) {
        QDomElement found;
        for (QDomElement child = current.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            QStringList const pieces = child.tagName().split(QLatin1Char(':'));
            QString const& localName = pieces.size() == 1 ? pieces.front() : pieces.at(1);
            if (localName.compare(part, Qt::CaseInsensitive) == 0) {
                found = child;
                break;
            }
        }
        if (found.isNull())
            return found;
        current = found;
    }
    return current;
}

bool WSDiscoverySoapParser::loadAnswerDocument(QByteArray const& data, QDomDocument& document)
{
    // A DTD may declare entities that expand a few bytes into gigabytes; no device answer needs one.
    static QByteArray const refused[] = {QByteArrayLiteral("<!doctype"), QByteArrayLiteral("<!entity")};
    QByteArray const lower = data.toLower();
    for (QByteArray const& marker : refused)
        if (lower.contains(marker))
            return false;
    return document.setContent(data, false);
}

QString WSDiscoverySoapParser::followableServiceLink(QString const& xaddrs, QHostAddress const& sender)
{
    if (sender.isNull())
        return {};
    QHostAddress senderAddress = sender;
    bool mapped = false;
    quint32 const ipv4 = sender.toIPv4Address(&mapped);
    if (mapped)
        senderAddress = QHostAddress(ipv4);

    static QRegularExpression const blanks(QStringLiteral("\\s+"));
    for (QString const& text : xaddrs.split(blanks, Qt::SkipEmptyParts)) {
        QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
            continue;
        QHostAddress const host(url.host());
        if (host.isNull() || !host.isEqual(senderAddress, QHostAddress::ConvertV4MappedToIPv4))
            continue;
        url.setUserInfo(QString());
        return url.toString();
    }
    return {};
}

} // namespace core::media::ip_camera

#include "moc_ws_discovery_soap_parser.cpp"
