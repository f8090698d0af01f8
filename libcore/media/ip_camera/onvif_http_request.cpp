#include "libcore/media/ip_camera/onvif_http_request.h"

#include "libcore/log/log_wrapper.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace core::media::ip_camera {

namespace {

char const failureProperty[] = "vzOnvifFailure";

// A media service elsewhere than the device that answered the Probe is not followed.
bool onSameHost(QUrl const& url, QUrl const& deviceServiceUrl)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return false;
    QHostAddress const host(url.host());
    return !host.isNull() && host.isEqual(QHostAddress(deviceServiceUrl.host()), QHostAddress::ConvertV4MappedToIPv4);
}

} // namespace

ONVIFHTTPRequest::ONVIFHTTPRequest(QUrl const& deviceServiceUrl, QObject* parent)
    : QObject(parent), m_deviceServiceUrl(deviceServiceUrl)
{
    qRegisterMetaType<core::media::ip_camera::DeviceDescription>();
    m_networkAccessManager.setProxy(QNetworkProxy::NoProxy);
    m_networkAccessManager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &ONVIFHTTPRequest::onRetryTimer);
    m_stage = 0;
    sendCurrentStageRequest();
}

ONVIFHTTPRequest::~ONVIFHTTPRequest()
{
    cancel();
}

void ONVIFHTTPRequest::cancel()
{
    m_stage = 3;
    m_retryTimer.stop();
    // Aborting emits finished; nothing of this object may run from it any more.
    for (QNetworkReply* reply : m_networkAccessManager.findChildren<QNetworkReply*>()) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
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
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/soap+xml; charset=utf-8"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("gSOAP/2.8"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, document.size());
    request.setAttribute(QNetworkRequest::User, tag);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_networkAccessManager.post(request, document);
    connect(reply, &QNetworkReply::finished, this, &ONVIFHTTPRequest::onRequestFinished);
    limitReply(reply);
}

void ONVIFHTTPRequest::limitReply(QNetworkReply* reply)
{
    // The whole answer, not only each pause between its bytes, has a deadline: a device that trickles forever
    // would otherwise hold the conversation until the next search.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply] {
        reply->setProperty(failureProperty, QStringLiteral("no whole answer within %1 ms").arg(answerTimeoutMs));
        reply->abort();
    });
    deadline->start(answerTimeoutMs);

    // The network thread reads only a little ahead of what is taken here, so that an answer without end neither
    // fills memory nor is read much past the limit before it is cut.
    reply->setReadBufferSize(readAheadSize);
    m_answer.clear();
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        bool known = false;
        qint64 const announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > maximumAnswerSize)
            cutTooLarge(reply);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { takeAnswerBytes(reply); });
}

void ONVIFHTTPRequest::takeAnswerBytes(QNetworkReply* reply)
{
    if (reply->property(failureProperty).isValid())
        return;
    m_answer.append(reply->read(maximumAnswerSize + 1 - m_answer.size()));
    if (m_answer.size() > maximumAnswerSize)
        cutTooLarge(reply);
}

void ONVIFHTTPRequest::cutTooLarge(QNetworkReply* reply)
{
    m_answer.clear();
    reply->setProperty(failureProperty, QStringLiteral("answer larger than %1 bytes").arg(maximumAnswerSize));
    reply->abort();
}

void ONVIFHTTPRequest::onRequestFinished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    QString const tag = reply->request().attribute(QNetworkRequest::User).toString();
    int const status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    QString failure = reply->property(failureProperty).toString();
    QDomDocument document;
    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        failure = reply->errorString();
    if (failure.isEmpty() && (status < 200 || status > 299))
        failure = QStringLiteral("HTTP status %1").arg(status);
    if (failure.isEmpty()) {
        takeAnswerBytes(reply);
        failure = reply->property(failureProperty).toString();
    }
    if (failure.isEmpty() && !WSDiscoverySoapParser::loadAnswerDocument(m_answer, document))
        failure = QStringLiteral("answer is not XML or declares a DTD");
    m_answer.clear();

    if (failure.isEmpty()) {
        m_retryCount = 0;
        processReply(document, tag);
        return;
    }
    VZ_LOG(P7::Debug, "ip-cam") << "ONVIF request to " << reply->url().toString(QUrl::RemoveUserInfo)
                                << " failed: " << failure;
    if (m_retryCount < m_maximumRetries) {
        ++m_retryCount;
        m_retryTimer.start(m_retryInterval);
    } else {
        emit errorOccured();
    }
}

void ONVIFHTTPRequest::onRetryTimer()
{
    sendCurrentStageRequest();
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
            VZ_LOG(P7::Warning, "ip-cam") << "ONVIF device " << m_deviceServiceUrl.toString(QUrl::RemoveUserInfo)
                                          << " names a media service elsewhere; not followed";
            return;
        }
        m_mediaServiceUrl = mediaServiceUrl;
        m_mediaServiceUrl.setUserInfo(QString());
        m_stage = 1;
        sendCurrentStageRequest();
        break;
    }
    case 1: {
        m_profileTokens.clear();
        QDomElement profile = m_parser.getElementByPath(document, QStringLiteral("Body/GetProfilesResponse/Profiles"));
        if (!profile.isNull()) {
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
        if (!m_streamUris.contains(tag))
            m_streamUris.insert(tag, QStringList{uri.text()});
        if (!m_profileTokens.isEmpty() && m_profileTokens.front() == tag)
            m_profileTokens.removeFirst();
        if (m_profileTokens.isEmpty()) {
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
