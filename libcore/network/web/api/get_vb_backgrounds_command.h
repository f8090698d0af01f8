#pragma once

#include "libcore/network/web/api/base_command.h"

#include <QList>

namespace core::network::web::api {

// One downloadable virtual background of the catalogue.
struct BackgroundDesc
{
    QString hash;
    QString name;
    QString thumbnailUrl;
    QString url;
    QString type; // "image", "video" or another kind
};

// "get_vb_backgrounds": the catalogue of downloadable virtual backgrounds, in the server's order. Entries that
// are not objects are left out; an answer whose "data" is not a list gives an empty catalogue.
class GetVBBackgroundsCommand : public BaseCommand
{
    Q_OBJECT

public:
    explicit GetVBBackgroundsCommand(QString const& accessToken);

    QString accessToken() const;
    QList<BackgroundDesc> backgroundDescs() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString m_accessToken;
    QList<BackgroundDesc> m_backgroundDescs;
};

} // namespace core::network::web::api
