#include "libcore/settings/streaming_youtube.h"

#include "libcore/settings/detail/value_writes.h"
#include "libcore/settings/streaming_store.h"

namespace core::settings::rtmp {

using core::network::web::api::YoutubeMadeForKids;
using core::network::web::api::YoutubePrivacy;

namespace {

QString const kTitle = QStringLiteral("youtube_stream_title");
QString const kDescription = QStringLiteral("youtube_stream_description");
QString const kPrivacy = QStringLiteral("youtube_stream_privacy");
QString const kVideoCategoryId = QStringLiteral("youtube_stream_video_category_id");
QString const kMadeForKids = QStringLiteral("youtube_stream_made_for_kids");
QString const kThumbnailFilename = QStringLiteral("youtube_stream_thumbnail_filename");
QString const kLowLatency = QStringLiteral("youtube_stream_low_latency");
QString const kEnableDvr = QStringLiteral("youtube_stream_enable_dvr");
QString const kAllowEmbedding = QStringLiteral("youtube_stream_allow_embedding");

QString const kNoCategory = QStringLiteral("-1");

void registerTypes()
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
    explicit Impl(Youtube* owner) : q(owner) { registerTypes(); }

    Youtube* q;
    QString title;
    QString description;
    YoutubePrivacy privacy = YoutubePrivacy::Public;
    QString videoCategoryId = kNoCategory;
    YoutubeMadeForKids madeForKids = YoutubeMadeForKids::NotStated;
    QString thumbnailFilename;
    bool lowLatency = true;
    bool dvr = true;
    bool embedding = true;
};

Youtube::Youtube(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

Youtube::~Youtube() = default;

namespace {

// The setters share one shape: nothing for the value already held, then the write, and only a stored value
// reaches the cache and the signal.
template <typename T, typename Signal>
void change(Youtube& group, T& member, T const& value, QString const& key, QVariant const& stored, Signal signal)
{
    if (member == value)
        return;
    if (!core::settings::detail::writeStoredValue(group, key, stored))
        return;
    member = value;
    emit(group.*signal)(value);
}

} // namespace

QString Youtube::title() const
{
    return d->title;
}

void Youtube::setTitle(QString const& value)
{
    change(*this, d->title, value, kTitle, QVariant(value), &Youtube::titleChanged);
}

QString Youtube::description() const
{
    return d->description;
}

void Youtube::setDescription(QString const& value)
{
    change(*this, d->description, value, kDescription, QVariant(value), &Youtube::descriptionChanged);
}

YoutubePrivacy Youtube::privacy() const
{
    return d->privacy;
}

void Youtube::setPrivacy(YoutubePrivacy value)
{
    change(*this, d->privacy, value, kPrivacy, QVariant::fromValue(value), &Youtube::privacyChanged);
}

QString Youtube::videoCategoryId() const
{
    return d->videoCategoryId;
}

void Youtube::setVideoCategoryId(QString const& value)
{
    if (value.isEmpty())
        return;
    change(*this, d->videoCategoryId, value, kVideoCategoryId, QVariant(value), &Youtube::videoCategoryIdChanged);
}

YoutubeMadeForKids Youtube::madeForKids() const
{
    return d->madeForKids;
}

void Youtube::setMadeForKids(YoutubeMadeForKids value)
{
    change(*this, d->madeForKids, value, kMadeForKids, QVariant::fromValue(value), &Youtube::madeForKidsChanged);
}

QString Youtube::thumbnailFilename() const
{
    return d->thumbnailFilename;
}

void Youtube::setThumbnailFilename(QString const& value)
{
    change(*this, d->thumbnailFilename, value, kThumbnailFilename, QVariant(value), &Youtube::thumbnailFilenameChanged);
}

bool Youtube::isLowLatency() const
{
    return d->lowLatency;
}

void Youtube::setLowLatency(bool value)
{
    change(*this, d->lowLatency, value, kLowLatency, QVariant(value), &Youtube::lowLatencyChanged);
}

bool Youtube::isDVREnabled() const
{
    return d->dvr;
}

void Youtube::setEnableDVR(bool value)
{
    change(*this, d->dvr, value, kEnableDvr, QVariant(value), &Youtube::enableDVRChanged);
}

bool Youtube::isEmbeddingAllowed() const
{
    return d->embedding;
}

void Youtube::setAllowEmbedding(bool value)
{
    change(*this, d->embedding, value, kAllowEmbedding, QVariant(value), &Youtube::allowEmbeddingChanged);
}

void Youtube::resetToDefault()
{
    setTitle(QString());
    setDescription(QString());
    setVideoCategoryId(kNoCategory);
    setPrivacy(YoutubePrivacy::Public);
    setMadeForKids(YoutubeMadeForKids::NotStated);
    setThumbnailFilename(QString());
    setLowLatency(true);
    setEnableDVR(true);
    setAllowEmbedding(true);
}

void Youtube::loadFromSettings()
{
    d->title = getValue(kTitle, QString()).toString();
    d->description = getValue(kDescription, QString()).toString();
    d->privacy = detail::toEnum<YoutubePrivacy>(getValue(kPrivacy, QVariant::fromValue(YoutubePrivacy::Public)));
    d->videoCategoryId = getValue(kVideoCategoryId, kNoCategory).toString();
    d->madeForKids =
        detail::toEnum<YoutubeMadeForKids>(getValue(kMadeForKids, QVariant::fromValue(YoutubeMadeForKids::NotStated)));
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
                                      {kTitle, d->title},
                                      {kDescription, d->description},
                                      {kVideoCategoryId, d->videoCategoryId},
                                      {kPrivacy, QVariant::fromValue(d->privacy)},
                                      {kMadeForKids, QVariant::fromValue(d->madeForKids)},
                                      {kThumbnailFilename, d->thumbnailFilename},
                                      {kLowLatency, d->lowLatency},
                                      {kEnableDvr, d->dvr},
                                      {kAllowEmbedding, d->embedding},
                                  });
}

} // namespace core::settings::rtmp
