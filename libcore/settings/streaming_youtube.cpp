#include "libcore/settings/streaming_youtube.h"

#include "libcore/settings/detail/value_change.h"
#include "libcore/settings/streaming_store.h"

namespace core::settings::rtmp {

using core::network::web::api::YoutubeMadeForKids;
using core::network::web::api::YoutubePrivacy;

namespace {

QString const kYoutubeTitle = QStringLiteral("youtube_stream_title");
QString const kYoutubeDescription = QStringLiteral("youtube_stream_description");
QString const kYoutubePrivacy = QStringLiteral("youtube_stream_privacy");
QString const kVideoCategoryId = QStringLiteral("youtube_stream_video_category_id");
QString const kMadeForKids = QStringLiteral("youtube_stream_made_for_kids");
QString const kThumbnailFilename = QStringLiteral("youtube_stream_thumbnail_filename");
QString const kLowLatency = QStringLiteral("youtube_stream_low_latency");
QString const kEnableDvr = QStringLiteral("youtube_stream_enable_dvr");
QString const kAllowEmbedding = QStringLiteral("youtube_stream_allow_embedding");

QString const kNoCategory = QStringLiteral("-1");

void registerYoutubeTypes()
{
    static bool const registered = [] {
        qRegisterMetaType<YoutubePrivacy>("core::network::web::api::YoutubePrivacy");
        qRegisterMetaTypeStreamOperators<YoutubePrivacy>("core::network::web::api::YoutubePrivacy");
        qRegisterMetaType<YoutubeMadeForKids>("core::network::web::api::YoutubeMadeForKids");
        qRegisterMetaTypeStreamOperators<YoutubeMadeForKids>("core::network::web::api::YoutubeMadeForKids");
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

struct Youtube::Impl
{
    explicit Impl(Youtube* owner) : q(owner) { registerYoutubeTypes(); }

    Youtube* q;
    QString title;
    QString description;
    YoutubePrivacy privacy = YoutubePrivacy::Public;
    QString videoCategoryId = kNoCategory;
    YoutubeMadeForKids madeForKids = YoutubeMadeForKids::NotSpecified;
    QString thumbnailFilename;
    bool lowLatency = true;
    bool dvr = true;
    bool embedding = true;
};

Youtube::Youtube(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

Youtube::~Youtube() = default;

QString Youtube::title() const
{
    return d->title;
}

void Youtube::setTitle(QString const& value)
{
    if (core::settings::detail::changeStoredValue(*this, kYoutubeTitle, d->title, value))
        emit titleChanged(value);
}

QString Youtube::description() const
{
    return d->description;
}

void Youtube::setDescription(QString const& value)
{
    if (core::settings::detail::changeStoredValue(*this, kYoutubeDescription, d->description, value))
        emit descriptionChanged(value);
}

YoutubePrivacy Youtube::privacy() const
{
    return d->privacy;
}

void Youtube::setPrivacy(YoutubePrivacy value)
{
    if (core::settings::detail::changeStoredValue(*this, kYoutubePrivacy, d->privacy, value))
        emit privacyChanged(value);
}

QString Youtube::videoCategoryId() const
{
    return d->videoCategoryId;
}

void Youtube::setVideoCategoryId(QString const& value)
{
    if (value.isEmpty())
        return;
    if (core::settings::detail::changeStoredValue(*this, kVideoCategoryId, d->videoCategoryId, value))
        emit videoCategoryIdChanged(value);
}

YoutubeMadeForKids Youtube::madeForKids() const
{
    return d->madeForKids;
}

void Youtube::setMadeForKids(YoutubeMadeForKids value)
{
    if (core::settings::detail::changeStoredValue(*this, kMadeForKids, d->madeForKids, value))
        emit madeForKidsChanged(value);
}

QString Youtube::thumbnailFilename() const
{
    return d->thumbnailFilename;
}

void Youtube::setThumbnailFilename(QString const& value)
{
    if (core::settings::detail::changeStoredValue(*this, kThumbnailFilename, d->thumbnailFilename, value))
        emit thumbnailFilenameChanged(value);
}

bool Youtube::isLowLatency() const
{
    return d->lowLatency;
}

void Youtube::setLowLatency(bool value)
{
    if (core::settings::detail::changeStoredValue(*this, kLowLatency, d->lowLatency, value))
        emit lowLatencyChanged(value);
}

bool Youtube::isDVREnabled() const
{
    return d->dvr;
}

void Youtube::setEnableDVR(bool value)
{
    if (core::settings::detail::changeStoredValue(*this, kEnableDvr, d->dvr, value))
        emit enableDVRChanged(value);
}

bool Youtube::isEmbeddingAllowed() const
{
    return d->embedding;
}

void Youtube::setAllowEmbedding(bool value)
{
    if (core::settings::detail::changeStoredValue(*this, kAllowEmbedding, d->embedding, value))
        emit allowEmbeddingChanged(value);
}

void Youtube::resetToDefault()
{
    setTitle(QString());
    setDescription(QString());
    setVideoCategoryId(kNoCategory);
    setPrivacy(YoutubePrivacy::Public);
    setMadeForKids(YoutubeMadeForKids::NotSpecified);
    setThumbnailFilename(QString());
    setLowLatency(true);
    setEnableDVR(true);
    setAllowEmbedding(true);
}

void Youtube::loadFromSettings()
{
    d->title = getValue(kYoutubeTitle, QString()).toString();
    d->description = getValue(kYoutubeDescription, QString()).toString();
    d->privacy = detail::toEnum<YoutubePrivacy>(getValue(kYoutubePrivacy, QVariant::fromValue(YoutubePrivacy::Public)));
    d->videoCategoryId = getValue(kVideoCategoryId, kNoCategory).toString();
    d->madeForKids = detail::toEnum<YoutubeMadeForKids>(
        getValue(kMadeForKids, QVariant::fromValue(YoutubeMadeForKids::NotSpecified)));
    d->thumbnailFilename = getValue(kThumbnailFilename, QString()).toString();
    d->lowLatency = getValue(kLowLatency, true).toBool();
    d->dvr = getValue(kEnableDvr, true).toBool();
    d->embedding = getValue(kAllowEmbedding, true).toBool();
}

bool Youtube::saveToSettings(bool full)
{
    if (!full)
        return true;
    return detail::saveAll(*this, {
                                      {kYoutubeTitle, d->title},
                                      {kYoutubeDescription, d->description},
                                      {kVideoCategoryId, d->videoCategoryId},
                                      {kYoutubePrivacy, QVariant::fromValue(d->privacy)},
                                      {kMadeForKids, QVariant::fromValue(d->madeForKids)},
                                      {kThumbnailFilename, d->thumbnailFilename},
                                      {kLowLatency, d->lowLatency},
                                      {kEnableDvr, d->dvr},
                                      {kAllowEmbedding, d->embedding},
                                  });
}

} // namespace core::settings::rtmp

#include "moc_streaming_youtube.cpp"
