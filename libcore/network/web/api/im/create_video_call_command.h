#pragma once

#include "libcore/network/web/api/base_command.h"

#include <QString>

namespace core::network::web::api::im {

// Asks the server for a video call with one contact; the answer names the messaging channel the call is
// signalled on.
class CreateVideoCallCommand : public BaseCommand
{
    Q_OBJECT

public:
    CreateVideoCallCommand(QString const& accessToken, QString const& remoteUserId);
    ~CreateVideoCallCommand() override;

    QString accessToken() const { return m_accessToken; }
    QString remoteUserId() const { return m_remoteUserId; }
    // Empty until a successful answer.
    QString channelId() const { return m_channelId; }

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString const m_accessToken;
    QString const m_remoteUserId;
    QString m_channelId;
};

} // namespace core::network::web::api::im
