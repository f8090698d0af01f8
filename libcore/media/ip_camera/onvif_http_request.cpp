/*
 * Runs the SOAP conversation as a small state machine: m_stage 0 asks for the capabilities, 1 for
 * the profiles, 2 for the stream address of the first waiting token, and 3 means the conversation
 * is over. A usable answer goes from onTransferFinished to processReply, which stores what it
 * learnt, moves the stage on and sends the next request. A failed try leaves the stage alone and
 * starts the retry timer, so the same request is built and sent again.
 */
#include "libcore/media/ip_camera/onvif_http_request.h"

#include "libcore/log/log_wrapper.h"

#include <QHostAddress>

namespace core::media::ip_camera {

namespace {

// A media service elsewhere than the device that answered the Probe is not followed.
bool onSameHost(QUrl const& url, QUrl const& deviceServiceUrl)
{
    // The scheme must be plain http, so an https address or a relative one without a scheme is
    // refused.
    if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return false;
    // QHostAddress only parses literal addresses and does no lookup. A host name therefore gives a
    // null address and is refused, even if it would resolve to the same device.
    QHostAddress const host(url.host());
    return !host.isNull() && host.isEqual(QHostAddress(deviceServiceUrl.host()), QHostAddress::ConvertV4MappedToIPv4);
}

} // namespace

// The first request goes out from the constructor. The owner can still connect to the signals
// afterwards, because answers only arrive through the event loop.
ONVIFHTTPRequest::ONVIFHTTPRequest(QUrl const& deviceServiceUrl, QObject* parent)
    : QObject(parent), m_deviceServiceUrl(deviceServiceUrl)
{
    qRegisterMetaType<core::media::ip_camera::DeviceDescription>();
    m_poster.bypassProxy();
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &ONVIFHTTPRequest::sendCurrentStageRequest);
    // The whole answer, not only each pause between its bytes, has a deadline: a device that trickles forever
    // would otherwise hold the conversation until the next search.
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // Set before the abort, so that onTransferFinished finds the flag however soon the aborted
        // transfer reports its end.
        m_deadlinePassed = true;
        if (m_transfer)
            m_transfer->abort();
    });
    m_stage = 0;
    sendCurrentStageRequest();
}

ONVIFHTTPRequest::~ONVIFHTTPRequest()
{
    cancel();
}

void ONVIFHTTPRequest::cancel()
{
    // No switch here has a case for stage 3, so a late call to sendCurrentStageRequest or
    // processReply does nothing.
    m_stage = 3;
    m_retryTimer.stop();
    m_deadline.stop();
    // A transfer destroyed ends without a signal.
    m_transfer.reset();
}

void ONVIFHTTPRequest::sendCurrentStageRequest()
{
    switch (m_stage) {
    case 0:
        sendRequest(m_deviceServiceUrl, m_soapGenerator.generateGetCapabilitiesRequest(), QString());
        break;
    case 1:
        sendRequest(m_mediaServiceUrl, m_soapGenerator.generateGetProfilesRequest(), QString());
        break;
    case 2:
        // The first token is both the subject of the request and its tag. It stays in the list
        // until its answer is stored, so a retry asks for the same profile.
        if (!m_profileTokens.isEmpty())
            sendRequest(m_mediaServiceUrl, m_soapGenerator.generateGetStreamURI(m_profileTokens.front()),
                        m_profileTokens.front());
        break;
    default:
        break;
    }
}

void ONVIFHTTPRequest::sendRequest(QUrl const& url, QByteArray const& document, QString const& tag)
{
    m_transfer.reset(m_poster.post(
        url, document, {{"Content-Type", "application/soap+xml; charset=utf-8"}, {"User-Agent", "gSOAP/2.8"}}));
    m_transfer->setMaxBodySize(maximumAnswerSize);
    m_transferTag = tag;
    m_transferUrl = url;
    // The flag belongs to one transfer. Left set after a timeout, it would make the retry look
    // late as well.
    m_deadlinePassed = false;
    connect(m_transfer.get(), &core::network::CurlTransfer::finished, this, &ONVIFHTTPRequest::onTransferFinished);
    m_deadline.start(answerTimeoutMs);
}

