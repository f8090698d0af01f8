#include "libcore/misc/urls.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/misc/build_values.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/language/language.h"
#include "libcore/misc/version.h"
#include "libcore/misc/web_api_roots.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"

#include <QByteArray>
#include <QStringList>

namespace core::misc::urls {

namespace {

using core::misc::utm::Term;
using core::misc::utm::TermId;
using core::settings::General;

QString const kCommonQuery = QStringLiteral("v=&l=&p=&uid=&appname=");
// The product's short name in the campaign tag.
QString const kCampaign = QStringLiteral("vezmora_software");
// The version folder of the virtual-background module the program installs.
QString const kVirtualBackgroundModuleVersion = QStringLiteral("1.0.0");

// A host without the trailing separators, so that every path can start with its own "/".
QString withoutTrailingSlash(QString host)
{
    while (host.endsWith(QLatin1Char('/'))) {
        host.chop(1);
    }
    return host;
}

enum class Endpoint
{
    WebSite,
    HelpCentre,
    DownloadSite,
    UploadSite,
    UpdateServer,
    CommunityForum,
    StaticFiles,
    InstallerServer,
};

QString configuredSite(General::Site which)
{
    return withoutTrailingSlash(core::settings::globalSettings()->general()->site(which).trimmed());
}

// The site of the build when the setting is empty, so that these links stay where they always were.
QString siteOrBuildValue(General::Site which, char const* buildValue)
{
    QString const configured = configuredSite(which);
    return configured.isEmpty() ? withoutTrailingSlash(QString::fromUtf8(buildValue)) : configured;
}

QString base(Endpoint endpoint)
{
    switch (endpoint) {
    case Endpoint::WebSite:
        // The same rule as for the web API: the links under it that carry tokens never travel in clear.
        return core::urls::acceptedWebSite(core::settings::globalSettings()->general()->site(General::Site::WebSite));
    case Endpoint::HelpCentre:
        return siteOrBuildValue(General::Site::HelpCentre, VZ_HELP_CENTRE_URL);
    case Endpoint::DownloadSite:
        return siteOrBuildValue(General::Site::DownloadSite, VZ_DOWNLOAD_SITE_URL);
    case Endpoint::UploadSite:
        return siteOrBuildValue(General::Site::UploadSite, VZ_UPLOAD_SITE_URL);
    case Endpoint::UpdateServer:
        return withoutTrailingSlash(core::settings::globalSettings()->general()->updateHost().trimmed());
    case Endpoint::CommunityForum:
        return configuredSite(General::Site::CommunityForum);
    case Endpoint::StaticFiles:
        return configuredSite(General::Site::StaticFiles);
    case Endpoint::InstallerServer:
        return configuredSite(General::Site::InstallerServer);
    }
    return QString();
}

// The endpoint's site followed by the path and query; empty while the site is, so that nothing is opened.
QString stored(Endpoint endpoint, QString const& pathAndQuery)
{
    QString const site = base(endpoint);
    return site.isEmpty() ? QString() : site + pathAndQuery;
}

QString withArguments(Endpoint endpoint, QString const& pathAndQuery)
{
    QString const link = stored(endpoint, pathAndQuery);
    return link.isEmpty() ? link : processLinkArguments(link);
}

QString withArgumentsTagged(Endpoint endpoint, QString const& path, TermId term)
{
    QString const link = withArguments(endpoint, path + QLatin1Char('?') + kCommonQuery);
    return link.isEmpty() ? link : insertUtmParams(link, Term(term));
}

QString withCommonArguments(Endpoint endpoint, QString const& path)
{
    return withArguments(endpoint, path + QLatin1Char('?') + kCommonQuery);
}

// Every byte outside the unreserved set is percent-encoded, so no value can end its argument or start another,
// nor a path segment.
QString encoded(QString const& value)
{
    return QString::fromLatin1(value.toUtf8().toPercentEncoding());
}

// The value of a placeholder; null for a piece that is none.
QString placeholderValue(QString const& piece)
{
    if (piece == QLatin1String("v=") || piece == QLatin1String("version=") || piece == QLatin1String("appversion=")) {
        return core::misc::applicationVersion();
    }
    if (piece == QLatin1String("l=")) {
        return core::misc::language::code(core::settings::globalSettings()->general()->languageType());
    }
    if (piece == QLatin1String("p=")) {
        return core::misc::campaignId();
    }
    if (piece == QLatin1String("uid=")) {
        return core::misc::userId();
    }
    if (piece == QLatin1String("appname=")) {
        return QString::fromStdWString(core::feature::manager()->appNameSystem()).remove(QLatin1Char(' '));
    }
    return QString();
}

} // namespace

QString processLinkArguments(QString const& link)
{
    QString result = link;
    int const fragmentStart = result.indexOf(QLatin1Char('#'));
    // A "?" inside the fragment starts no query.
    int queryStart = result.indexOf(QLatin1Char('?'));
    if (fragmentStart >= 0 && queryStart > fragmentStart) {
        queryStart = -1;
    }
    int queryEnd = fragmentStart >= 0 ? fragmentStart : result.size();
    if (fragmentStart > 0) {
        QString const copy =
            (queryStart < 0 ? QStringLiteral("?uh=") : QStringLiteral("&uh=")) + encoded(result.mid(fragmentStart + 1));
        result.insert(fragmentStart, copy);
        queryEnd += copy.size();
    }
    if (queryStart < 0) {
        return result;
    }
    QStringList pieces = result.mid(queryStart + 1, queryEnd - queryStart - 1).split(QLatin1Char('&'));
    for (QString& piece : pieces) {
        // Only an exact "key=" is a placeholder: a piece that has a value already, or another key, stays.
        QString const value = placeholderValue(piece);
        if (!value.isEmpty()) {
            piece += encoded(value);
        }
    }
    return result.left(queryStart + 1) + pieces.join(QLatin1Char('&')) + result.mid(queryEnd);
}

namespace detail {

QString utmParams(Term const& term, QString const& partnerId)
{
    bool const partner = !partnerId.isEmpty();
    QStringList parts;
    if (partner) {
        parts << QStringLiteral("partner_id=") + encoded(partnerId);
    }
    parts << QStringLiteral("utm_source=") + (partner ? encoded(partnerId) : QStringLiteral("vezmora"))
          << QStringLiteral("utm_medium=") +
                 (partner ? QStringLiteral("external_distribution") : QStringLiteral("self_software"))
          << QStringLiteral("utm_campaign=") + kCampaign << QStringLiteral("utm_content=mac_version")
          << QStringLiteral("utm_term=") + encoded(term.name());
    return parts.join(QLatin1Char('&'));
}

} // namespace detail

QString getUtmParams(Term const& term)
{
    return detail::utmParams(term, core::misc::partnerId());
}

QString insertUtmParams(QString const& link, Term const& term)
{
    int const fragmentStart = link.indexOf(QLatin1Char('#'));
    int const queryStart = link.indexOf(QLatin1Char('?'));
    bool const hasQuery = queryStart >= 0 && (fragmentStart < 0 || queryStart < fragmentStart);
    QString const tags = QString(hasQuery ? QLatin1Char('&') : QLatin1Char('?')) + getUtmParams(term);
    if (fragmentStart < 0) {
        return link + tags;
    }
    return link.left(fragmentStart) + tags + link.mid(fragmentStart);
}

QString twitter()
{
    return QStringLiteral("https://twitter.com/vezmora");
}

QString facebook()
{
    return QStringLiteral("https://www.facebook.com/vezmora");
}

QString youtube()
{
    return QStringLiteral("https://www.youtube.com/@vezmora");
}

QString contactSupport()
{
    return QStringLiteral("mailto:support@vezmora.com");
}

QString vezmora()
{
    return withArgumentsTagged(Endpoint::WebSite, QString(), TermId::VezmoraWebsite);
}

QString help()
{
    return withArgumentsTagged(Endpoint::WebSite, QStringLiteral("/help"), TermId::Help);
}

QString gettingStarted()
{
    return withArgumentsTagged(Endpoint::WebSite, QStringLiteral("/getting_started/"), TermId::HowVideos);
}

QString submitFeedback()
{
    return withArguments(Endpoint::WebSite, QStringLiteral("/feedback/?version=&") + kCommonQuery);
}

QString privacyPolicy()
{
    return withArgumentsTagged(Endpoint::WebSite, QStringLiteral("/privacy_policy"), TermId::PrivacyPolicy);
}

QString applications()
{
    return withCommonArguments(Endpoint::WebSite, QStringLiteral("/applications"));
}

QString downloadMobileApp()
{
    return withArguments(Endpoint::WebSite, QStringLiteral("/androidapp/"));
}

QString rtmpHelp()
{
    return withArgumentsTagged(Endpoint::WebSite, QStringLiteral("/help/rtmp"), TermId::HowToRtmp);
}

QString desktopCaptureHelpPage()
{
    return withArgumentsTagged(Endpoint::WebSite, QStringLiteral("/help/desktop"), TermId::HowToDesktopCapture);
}

QString chromakeyHelpPage()
{
    return withArgumentsTagged(Endpoint::WebSite, QStringLiteral("/help/chromakey"), TermId::WhatChromakey);
}

QString chromakeyKnowledgePage()
{
    return stored(Endpoint::WebSite, QStringLiteral("/help/chromakey?") + kCommonQuery);
}

QString serverForMotionDetection()
{
    return stored(Endpoint::WebSite, QStringLiteral("/motion"));
}

QString termsOfService()
{
    QString const link = stored(Endpoint::WebSite, QStringLiteral("/tos"));
    return link.isEmpty() ? link : insertUtmParams(link, Term(TermId::TermsOfService));
}

QString webAccountRegister()
{
    return withArgumentsTagged(Endpoint::WebSite, QStringLiteral("/register"), TermId::CreateAccount);
}

QString webAccountRecovery()
{
    return withArgumentsTagged(Endpoint::WebSite, QStringLiteral("/retrieve"), TermId::PasswordRecovery);
}

QString webAccountProfile()
{
    return withCommonArguments(Endpoint::WebSite, QStringLiteral("/my/profile"));
}

QString webAccountHelp()
{
    return withCommonArguments(Endpoint::WebSite, QStringLiteral("/help/account_add_devices"));
}

QString pocketStageAppInAppStore()
{
    return withArguments(Endpoint::WebSite, QStringLiteral("/store/ios"));
}

QString pocketStageAppInGooglePlay()
{
    return withArguments(Endpoint::WebSite, QStringLiteral("/store/android"));
}

QString openH264CodecDLLDownload()
{
    return stored(Endpoint::WebSite, QStringLiteral("/encoder/openh264/download"));
}

QString cefDownloadUrl()
{
    return stored(Endpoint::WebSite, QStringLiteral("/websource/cef/download"));
}

QString youtubeStreamingInstructions()
{
    return stored(Endpoint::WebSite, QStringLiteral("/site/youtubestreaminginstructions"));
}

QString helpVideoTutorial()
{
    return withCommonArguments(Endpoint::WebSite, QStringLiteral("/help/video_tutorial"));
}

QString connectPage()
{
    return stored(Endpoint::WebSite, QStringLiteral("/streaming_services/5/"));
}

QString webFacebookConnectionUrl()
{
    return stored(Endpoint::WebSite, QStringLiteral("/site/fbconnection?token=%1"));
}

QString webYoutubeConnectionUrl()
{
    return stored(Endpoint::WebSite, QStringLiteral("/site/youtubeconnection?token=%1"));
}

QString webTwitchConnectionUrl()
{
    return stored(Endpoint::WebSite, QStringLiteral("/site/twitchconnection?token=%1"));
}

QString socialConnectPage(QString const& token)
{
    QString const link = stored(Endpoint::WebSite, QStringLiteral("/site/socialconnectstart?token="));
    return link.isEmpty() ? link : link + encoded(token);
}

QString youtubeUploadThumbnail(QString const& token, QString const& videoId)
{
    // Filled in one step: a token that holds "%2" must not receive the video id.
    QString const link = stored(Endpoint::WebSite, QStringLiteral("/upload/youtube/thumbnail/token/%1/video_id/%2"));
    return link.isEmpty() ? link : link.arg(encoded(token), encoded(videoId));
}

QString mobileAutoLoginLink(QString const& first, QString const& second)
{
    QString const link = stored(Endpoint::WebSite, QStringLiteral("/autologin?access_token=%1&description=%2"));
    return link.isEmpty() ? link : link.arg(encoded(first), encoded(second));
}

QString downloadVezmora(Term const& term)
{
    QString const link = withCommonArguments(Endpoint::DownloadSite, QStringLiteral("/"));
    return link.isEmpty() ? link : insertUtmParams(link, term);
}

QString downloadMoreEffects()
{
    return withCommonArguments(Endpoint::DownloadSite, QStringLiteral("/effects/top_downloadable"));
}

QString effectCatalogUrl()
{
    return stored(Endpoint::DownloadSite, QStringLiteral("/effects/catalog/?cat_id=%1"));
}

QString topDownloadableEffectsUrl()
{
    return stored(Endpoint::DownloadSite, QStringLiteral("/effects/top_downloadable/"));
}

QString changes()
{
    return withCommonArguments(Endpoint::DownloadSite, QStringLiteral("/mac_changes"));
}

QString allChanges()
{
    return withCommonArguments(Endpoint::DownloadSite, QStringLiteral("/win_changes"));
}

QString features()
{
    return withCommonArguments(Endpoint::DownloadSite, QStringLiteral("/feature"));
}

QString effectStore()
{
    return stored(Endpoint::DownloadSite, QStringLiteral("/effects/store/?os=mac"));
}

QString createNewLowerThirdEffect()
{
    return withCommonArguments(Endpoint::UploadSite, QStringLiteral("/effects/create"));
}

QString newVersionDescription()
{
    return newVersionDescription(core::settings::globalSettings()->general()->updateHost());
}

QString newVersionDescription(QString const& updateHost)
{
    QString const host = withoutTrailingSlash(updateHost.trimmed());
    if (host.isEmpty()) {
        return QString();
    }
    return processLinkArguments(host + QStringLiteral("/get_latestversion_mac.php?whatsnew=yes&") + kCommonQuery);
}

QString checkYoutubePluginVersion()
{
    QString const link =
        withArguments(Endpoint::UpdateServer, QStringLiteral("/updateyoutubeplugin.php?appversion=&") + kCommonQuery);
    return link.isEmpty() ? link : link + QStringLiteral("&pluginversion=");
}

QString ipCameraHelp()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/how-to-connect-your-ip-camera/"));
}

