#pragma once

#include "libcore/media/ip_camera/onvif_device_description.h"
#include "libcore/media/ip_camera/onvif_soap_generator.h"
#include "libcore/media/ip_camera/ws_discovery_soap_parser.h"
#include "libcore/network/curl_poster.h"

#include <QByteArray>
#include <QDomDocument>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace core::media::ip_camera {

// One SOAP conversation with one ONVIF device: GetCapabilities for the media service, GetProfiles, then GetStreamUri
// for each profile in turn; `completed` once every profile has its RTSP address.
//
// An answer is usable when it arrives within 5 s, is at most 1 MiB, comes with a 2xx status and is XML without a
// DTD; anything else is a failed try, sent again after 1 s, up to 5 times in a row. The media service is asked only
// over http:// on the host of the device service, so that no answer sends the requests elsewhere; redirections
// are not followed and no proxy is used (the devices are on the local network). libcurl reads an answer in pieces
// of 16 KiB and the piece past the limit ends the transfer, so a hostile answer holds at most that much memory,
// however fast it comes and however busy this thread is.
//
// Lives on the thread that owns it (the UI thread); replies and timers arrive through its event loop; no locks.
class ONVIFHTTPRequest : public QObject
{
    Q_OBJECT

public:
    ONVIFHTTPRequest(QUrl const& deviceServiceUrl, QObject* parent = nullptr);
    ~ONVIFHTTPRequest() override;

    // Drops the request in flight and any retry at once, without a signal; the conversation is over.
    void cancel();

    static constexpr int maximumAnswerSize = 1024 * 1024;
    static constexpr int answerTimeoutMs = 5000;

signals:
    void completed(QUrl const& deviceServiceUrl, core::media::ip_camera::DeviceDescription description);
    void errorOccured();

private:
    void sendCurrentStageRequest();
    void sendRequest(QUrl const& url, QByteArray const& document, QString const& tag);
    void onTransferFinished();
    void processReply(QDomDocument const& document, QString const& tag);

    core::network::CurlPoster m_poster;
    // The one request in flight, its profile token ("" before GetStreamUri) and the deadline of its whole answer.
    std::unique_ptr<core::network::CurlTransfer> m_transfer;
    QString m_transferTag;
    QUrl m_transferUrl;
    QTimer m_deadline;
    bool m_deadlinePassed = false;
    ONVIFSoapGenerator m_soapGenerator;
    int m_stage = 0;
    QUrl m_deviceServiceUrl;
    QUrl m_mediaServiceUrl;
    int m_retryCount = 0;
    int m_maximumRetries = 5;
    int m_retryInterval = 1000;
    QTimer m_retryTimer;
    WSDiscoverySoapParser m_parser;
    QStringList m_profileTokens;
    QMap<QString, QStringList> m_streamUris;
};

} // namespace core::media::ip_camera