void ONVIFHTTPRequest::onTransferFinished()
{
    m_deadline.stop();
    // The transfer goes once this slot is done with it; a retry or the next stage may post meanwhile.
    core::network::CurlTransfer* const transfer = m_transfer.release();
    transfer->deleteLater();
    // Copied because processReply may send the next request, which overwrites m_transferTag while
    // the reference it was given is still in scope.
    QString const tag = m_transferTag;

    QString failure;
    // The deadline is checked first, so a transfer it aborted is logged as a timeout and not with
    // the transfer's own error text.
    if (m_deadlinePassed)
        failure = QStringLiteral("no whole answer within %1 ms").arg(answerTimeoutMs);
    else if (transfer->isFailed())
        failure = transfer->errorString();
    QDomDocument document;
    if (failure.isEmpty() && !WSDiscoverySoapParser::loadAnswerDocument(transfer->loadedData(), document))
        failure = QStringLiteral("answer is not XML or declares a DTD");

    if (failure.isEmpty()) {
        m_retryCount = 0;
        processReply(document, tag);
        return;
    }
    VZ_LOG(P7::Debug, vz::log::Channel::IpCamera)
        << "ONVIF request to " << m_transferUrl.toString(QUrl::RemoveUserInfo) << " failed: " << failure;
    // The count goes from 0 to 5, so one request is sent at most six times; the sixth failure in a
    // row finds 5 and emits errorOccured.
    if (m_retryCount < m_maximumRetries) {
        ++m_retryCount;
        m_retryTimer.start(m_retryInterval);
    } else {
        emit errorOccured();
    }
}

void ONVIFHTTPRequest::processReply(QDomDocument const& document, QString const& tag)
{
    switch (m_stage) {
    case 0: {
        QDomElement const xaddr = m_parser.getElementByPath(
            document, QStringLiteral("Body/GetCapabilitiesResponse/Capabilities/Media/XAddr"));
        if (xaddr.isNull())
            return;
        QUrl const mediaServiceUrl(xaddr.text().trimmed(), QUrl::TolerantMode);
        if (!onSameHost(mediaServiceUrl, m_deviceServiceUrl)) {
            VZ_LOG(P7::Warning, vz::log::Channel::IpCamera)
                << "ONVIF device " << m_deviceServiceUrl.toString(QUrl::RemoveUserInfo)
                << " names a media service elsewhere; not followed";
            return;
        }
        m_mediaServiceUrl = mediaServiceUrl;
        // Any user info in the device's answer is dropped and does not reach the later requests.
        m_mediaServiceUrl.setUserInfo(QString());
        m_stage = 1;
        sendCurrentStageRequest();
        break;
    }
    case 1: {
        m_profileTokens.clear();
        QDomElement profile = m_parser.getElementByPath(document, QStringLiteral("Body/GetProfilesResponse/Profiles"));
        if (!profile.isNull()) {
            // The siblings are matched by their qualified name, so the name comes from the first
            // element found and keeps whatever prefix the device uses.
            QString const tagName = profile.tagName();
            for (; !profile.isNull(); profile = profile.nextSiblingElement(tagName))
                m_profileTokens.append(profile.attribute(QStringLiteral("token")));
        }
        m_stage = 2;
        sendCurrentStageRequest();
        break;
    }
    case 2: {
        QDomElement const uri =
            m_parser.getElementByPath(document, QStringLiteral("Body/GetStreamUriResponse/MediaUri/Uri"));
        if (uri.isNull())
            return;
        // The first address of a token is kept. If a device lists a token twice, it is asked twice
        // but stored once.
        if (!m_streamUris.contains(tag))
            m_streamUris.insert(tag, QStringList{uri.text()});
        if (!m_profileTokens.isEmpty() && m_profileTokens.front() == tag)
            m_profileTokens.removeFirst();
        if (m_profileTokens.isEmpty()) {
            // The stage is closed before the signal, since a handler may cancel this conversation
            // from inside it. Nothing here uses the members after the emit.
            m_stage = 3;
            DeviceDescription description;
            description.profiles = m_streamUris;
            emit completed(m_deviceServiceUrl, description);
        } else {
            m_stage = 2;
            sendCurrentStageRequest();
        }
        break;
    }
    default:
        break;
    }
}

} // namespace core::media::ip_camera

#include "moc_onvif_http_request.cpp"
