#include "libcore/network/web/service/youtube/youtube_rtmp_server_info.h"

#include "libcore/misc/urls.h"
#include "libcore/network/web/api/get_youtube_stream_info_command.h"
#include "libcore/network/web/api/get_youtube_video_categories_command.h"
#include "libcore/network/web/api/upload_youtube_thumbnail_command.h"
#include "libcore/network/web/service/i_service_host.h"
#include "libcore/network/web/service/service_session.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/streaming_youtube.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTextStream>
#include <QTimer>

#include <optional>

namespace core::network::web::service {

namespace api = core::network::web::api;

namespace {

detail::ServiceProfile youtubeProfile()
{
    detail::ServiceProfile profile;
    profile.serviceId = QStringLiteral("youtube");
    profile.displayName = QStringLiteral("Youtube Live Stream");
    profile.guid = QStringLiteral("{F054BCD7-E5B7-4379-AD06-CACEB2EBB04E}");
    profile.logModule = vz::log::Channel::WebApi;
    profile.logTag = QStringLiteral("[ YOUTUBE ] ");
    profile.logServiceWord = QStringLiteral("Youtube");
    profile.refusedTokenType = Error::TokenRequestFailed;
    profile.ownServiceError = api::YoutubeError;
    profile.tokenGetter = &core::settings::Rtmp::youtubeToken;
    profile.tokenSetter = &core::settings::Rtmp::setYoutubeToken;
    profile.tokenChangedSignal = &core::settings::Rtmp::youtubeTokenChanged;
    profile.signInPage = &core::misc::urls::webYoutubeConnectionUrl;
    return profile;
}

core::settings::rtmp::Youtube* youtubeSettings()
{
    return core::settings::globalSettings()->rtmp()->getYoutubeSettings();
}

// YouTube takes a JPEG or PNG thumbnail of at most 2 MiB. A picture wider or higher than this is no thumbnail, and
// is refused from its header alone: a small PNG may declare a picture whose decoding would take gigabytes.
constexpr qint64 maxThumbnailBytes = qint64(2) << 20;
constexpr int maxThumbnailSide = 8192;

// The bytes to upload as the thumbnail, read once: the file may have changed since the user chose it, so the bytes
// checked are the bytes sent. Nothing, with the reason in *why, unless they are a whole JPEG or PNG picture.
std::optional<QByteArray> readUploadableThumbnail(QString const& path, QString* why)
{
    QFileInfo const info(path);
    // Only a plain file: opening a named pipe would wait for a writer.
    if (!info.isFile()) {
        *why = info.exists() ? QStringLiteral("it is not a plain file") : QStringLiteral("it does not exist");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("it can not be opened: ") + file.errorString();
        return std::nullopt;
    }
    // One byte more than the limit tells a file that is too large, whatever its size was when it was chosen.
    QByteArray const bytes = file.read(maxThumbnailBytes + 1);
    if (bytes.isEmpty()) {
        *why = QStringLiteral("it is empty");
        return std::nullopt;
    }
    if (bytes.size() > maxThumbnailBytes) {
        *why = QStringLiteral("it is larger than %1 bytes").arg(maxThumbnailBytes);
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QByteArray const format = reader.format();
    if (format != "jpeg" && format != "png") {
        *why = QStringLiteral("it is no JPEG or PNG picture");
        return std::nullopt;
    }
    QSize const size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > maxThumbnailSide || size.height() > maxThumbnailSide) {
        *why = QStringLiteral("its picture size %1x%2 is not one of a thumbnail").arg(size.width()).arg(size.height());
        return std::nullopt;
    }
    QImage image;
    if (!reader.read(&image)) {
        *why = QStringLiteral("it can not be decoded: ") + reader.errorString();
        return std::nullopt;
    }
    return bytes;
}

} // namespace

class YoutubeRtmpServerInfo::Impl : public detail::ServiceSession
{
public:
    Impl(YoutubeRtmpServerInfo* owner, IServiceHost* host) : ServiceSession(owner, youtubeProfile(), host), self(owner)
    {}

    void getYoutubeStreamInfo();
    void onGetYoutubeStreamInfoCompleted(api::GetYoutubeStreamInfoCommand* command);
    void uploadVideoThumbnail(QString const& videoId, QString const& path);
    void onUploadVideoThumbnailCompleted(api::UploadYoutubeThumbnailCommand* command);
    void onGetYouTubeVideoCategoriesCommandFinished(api::GetYouTubeVideoCategoriesCommand* command);

