#include "libcore/network/http_only_access_manager.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace core::network {

namespace {

// A request that was never sent: finished and failed from the start, with nothing to read.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation operation, QNetworkRequest const& request, QObject* parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        QString const scheme = request.url().scheme();
        setError(ProtocolUnknownError,
                 QStringLiteral("Refused: only http and https addresses are requested, not \"%1\"")
                     .arg(scheme.isEmpty() ? QStringLiteral("(no scheme)") : scheme));
        setFinished(true);
        // The caller connects to the reply after it is returned, so the signals wait for the event loop.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit errorOccurred(error());
                emit finished();
            },
            Qt::QueuedConnection);
    }

    void abort() override {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

} // namespace

HttpOnlyAccessManager::HttpOnlyAccessManager(QObject* parent) : QNetworkAccessManager(parent) {}

HttpOnlyAccessManager::~HttpOnlyAccessManager() = default;

bool HttpOnlyAccessManager::isHttpAddress(QUrl const& url)
{
    // QUrl keeps the scheme lower-cased.
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

QNetworkReply* HttpOnlyAccessManager::createRequest(Operation operation, QNetworkRequest const& request,
                                                    QIODevice* outgoingData)
{
    if (!isHttpAddress(request.url()))
        return new RefusedReply(operation, request, this);
    return QNetworkAccessManager::createRequest(operation, request, outgoingData);
}

} // namespace core::network

#include "moc_http_only_access_manager.cpp"
