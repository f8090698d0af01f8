#pragma once

#include <QNetworkAccessManager>

namespace core::network {

// The Qt network manager of every request of the program. It sends http and https requests only: one for any
// other scheme (file:, ftp:, qrc:, data:) never starts and gets a reply that fails with ProtocolUnknownError,
// its error text naming the scheme. That reply signals errorOccurred() and finished() from the event loop, like
// a reply that failed on the network.
class HttpOnlyAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit HttpOnlyAccessManager(QObject* parent = nullptr);
    ~HttpOnlyAccessManager() override;

    static bool isHttpAddress(QUrl const& url);

protected:
    QNetworkReply* createRequest(Operation operation, QNetworkRequest const& request, QIODevice* outgoingData) override;
};

} // namespace core::network
