#pragma once

#include "libcore/network/web/api/base_command.h"

#include <QMap>

namespace core::network::web::api {

// YouTube's video categories, for the category choice of the streaming window.
class GetYouTubeVideoCategoriesCommand : public BaseCommand
{
    Q_OBJECT

public:
    explicit GetYouTubeVideoCategoriesCommand(QString const& token);
    ~GetYouTubeVideoCategoriesCommand() override;

    // Category id -> name, ordered by the id as text.
    QMap<QString, QString> categories() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString m_token;
    QMap<QString, QString> m_categories;
};

} // namespace core::network::web::api
