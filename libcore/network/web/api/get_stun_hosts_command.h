#pragma once

#include "libcore/network/web/api/base_command.h"

namespace core::network::web::api {

// One STUN or TURN server of the peer-to-peer transport.
struct Host
{
    QString host;
    QString user;
    QString pwd;
};

bool isHostValid(Host const& host);

// "get_stun_hosts": the STUN and the TURN server. A kind the answer lacks leaves its host empty without an
// error; users check isHostValid.
class GetStunHostsCommand : public BaseCommand
{
    Q_OBJECT

public:
    explicit GetStunHostsCommand(QString const& accessToken);

    QString accessToken() const;
    Host stunHost() const;
    Host turnHost() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString m_accessToken;
    Host m_stunHost;
    Host m_turnHost;
};

} // namespace core::network::web::api
