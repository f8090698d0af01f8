#pragma once

#include "libcore/network/web/api/base_command.h"

namespace core::network::web::api {

// "create_channel": a rendezvous channel with another device of the account. The answer names the rendezvous
// WebSocket server and the channel to join there.
class CreateChannelCommand : public BaseCommand
{
    Q_OBJECT

public:
    CreateChannelCommand(QString const& accessToken, QString const& secondDeviceId);

    QString accessToken() const;
    QString secondDeviceId() const;
    QString hostForWebSocket() const;
    QString channel() const;
    int number() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString m_accessToken;
    QString m_secondDeviceId;
    QString m_host;
    QString m_channel;
    int m_number = 0;
};

} // namespace core::network::web::api
