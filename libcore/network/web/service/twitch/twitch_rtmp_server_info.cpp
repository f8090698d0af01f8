#include "libcore/network/web/service/twitch/twitch_rtmp_server_info.h"

#include "libcore/misc/urls.h"
#include "libcore/network/web/api/get_twitch_stream_info_command.h"
#include "libcore/network/web/service/service_session.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/streaming_twitch.h"

#include <QTextStream>

namespace core::network::web::service {

namespace api = core::network::web::api;

namespace {

detail::ServiceProfile twitchProfile()
{
    detail::ServiceProfile profile;
    profile.serviceId = QStringLiteral("twitch");
    profile.displayName = QStringLiteral("Twitch live stream");
    profile.guid = QStringLiteral("{AAC24F3D-218E-480C-B74C-465FCC20C6E8}");
    profile.logModule = vz::log::Channel::WebApi;
    profile.plainLog = true;
    profile.refusedTokenType = Error::OtherError;
    profile.storeOnlyChangedToken = true;
    profile.ownServiceError = api::TwitchError;
    profile.tokenGetter = &core::settings::Rtmp::twitchToken;
    profile.tokenSetter = &core::settings::Rtmp::setTwitchToken;
    profile.tokenChangedSignal = &core::settings::Rtmp::twitchTokenChanged;
    profile.signInPage = &core::misc::urls::webTwitchConnectionUrl;
    return profile;
}

core::settings::rtmp::Twitch* twitchSettings()
{
    return core::settings::globalSettings()->rtmp()->getTwitchSettings();
}

} // namespace

class TwitchRtmpServerInfo::Impl : public detail::ServiceSession
{
public:
    explicit Impl(TwitchRtmpServerInfo* owner) : ServiceSession(owner, twitchProfile(), nullptr) {}

    void start(IServiceHost* root)
    {
        host = root;
        dropNotification();
        if (hasToken())
            getTwitchStreamInfo();
        else
            getStreamingTokens();
    }

    void getTwitchStreamInfo();
    void onGetTwitchStreamInfoCompleted(api::GetTwitchStreamInfoCommand* command);

    QMap<QString, QString> serverList;

protected:
    void onSignInCompleted() override { getTwitchStreamInfo(); }
};

void TwitchRtmpServerInfo::Impl::getTwitchStreamInfo()
{
    VZ_LOG(progressLevel(), profile().logModule) << "Get Twitch server info";
    core::settings::rtmp::Twitch const* const settings = twitchSettings();
    auto* const command = new api::GetTwitchStreamInfoCommand(token);
    command->setTitle(settings->title());
    command->setGame(settings->game());
    connect(command, &api::BaseCommand::finished, this, [this, command] { onGetTwitchStreamInfoCompleted(command); });
    if (!push(command))
        finishLater(Error{Error::OtherError, {}, {}});
}

void TwitchRtmpServerInfo::Impl::onGetTwitchStreamInfoCompleted(api::GetTwitchStreamInfoCommand* command)
{
    disconnect(command, nullptr, this, nullptr);
    if (command->error() != api::Success) {
        handleLookupFailure(*command);
        return;
    }
    owner()->resetError();
    core::settings::rtmp::Twitch* const settings = twitchSettings();
    QMap<QString, QString> const servers = command->serverList();
    QString url = settings->getServerUrl();
    QString name;
    for (auto it = servers.cbegin(); it != servers.cend(); ++it) {
        if (it.value() == url) {
            name = it.key();
            break;
        }
    }
    // The chosen server is gone from Twitch's list (or none was chosen): the service's default ingest is used.
    bool const choiceGone = name.isEmpty();
    if (choiceGone || url.isEmpty())
        url = command->streamUrl();

    // The answer is checked whole before anything of it is kept.
    QString const key = command->streamKey();
    if (!isUsableIngestUrl(url) || !isUsableStreamKey(key)) {
        rejectLookupAnswer("the answer has no usable ingest address or stream key");
        return;
    }
    if (choiceGone)
        settings->setServer(QString(), QString());
    serverList = servers;
    owner()->setSpecificData(SpecificRTMPServerData(servers));
    finishLookup(url, key);
}

TwitchRtmpServerInfo::TwitchRtmpServerInfo()
    : BaseRtmpServerInfo(QStringLiteral("Twitch")), d(std::make_unique<Impl>(this))
{}

TwitchRtmpServerInfo::~TwitchRtmpServerInfo() = default;

bool TwitchRtmpServerInfo::hasToken() const
{
    return d->hasToken();
}

void TwitchRtmpServerInfo::clearToken()
{
    d->clearToken(true);
}

QString TwitchRtmpServerInfo::guid() const
{
    return d->profile().guid;
}

QMap<QString, QString> TwitchRtmpServerInfo::serverList() const
{
    return d->serverList;
}

void TwitchRtmpServerInfo::startLogin(IServiceHost* host)
{
    d->start(host);
}

void TwitchRtmpServerInfo::startRequestServerInfo(IServiceHost* host)
{
    d->start(host);
}

} // namespace core::network::web::service

#include "moc_twitch_rtmp_server_info.cpp"
