#pragma once

#include "libcore/network/web/service/base_rtmp_server_info.h"

#include <QMap>
#include <QString>

#include <memory>

namespace core::network::web::service {

// The Twitch ingest lookup. Like Facebook's, a sign-in with a token held is a lookup, and without one the browser
// sign-in's push notification starts it. The answer lists Twitch's ingest servers: the one chosen in the Twitch
// settings is used while the list still has it, else the answer's default; the list goes out as the specific
// data. Once this object has opened the browser, isNewConnection() stays true. The token is the RTMP settings'
// Twitch token.
//
// UI thread only.
class TwitchRtmpServerInfo : public BaseRtmpServerInfo
{
    Q_OBJECT

public:
    TwitchRtmpServerInfo();
    ~TwitchRtmpServerInfo() override;

    bool hasToken() const override;
    // Nothing at all while no token is held.
    void clearToken() override;
    QString guid() const override;

    // Server name -> RTMP URL, from the last successful answer.
    QMap<QString, QString> serverList() const;

protected:
    void startLogin(IServiceHost* host) override;
    // The same as startLogin.
    void startRequestServerInfo(IServiceHost* host) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::service
