#include "libcore/settings/rtmp.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/settings/detail/log.h"
#include "libcore/settings/detail/value_writes.h"
#include "libcore/settings/encoder.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/secrets.h"
#include "libcore/settings/streaming_facebook.h"
#include "libcore/settings/streaming_twitch.h"
#include "libcore/settings/streaming_youtube.h"

#include <QTextStream>
#include <QVector>

#include <stdexcept>

namespace core::settings {

namespace {

QString const kRtmpNode = QStringLiteral("rtmp");
QString const kFacebookToken = QStringLiteral("facebook_token");
QString const kYoutubeToken = QStringLiteral("youtube_token");
QString const kTwitchToken = QStringLiteral("twitch_token");
QString const kServers = QStringLiteral("servers");
QString const kFacebookSettings = QStringLiteral("facebook_settings");
QString const kYoutubeSettings = QStringLiteral("youtube_settings");
QString const kTwitchSettings = QStringLiteral("twitch_settings");

} // namespace

struct Rtmp::Impl : public QObject, private core::AppSettingsObject
{
    explicit Impl(Rtmp* owner)
        : q(owner), encoder(&Rtmp::defaultVideoBitrate, &Rtmp::defaultMaxVideoBitrate, &Rtmp::minValueVideoBitrate,
                            &Rtmp::maxValueVideoBitrate),
          // Children of the public object for Qt's object tree; this block
          // deletes them before that object goes.
          facebook(std::make_unique<rtmp::Facebook>(owner)), youtube(std::make_unique<rtmp::Youtube>(owner)),
          twitch(std::make_unique<rtmp::Twitch>(owner))
    {
        qRegisterMetaType<core::media::rtmp::ServerInfo>("core::media::rtmp::ServerInfo");
        initFromRoot(kRtmpNode);
        // Gives the service groups their objects on a first start; no value is
        // written.
        save(false);
    }

    void loadFromSettings() override
    {
        facebook->load(getObjectID(kFacebookSettings));
        youtube->load(getObjectID(kYoutubeSettings));
        twitch->load(getObjectID(kTwitchSettings));
        encoder.load(ID());

        servers.clear();
        for (int const id : getObjectsID(kServers)) {
            if (id < 0)
                continue;
            core::media::rtmp::ServerInfo server;
            server.load(id);
            servers.append(server);
        }
    }

    bool saveToSettings(bool full) override
    {
        bool const services = facebook->save(full) && twitch->save(full) && youtube->save(full);
        // Linked outside the transaction below, as a previously linked object is
        // only detached, never lost.
        bool const twitchLinked = setObjectID(kTwitchSettings, twitch->ID(), false);
        bool const youtubeLinked = setObjectID(kYoutubeSettings, youtube->ID(), false);
        bool const facebookLinked = setObjectID(kFacebookSettings, facebook->ID(), false);

        AppSettingsObject::TransactionGuard guard;
        bool stored = saveServers(servers, full) && encoder.save(full);
        if (stored && guard.isOpen())
            stored = guard.commit();
        return services && twitchLinked && youtubeLinked && facebookLinked && stored;
    }

    // Saves every entry (new ones get objects of their own) and links them in
    // order; the entries the list no longer holds lose their objects.
    bool saveServers(QList<core::media::rtmp::ServerInfo>& list, bool full)
    {
        QVector<int> ids;
        ids.reserve(list.size());
        for (auto& server : list) {
            if (!server.save(full))
                return false;
            ids.append(server.ID());
        }
        return setObjectsID(kServers, ids, true);
    }

    void setServers(QList<core::media::rtmp::ServerInfo> const& list)
    {
        if (isLocked)
            throw std::runtime_error("Error logic");
        QList<core::media::rtmp::ServerInfo> replacement = list;
        AppSettingsObject::TransactionGuard guard;
        bool stored = saveServers(replacement, true);
        if (stored && guard.isOpen())
            stored = guard.commit();
        if (!stored) {
            // The guard rolls the partial writes back; the old list stays valid both
            // here and in the store.
            detail::logError(VZ_HERE, QStringLiteral("The list of RTMP servers could not be stored; "
                                                     "it keeps its old entries"));
            return;
        }
        servers = replacement;
        emit q->listServerInfoChanged();
    }

    QString token(QString const& key) const
    {
        std::optional<QString> const secret = storedSecret(getValue(key, QString()));
        if (!secret) {
            detail::logError(VZ_HERE, QStringLiteral("The stored token \"%1\" cannot be read "
                                                     "(damaged, or protected under another key)")
                                          .arg(key));
            return QString();
        }
        return *secret;
    }

    bool setToken(QString const& key, QString const& token)
    {
        QByteArray const stored = protectSecret(token);
        // Protection that failed gives nothing; storing that would lose the token
        // silently.
        if (stored.isEmpty() && !token.isEmpty()) {
            detail::logError(
                VZ_HERE, QStringLiteral("The token \"%1\" could not be protected; it keeps its old value").arg(key));
            return false;
        }
        return detail::writeStoredValue(*this, key, stored);
    }

    Rtmp* q;
    Encoder encoder;
    std::unique_ptr<rtmp::Facebook> facebook;
    std::unique_ptr<rtmp::Youtube> youtube;
    std::unique_ptr<rtmp::Twitch> twitch;
    QList<core::media::rtmp::ServerInfo> servers;
    bool isLocked = false;
};

Rtmp::Rtmp() : d(std::make_unique<Impl>(this)) {}

Rtmp::~Rtmp() = default;

unsigned int Rtmp::defaultVideoBitrate()
{
    return 2500;
}

unsigned int Rtmp::defaultMaxVideoBitrate()
{
    return 5000;
}

unsigned int Rtmp::minValueVideoBitrate()
{
    return 100;
}

unsigned int Rtmp::maxValueVideoBitrate()
{
    return 50000;
}

unsigned int Rtmp::defaultSamplesQueueLengthS()
{
    return 15;
}

QList<core::media::rtmp::ServerInfo> Rtmp::servers() const
{
    return d->servers;
}

void Rtmp::setServers(QList<core::media::rtmp::ServerInfo> const& servers)
{
    d->setServers(servers);
}

QString Rtmp::facebookToken() const
{
    return d->token(kFacebookToken);
}

QString Rtmp::youtubeToken() const
{
    return d->token(kYoutubeToken);
}

QString Rtmp::twitchToken() const
{
    return d->token(kTwitchToken);
}

void Rtmp::setFacebookToken(QString const& token)
{
    if (d->setToken(kFacebookToken, token))
        emit facebookTokenChanged();
}

void Rtmp::setYoutubeToken(QString const& token)
{
    if (d->setToken(kYoutubeToken, token))
        emit youtubeTokenChanged();
}

void Rtmp::setTwitchToken(QString const& token)
{
    if (d->setToken(kTwitchToken, token))
        emit twitchTokenChanged();
}

void Rtmp::lock()
{
    if (d->isLocked)
        return;
    d->isLocked = true;
    emit locked();
}

void Rtmp::unlock()
{
    if (!d->isLocked)
        return;
    d->isLocked = false;
    emit unlocked();
}

bool Rtmp::isLock() const
{
    return d->isLocked;
}

Encoder* Rtmp::getEncoderSettings() const
{
    return &d->encoder;
}

rtmp::Facebook* Rtmp::getFacebookSettings()
{
    return d->facebook.get();
}

rtmp::Youtube* Rtmp::getYoutubeSettings()
{
    return d->youtube.get();
}

rtmp::Twitch* Rtmp::getTwitchSettings()
{
    return d->twitch.get();
}

} // namespace core::settings

#include "moc_rtmp.cpp"
