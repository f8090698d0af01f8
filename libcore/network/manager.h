#pragma once

#include <QObject>

#include <memory>

class QByteArray;
class QNetworkAccessManager;
class QNetworkRequest;

namespace core::network {

class CurlPoster;
class IProxySettings;
class Reply;

// The asynchronous HTTP front of the program over one QNetworkAccessManager. It follows the proxy of the settings
// it is given (the network settings group); every request gets the common user agent (unless it names one) and
// the stall time-out. Only http and https addresses are requested (see HttpOnlyAccessManager).
class Manager : public QObject
{
    Q_OBJECT

public:
    // settings must not be null (std::invalid_argument) and must outlive the manager.
    explicit Manager(IProxySettings const* settings);
    ~Manager() override;

    QNetworkAccessManager* qtManager() const;
    IProxySettings const* settings() const;

    // The caller owns the returned reply and must destroy it before the manager.
    Reply* get(QNetworkRequest const& request);
    // The body is not kept: a redirect of this request is followed as a GET.
    Reply* post(QNetworkRequest const& request, QByteArray const& body);

    // The libcurl poster of the manager's thread, made on first use and owned by the manager: for small posts that
    // run one after another, such as the web API's commands, whose every post through Qt would pay its hand-offs
    // between threads. It takes the program's proxy and time-outs as every libcurl handle does.
    CurlPoster* poster();

public slots:
    void onProxyChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network