QString ipcamBufferHelpPage()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/how-to-connect-your-ip-camera/"
                                                       "#set-custom-buffering-time-for-your-ip-camera-stream"));
}

QString videoCallsHelp()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/vezmora-video-calls/"));
}

QString invalidDriverHelpPage()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/webcam-driver/"));
}

QString encodersHelpPage()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/encoders/"));
}

QString mediaFoundationHelp()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/media-foundation-missing/"));
}

QString hotkeysHelp()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/hotkeys/"));
}

QString helpCenter()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/?ref=general_mac"));
}

QString helpInstallExtension()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/macos-camera-extension/"));
}

QString freePIPLearnMoreUrl()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/picture-in-picture/"));
}

QString microphoneTroubleShootingGuide()
{
    return withArguments(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/audio-errors/?v=&l="));
}

QString hardwareAccelerationGuide()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/vezmora-video-settings/"
                                                       "#accelerated-desktop-capturing-windows-only"));
}

QString backgroundBlurHelpPage()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/chroma-key/#background-blur"));
}

QString ndiHelpPage()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/ndi/"));
}

QString youtubeHelpPage()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/failed-to-load-youtube-video-invalid-source/"));
}

QString presentationHelpPage()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/powerpoint/#troubleshooting/"));
}

QString videoScalingHelpPage()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/video-scaling/"));
}

QString mobileQrCodeConnectionHelpUrl()
{
    return stored(Endpoint::HelpCentre, QStringLiteral("/knowledge-base/vezmora-mobile-app-troubleshooting/"));
}

QString helpCommunityForum()
{
    return stored(Endpoint::CommunityForum, QStringLiteral("/"));
}

QString shapePredictorZip()
{
    return stored(Endpoint::StaticFiles, QStringLiteral("/FaceDetector.zip"));
}

QString virtualBackgroundZip()
{
    return stored(Endpoint::StaticFiles, QStringLiteral("/modules/win_virtual_background/") +
                                             kVirtualBackgroundModuleVersion + QStringLiteral("/installer.zip"));
}

QString streamingServicesPage(QString const& theme)
{
    QString const link = stored(Endpoint::InstallerServer, QStringLiteral("/streaming_services/5/?theme="));
    return link.isEmpty() ? link : link + encoded(theme);
}

} // namespace core::misc::urls
