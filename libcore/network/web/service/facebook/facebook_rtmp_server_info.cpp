#include "libcore/network/web/service/facebook/facebook_rtmp_server_info.h"

#include "libcore/misc/urls.h"
#include "libcore/network/web/api/get_facebook_stream_info_command.h"
#include "libcore/network/web/service/service_session.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/streaming_facebook.h"

#include <QTextStream>

#include <stdexcept>

namespace core::network::web::service {

namespace api = core::network::web::api;

namespace {

detail::ServiceProfile facebookProfile()
{
    detail::ServiceProfile profile;
    profile.serviceId = QStringLiteral("facebook");
    profile.displayName = QStringLiteral("Facebook Live Stream");
    profile.guid = QStringLiteral("{32A75B1B-B78F-483E-A1EB-C9BE841BCD29}");
    profile.logModule = vz::log::Channel::WebApi;
    profile.logTag = QStringLiteral("[ FACEBOOK ] ");
    profile.logServiceWord = QStringLiteral("Facebook");
    profile.refusedTokenType = Error::TokenRequestFailed;
    profile.ownServiceError = api::FacebookError;
    profile.tokenGetter = &core::settings::Rtmp::facebookToken;
    profile.tokenSetter = &core::settings::Rtmp::setFacebookToken;
    profile.tokenChangedSignal = &core::settings::Rtmp::facebookTokenChanged;
    profile.signInPage = &core::misc::urls::webFacebookConnectionUrl;
    return profile;
}

} // namespace

class FacebookRtmpServerInfo::Impl : public detail::ServiceSession
{
public:
    explicit Impl(FacebookRtmpServerInfo* owner) : ServiceSession(owner, facebookProfile(), nullptr) {}

    void start(IServiceHost* root)
    {
        host = root;
        dropNotification();
        if (hasToken()) {
            owner()->setNewConnection(false);
            getFacebookStreamInfo();
        } else {
            getStreamingTokens();
        }
    }

    void getFacebookStreamInfo();
    void onGetFacebookStreamInfoCompleted(api::GetFacebookStreamInfoCommand* command);

protected:
    void onSignInCompleted() override { getFacebookStreamInfo(); }
};

void FacebookRtmpServerInfo::Impl::getFacebookStreamInfo()
{
    VZ_LOG(progressLevel(), profile().logModule) << profile().logTag << "Get Facebook server info";
    core::settings::rtmp::Facebook const* const settings =
        core::settings::globalSettings()->rtmp()->getFacebookSettings();
    api::StreamParams params;
    params.destinationType = settings->currentDestinationType();
    params.privacy = settings->privacy();
    params.destination = settings->currentDestination();
    params.title = settings->streamTitle();
    params.description = settings->streamDescription();
    auto* const command = new api::GetFacebookStreamInfoCommand(token, params);
    connect(command, &api::BaseCommand::finished, this, [this, command] { onGetFacebookStreamInfoCompleted(command); });
    if (!push(command))
        finishLater(Error{Error::OtherError, {}, {}});
}

void FacebookRtmpServerInfo::Impl::onGetFacebookStreamInfoCompleted(api::GetFacebookStreamInfoCommand* command)
{
    disconnect(command, nullptr, this, nullptr);
    if (command->error() != api::Success) {
        handleLookupFailure(*command);
        return;
    }
    owner()->resetError();
    QString const url = command->secureStreamUrl();
    if (!isUsableIngestUrl(url)) {
        rejectLookupAnswer("the answer has no usable ingest address");
        return;
    }
    finishLookup(url, QString());
}

FacebookRtmpServerInfo::FacebookRtmpServerInfo()
    : BaseRtmpServerInfo(QStringLiteral("Facebook")), d(std::make_unique<Impl>(this))
{}

FacebookRtmpServerInfo::~FacebookRtmpServerInfo() = default;

bool FacebookRtmpServerInfo::hasToken() const
{
    return d->hasToken();
}

void FacebookRtmpServerInfo::clearToken()
{
    d->clearToken(false);
}

QString FacebookRtmpServerInfo::guid() const
{
    return d->profile().guid;
}

void FacebookRtmpServerInfo::startLogin(IServiceHost* host)
{
    d->start(host);
}

void FacebookRtmpServerInfo::startRequestServerInfo(IServiceHost* host)
{
    d->start(host);
}

} // namespace core::network::web::service

#include "moc_facebook_rtmp_server_info.cpp"
