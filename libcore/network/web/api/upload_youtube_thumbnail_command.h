#pragma once

#include "libcore/network/web/api/base_command.h"

namespace core::network::web::api {

// Posts a YouTube broadcast's thumbnail: the image file's bytes as they are, no JSON envelope, to the upload
// address of the link catalogue, which names the service token and the video.
class UploadYoutubeThumbnailCommand : public BaseCommand
{
    Q_OBJECT

public:
    explicit UploadYoutubeThumbnailCommand(QString const& token);
    ~UploadYoutubeThumbnailCommand() override;

    // The streamVideoId() of the YouTube stream request.
    void setVideoId(QString const& videoId);
    // The whole content of the image file, sent as it is: the YouTube service hands in only the bytes it read and
    // checked to be a JPEG or PNG picture of at most 2 MiB.
    void setThumbnail(QByteArray const& thumbnail);

protected:
    void parseReplyData(QJsonValue const& data) override;
    // Carries the token: never logged.
    QString requestUrl() const override;
    // The image type the bytes show (the MIME database's guess from their content, not a file name).
    QString requestContentType() const override;
    QByteArray requestPostData() const override;

private:
    QString m_token;
    QString m_videoId;
    QByteArray m_thumbnail;
};

} // namespace core::network::web::api
