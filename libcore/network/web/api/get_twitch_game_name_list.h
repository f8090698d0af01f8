#pragma once

#include "libcore/network/web/api/base_command.h"

#include <QStringList>

namespace core::network::web::api {

// The Twitch game names that match what the user typed so far, for the game field of the streaming window.
class GetTwitchGameNameList : public BaseCommand
{
    Q_OBJECT

public:
    GetTwitchGameNameList(QString const& token, QString const& gameNamePart);
    ~GetTwitchGameNameList() override;

    // What was asked for: the field compares it with its current text before it offers the names.
    QString gameNamePart() const;
    // The names, empty ones left out.
    QStringList games() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString m_token;
    QString m_gameNamePart;
    QStringList m_games;
};

// The command type GetTwitchGameNameList (an enumerator of the same namespace) hides the class name wherever both
// are seen; this name reaches the class without writing "class GetTwitchGameNameList" there.
using GetTwitchGameNameListCommand = class GetTwitchGameNameList;

} // namespace core::network::web::api
