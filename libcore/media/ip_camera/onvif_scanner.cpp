#include "libcore/media/ip_camera/onvif_scanner.h"

#include <QDebug>
#include <QTimer>

namespace core::media::ip_camera {

IONVIFScanner::IONVIFScanner() : m_transport(nullptr), m_answerParser(nullptr)
{
    qRegisterMetaType<core::media::ip_camera::DeviceDescription>();
    connect(&m_transport, &WSDiscoveryTransportLayer::datagramReceived, &m_answerParser,
            &WSDiscoverySoapParser::onDatagramReceived);
    connect(&m_answerParser, &WSDiscoverySoapParser::serviceLinkReceived, this, &IONVIFScanner::onServiceLinkReceived);
}

IONVIFScanner::~IONVIFScanner()
{
    // Conversations go before the transport they were found through.
    m_requests.clear();
}

QList<QHostAddress> IONVIFScanner::probeAddresses() const
{
    return m_transport.boundAddresses();
}

void IONVIFScanner::startScan()
{
    // A search may be started from a deviceFound handler, that is from inside a conversation's own call: the old
    // conversations stop at once but are deleted once that call has returned.
    QMap<QString, QSharedPointer<ONVIFHTTPRequest>> previous;
    previous.swap(m_requests);
    for (auto const& request : previous)
        request->cancel();
    if (!previous.isEmpty())
        QTimer::singleShot(0, this, [previous] {});
    m_transport.putMessage(m_probeGenerator.generateProbeRequest());
}

void IONVIFScanner::onServiceLinkReceived(QString const& link)
{
    if (m_requests.contains(link))
        return;
    auto request = QSharedPointer<ONVIFHTTPRequest>::create(QUrl(link, QUrl::TolerantMode), nullptr);
    connect(request.data(), &ONVIFHTTPRequest::completed, this, &IONVIFScanner::onCompleted);
    m_requests.insert(link, request);
}

void IONVIFScanner::onCompleted(QUrl const& deviceServiceUrl, DeviceDescription description)
{
    emit deviceFound(deviceServiceUrl, description);
    qDebug().noquote() << "----------------------------";
    qDebug().noquote() << "ONVIF Service URI found " + deviceServiceUrl.toString();
    for (auto profile = description.profiles.cbegin(); profile != description.profiles.cend(); ++profile) {
        qDebug().noquote() << "Profile " + profile.key();
        for (QString const& uri : profile.value())
            qDebug().noquote() << "RTSP Link " + uri;
    }
    qDebug().noquote() << "----------------------------";
}

} // namespace core::media::ip_camera

#include "moc_onvif_scanner.cpp"