    YoutubeRtmpServerInfo* const self;
    QMap<QString, QString> videoCategories;

protected:
    void onSignInCompleted() override
    {
        // The broadcast is made by the lookup that starts streaming; the sign-in only ends here.
        emit self->finished();
    }
};

void YoutubeRtmpServerInfo::Impl::getYoutubeStreamInfo()
{
    VZ_LOG(progressLevel(), profile().logModule) << profile().logTag << "Get Youtube server info";
    core::settings::rtmp::Youtube const* const settings = youtubeSettings();
    auto* const command = new api::GetYoutubeStreamInfoCommand(token);
    command->setTitle(settings->title());
    command->setDescription(settings->description());
    command->setPrivacy(settings->privacy());
    command->setMadeForKids(settings->madeForKids());
    command->setVideoCategoryId(settings->videoCategoryId());
    QSize const frame = host ? host->streamFrameSize() : QSize();
    command->setLowLatency(settings->isLowLatency() && allowsLowLatency(frame));
    command->setDVREnabled(settings->isDVREnabled());
    command->setAllowEmbedding(settings->isEmbeddingAllowed());
    connect(command, &api::BaseCommand::finished, this, [this, command] { onGetYoutubeStreamInfoCompleted(command); });
    if (!push(command))
        finishLater(Error{Error::OtherError, {}, {}});
}

void YoutubeRtmpServerInfo::Impl::onGetYoutubeStreamInfoCompleted(api::GetYoutubeStreamInfoCommand* command)
{
    disconnect(command, nullptr, this, nullptr);
    if (command->error() != api::Success) {
        handleLookupFailure(*command);
        return;
    }
    owner()->resetError();
    QString const url = command->streamUrl();
    QString const key = command->streamKey();
    if (!isUsableIngestUrl(url) || !isUsableStreamKey(key)) {
        rejectLookupAnswer("the answer has no usable ingest address or stream key");
        return;
    }
    QString const videoId = command->streamVideoId();
    finishLookup(url, key);
    // The upload runs after finished(): the broadcast does not wait for it.
    QString const thumbnail = youtubeSettings()->thumbnailFilename();
    if (!thumbnail.isEmpty())
        uploadVideoThumbnail(videoId, thumbnail);
}

void YoutubeRtmpServerInfo::Impl::uploadVideoThumbnail(QString const& videoId, QString const& path)
{
    if (videoId.isEmpty()) {
        VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "Stream video id is empty";
        return;
    }
    QString why;
    std::optional<QByteArray> const thumbnail = readUploadableThumbnail(path, &why);
    if (!thumbnail) {
        VZ_LOG(P7::Error, vz::log::Channel::WebApi)
            << "Unable to read youtube thumbnail image: " << path << ": " << why << "; no thumbnail is uploaded";
        return;
    }
    // The web API wants the token in the upload's address; the command never logs that address.
    auto* const command = new api::UploadYoutubeThumbnailCommand(token);
    command->setVideoId(videoId);
    command->setThumbnail(*thumbnail);
    connect(command, &api::BaseCommand::finished, this, [this, command] { onUploadVideoThumbnailCompleted(command); });
    push(command);
}

void YoutubeRtmpServerInfo::Impl::onUploadVideoThumbnailCompleted(api::UploadYoutubeThumbnailCommand* command)
{
    disconnect(command, nullptr, this, nullptr);
    if (command->error() != api::Success)
        VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "Can't upload youtube thumbnail: " << int(command->error());
    else
        VZ_LOG(P7::Info, vz::log::Channel::WebApi) << "Video thumbnail uploaded";
}

void YoutubeRtmpServerInfo::Impl::onGetYouTubeVideoCategoriesCommandFinished(
    api::GetYouTubeVideoCategoriesCommand* command)
{
    disconnect(command, nullptr, this, nullptr);
    if (command->error() != api::Success) {
        VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "Can't get video categories: " << int(command->error());
        emit self->videoCategoriesRequestComplete(false);
        return;
    }
    // Entries without an id or a title are no categories (an answer of other types reads as such), and "-1" is the
    // lists' own "no category"; an answer without one usable category keeps the list there was.
    QMap<QString, QString> answered = command->categories();
    for (auto it = answered.begin(); it != answered.end();)
        it = it.key().isEmpty() || it.value().isEmpty() || it.key() == QLatin1String("-1") ? answered.erase(it) : ++it;
    if (answered.isEmpty()) {
        VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "Can't get video categories: the answer holds none";
        emit self->videoCategoriesRequestComplete(false);
        return;
    }
    videoCategories = answered;
    emit self->videoCategoriesRequestComplete(true);
}

YoutubeRtmpServerInfo::YoutubeRtmpServerInfo(IServiceHost* host)
    : BaseRtmpServerInfo(QStringLiteral("Youtube")), d(std::make_unique<Impl>(this, host))
{}

YoutubeRtmpServerInfo::~YoutubeRtmpServerInfo() = default;

bool YoutubeRtmpServerInfo::hasToken() const
{
    return d->hasToken();
}

void YoutubeRtmpServerInfo::clearToken()
{
    d->clearToken(false);
}

QString YoutubeRtmpServerInfo::guid() const
{
    return d->profile().guid;
}

QMap<QString, QString> const& YoutubeRtmpServerInfo::videoCategories() const
{
    return d->videoCategories;
}

void YoutubeRtmpServerInfo::requestVideoCategories()
{
    auto* const command = new api::GetYouTubeVideoCategoriesCommand(d->token);
    Impl* const impl = d.get();
    connect(command, &api::BaseCommand::finished, impl,
            [impl, command] { impl->onGetYouTubeVideoCategoriesCommandFinished(command); });
    if (!d->push(command))
        QTimer::singleShot(0, impl, [this] { emit videoCategoriesRequestComplete(false); });
}

bool YoutubeRtmpServerInfo::allowsLowLatency(QSize const& frameSize)
{
    return frameSize.width() < 3840 && frameSize.height() < 2160;
}

void YoutubeRtmpServerInfo::startLogin(IServiceHost* host)
{
    d->host = host;
    d->dropNotification();
    if (!d->hasToken()) {
        d->getStreamingTokens();
        return;
    }
    // Already signed in: say so, rather than leave the caller waiting for a finished() that would never come.
    setNewConnection(false);
    d->finishLater(Error());
}

void YoutubeRtmpServerInfo::startRequestServerInfo(IServiceHost* host)
{
    d->host = host;
    if (!d->hasToken()) {
        VZ_LOG(P7::Error, d->profile().logModule) << d->profile().logTag << "Get Youtube server info error: no token";
        d->finishLater(Error{Error::OtherError, {}, {}});
        return;
    }
    setNewConnection(false);
    d->getYoutubeStreamInfo();
}

} // namespace core::network::web::service

#include "moc_youtube_rtmp_server_info.cpp"
