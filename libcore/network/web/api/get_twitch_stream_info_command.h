#pragma once

#include "libcore/network/web/api/base_command.h"

#include <QMap>
#include <optional>

namespace core::network::web::api {

// The ingest address and stream key of a Twitch broadcast, for the Twitch ingest lookup.
class GetTwitchStreamInfoCommand : public BaseServiceCommand
{
    Q_OBJECT

public:
    explicit GetTwitchStreamInfoCommand(QString const& token);
    ~GetTwitchStreamInfoCommand() override;

    // Each is sent only once set, an empty text included.
    void setTitle(QString const& title);
    void setGame(QString const& game);

    QString id() const;
    QString streamUrl() const;
    QString streamKey() const;
    // Server name -> ingest URL, ordered by name.
    QMap<QString, QString> serverList() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString m_token;
    std::optional<QString> m_title;
    std::optional<QString> m_game;
    QString m_id;
    QString m_streamUrl;
    QString m_streamKey;
    QMap<QString, QString> m_servers;
};

} // namespace core::network::web::api
