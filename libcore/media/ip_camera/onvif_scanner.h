#pragma once

#include "libcore/media/ip_camera/onvif_device_description.h"
#include "libcore/media/ip_camera/onvif_http_request.h"
#include "libcore/media/ip_camera/ws_discovery_soap_generator.h"
#include "libcore/media/ip_camera/ws_discovery_soap_parser.h"
#include "libcore/media/ip_camera/ws_discovery_transport_layer.h"

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

namespace core::media::ip_camera {

// Finds ONVIF cameras on the local networks and reports their RTSP addresses: a search sends a WS-Discovery Probe,
// and every new device service that answers gets one SOAP conversation (ONVIFHTTPRequest); `deviceFound` reports
// each device whose profiles all answered. A device is asked once per search however often it answers.
//
// The engine root makes one at start-up (no parent) and deletes it at shutdown; its sockets stay bound all that
// time. Lives on the UI thread, driven by its event loop; no locks.
class IONVIFScanner : public QObject
{
    Q_OBJECT

public:
    IONVIFScanner();
    ~IONVIFScanner() override;

    // The local addresses the Probes go out from.
    QList<QHostAddress> probeAddresses() const;

public slots:
    // Starts a new search; the conversations of the last one are dropped at once.
    void startScan();
    void onServiceLinkReceived(QString const& link);
    void onCompleted(QUrl const& deviceServiceUrl, core::media::ip_camera::DeviceDescription description);

signals:
    void deviceFound(QUrl const& deviceServiceUrl, core::media::ip_camera::DeviceDescription description);

private:
    WSDiscoveryTransportLayer m_transport;
    WSDiscoverySoapGenerator m_probeGenerator;
    WSDiscoverySoapParser m_answerParser;
    QMap<QString, QSharedPointer<ONVIFHTTPRequest>> m_requests;
};

} // namespace core::media::ip_camera
