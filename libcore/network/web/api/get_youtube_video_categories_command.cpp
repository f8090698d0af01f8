#include "libcore/network/web/api/get_youtube_video_categories_command.h"

#include "libcore/network/web/api/streaming_command_body.h"

namespace core::network::web::api {

GetYouTubeVideoCategoriesCommand::GetYouTubeVideoCategoriesCommand(QString const& token)
    : BaseCommand(GetYouTubeVideoCategories), m_token(token)
{}

GetYouTubeVideoCategoriesCommand::~GetYouTubeVideoCategoriesCommand() = default;

QMap<QString, QString> GetYouTubeVideoCategoriesCommand::categories() const
{
    return m_categories;
}

QJsonObject GetYouTubeVideoCategoriesCommand::generateRequestBody() const
{
    QJsonObject const data{{QStringLiteral("token"), m_token}};
    return streaming::requestBody(commandObject(QStringLiteral("get_video_categories_from_youtube"), data));
}

void GetYouTubeVideoCategoriesCommand::parseReplyData(QJsonValue const& data)
{
    m_categories = streaming::readMap(data.toObject().value(QStringLiteral("video_categories")), QStringLiteral("id"),
                                      QStringLiteral("name"));
}

} // namespace core::network::web::api

#include "moc_get_youtube_video_categories_command.cpp"
