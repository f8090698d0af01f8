#pragma once

#include "libcore/network/web/service/error.h"
#include "libcore/settings/rtmp_server_info.h"

#include <QObject>
#include <QString>

#include <memory>

namespace core::network::web::service {

class IServiceHost;

// The ingest lookup of one streaming service: where, and under which key, the program may publish the user's live
// stream on that service, handed out as a server entry the broadcast manager opens like a custom RTMP server.
// Every request goes to the maker's web API; the user signs in to the service on the maker's web site in the
// default browser, and the push-notification socket tells when that is done. A token kept in the RTMP settings
// lets later lookups skip the browser.
//
// Calling order: login() or requestServerInfo() with the host that runs the lookup (it must outlive the lookup);
// wait for finished(); then read error() (None is success), serverInfo(), specificData() and isNewConnection().
//
// UI thread only: the command answers and the push notifications arrive there too. No locks.
class BaseRtmpServerInfo : public QObject
{
    Q_OBJECT

public:
    explicit BaseRtmpServerInfo(QString const& serviceName);
    ~BaseRtmpServerInfo() override;

    QString serviceName() const;

    void login(IServiceHost* host);
    void requestServerInfo(IServiceHost* host);

    void setError(Error const& error);
    void resetError();
    Error error() const;

    // True when the last finished lookup followed a sign-in in the browser.
    void setNewConnection(bool newConnection);
    bool isNewConnection() const;

    // The entry of the last ingest answer; the user interface also puts a stored entry back with setServerInfo.
    core::media::rtmp::ServerInfo serverInfo() const;
    void setServerInfo(core::media::rtmp::ServerInfo const& info);

    SpecificRTMPServerData const& specificData() const;
    void setSpecificData(SpecificRTMPServerData const& data);

    virtual bool hasToken() const = 0;
    virtual void clearToken() = 0;
    // The uid of the service's server entry.
    virtual QString guid() const = 0;

signals:
    // After every lookup, successful or not, and after YouTube's sign-in.
    void finished();
    // Whenever the service token may have changed.
    void tokenChanged();

protected:
    virtual void startLogin(IServiceHost* host) = 0;
    virtual void startRequestServerInfo(IServiceHost* host) = 0;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::service
