#pragma once

#include "libcore/network/web/service/base_rtmp_server_info.h"

#include <memory>

namespace core::network::web::service {

// The Facebook ingest lookup. With a token held, a sign-in is a lookup; without one, the browser sign-in comes
// first and its push notification starts the lookup. The ingest address it gives holds the whole publishing
// path, so the entry's stream key is empty. The token is the RTMP settings' Facebook token.
//
// UI thread only.
class FacebookRtmpServerInfo : public BaseRtmpServerInfo
{
    Q_OBJECT

public:
    FacebookRtmpServerInfo();
    ~FacebookRtmpServerInfo() override;

    bool hasToken() const override;
    // Emits tokenChanged() twice: once through the settings, once itself.
    void clearToken() override;
    QString guid() const override;

protected:
    void startLogin(IServiceHost* host) override;
    // The same as startLogin.
    void startRequestServerInfo(IServiceHost* host) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::service
