/*
 * Supplies the address, content type and raw body of a thumbnail upload in place of a JSON
 * request. The token comes with the constructor, but the video and the picture come through
 * setters, which have to be called before the request is built.
 */
#include "libcore/network/web/api/upload_youtube_thumbnail_command.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/urls.h"

#include <QMimeDatabase>

namespace core::network::web::api {

UploadYoutubeThumbnailCommand::UploadYoutubeThumbnailCommand(QString const& token)
    : BaseCommand(UploadYoutubeThumbnail), m_token(token)
{}

UploadYoutubeThumbnailCommand::~UploadYoutubeThumbnailCommand() = default;

void UploadYoutubeThumbnailCommand::setVideoId(QString const& videoId)
{
    m_videoId = videoId;
}

void UploadYoutubeThumbnailCommand::setThumbnail(QByteArray const& thumbnail)
{
    m_thumbnail = thumbnail;
}

void UploadYoutubeThumbnailCommand::parseReplyData(QJsonValue const& data)
{
    Q_UNUSED(data);
}

QString UploadYoutubeThumbnailCommand::requestUrl() const
{
    return core::misc::urls::youtubeUploadThumbnail(m_token, m_videoId);
}

QString UploadYoutubeThumbnailCommand::requestContentType() const
{
    // Worked out from the same bytes that requestPostData() sends, so type and body agree; empty
    // data gives "application/x-zerosize".
    return QMimeDatabase().mimeTypeForData(m_thumbnail).name();
}

QByteArray UploadYoutubeThumbnailCommand::requestPostData() const
{
    // Only the size is logged, not the picture's content.
    VZ_LOG(P7::Info, vz::log::Channel::WebApi) << "Send the YouTube thumbnail: " << m_thumbnail.size() << " bytes";
    return m_thumbnail;
}

} // namespace core::network::web::api

#include "moc_upload_youtube_thumbnail_command.cpp"
