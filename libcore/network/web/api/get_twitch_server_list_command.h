#pragma once

#include "libcore/network/web/api/base_command.h"

#include <QMap>

namespace core::network::web::api {

// Twitch's ingest servers, for the server choice of the streaming window.
class GetTwitchServerListCommand : public BaseCommand
{
    Q_OBJECT

public:
    explicit GetTwitchServerListCommand(QString const& token);
    ~GetTwitchServerListCommand() override;

    // Server name -> ingest URL, ordered by name.
    QMap<QString, QString> getServerList() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString m_token;
    QMap<QString, QString> m_servers;
};

} // namespace core::network::web::api
