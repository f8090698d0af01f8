#pragma once

#include "libcore/misc/utm.h"

#include <QString>

// The catalogue of the program's links to the maker's web services: every page the interface opens, every download
// and every upload address apart from the web API itself. The catalogue only builds texts and opens nothing.
//
// Each link lies under one of the sites of the general settings (General::Site), read at every call so that a
// changed site shows in the next link. The download site, the upload site and the help centre fall back on the
// addresses of the build when their setting is empty; the update server is the setting "update_host"; every other
// site is empty by default, and then so are its links: there is nothing to open. The web site is taken only as
// an https address (http only to this machine), as for the web API: some of its links carry tokens.
//
// Links that "fill the program's arguments" go through processLinkArguments; links "tagged" go through
// insertUtmParams with the named term afterwards. UI thread, where the settings live.
namespace core::misc::urls {

// Fills the query's empty placeholders ("v=", "version=", "appversion=": the application version; "l=": the
// interface language code; "p=": the campaign id; "uid=": the installation's user id; "appname=": the application
// name without spaces). Every value is percent-encoded, so that none can end its argument or start another. A link
// with a fragment gets a copy of it as the argument "uh" (percent-encoded too) before the "#", since the fragment
// never reaches the server. A link without a query comes back with only that copy added.
QString processLinkArguments(QString const& link);

// The UTM arguments of a term, without a leading separator: "partner_id=" (only with a partner id), "utm_source=",
// "utm_medium=", "utm_campaign=", "utm_content=", "utm_term=".
QString getUtmParams(core::misc::utm::Term const& term);
// The link with getUtmParams(term) added to its query, before its fragment if it has one.
QString insertUtmParams(QString const& link, core::misc::utm::Term const& term);

// The product's pages of the social networks (fixed addresses).
QString twitter();
QString facebook();
QString youtube();
// The support e-mail address as a "mailto:" link.
QString contactSupport();

// Web site pages.
QString vezmora();                    // the home page; arguments filled, tagged
QString help();                       // "/help"; arguments filled, tagged
QString gettingStarted();             // "/getting_started/"; arguments filled, tagged
QString submitFeedback();             // "/feedback/"; "version" and the arguments filled
QString privacyPolicy();              // "/privacy_policy"; arguments filled, tagged
QString applications();               // "/applications"; arguments filled
QString downloadMobileApp();          // "/androidapp/"
QString rtmpHelp();                   // "/help/rtmp"; arguments filled, tagged
QString desktopCaptureHelpPage();     // "/help/desktop"; arguments filled, tagged
QString chromakeyHelpPage();          // "/help/chromakey"; arguments filled, tagged
QString chromakeyKnowledgePage();     // the same page with its placeholders left empty and no tags
QString serverForMotionDetection();   // "/motion"
QString termsOfService();             // "/tos"; tagged only
QString webAccountRegister();         // "/register"; arguments filled, tagged
QString webAccountRecovery();         // "/retrieve"; arguments filled, tagged
QString webAccountProfile();          // "/my/profile"; arguments filled
QString webAccountHelp();             // "/help/account_add_devices"; arguments filled
QString pocketStageAppInAppStore();   // "/store/ios"
QString pocketStageAppInGooglePlay(); // "/store/android"
QString openH264CodecDLLDownload();   // "/encoder/openh264/download"
QString cefDownloadUrl();             // "/websource/cef/download"
QString youtubeStreamingInstructions();
QString helpVideoTutorial(); // "/help/video_tutorial"; arguments filled
// The connect page of the streaming dialog's compatible-applications tab: "/streaming_services/5/", nothing added.
// The page gets a bridge into the program, so it is never taken from a site the web site rule refuses.
QString connectPage();

// The service-connection pages, with "token=%1": the caller puts the service's login token, percent-encoded, into
// %1. They carry a token: never log them.
QString webFacebookConnectionUrl();
QString webYoutubeConnectionUrl();
QString webTwitchConnectionUrl();
// "/site/socialconnectstart?token=" with the token (percent-encoded). Carries the token: never log it.
QString socialConnectPage(QString const& token);
// Where a YouTube stream's thumbnail is posted: "/upload/youtube/thumbnail/token/<token>/video_id/<video id>",
// each a percent-encoded path segment. Carries the token: never log it.
QString youtubeUploadThumbnail(QString const& token, QString const& videoId);
// The phone app's sign-in link of the pairing QR code: "/autologin?access_token=<first>&description=<second>",
// both percent-encoded. Carries a token: never log it.
QString mobileAutoLoginLink(QString const& first, QString const& second);

// The product download, tagged with the term of the place it is offered from.
QString downloadVezmora(core::misc::utm::Term const& term);

// Download site pages.
QString downloadMoreEffects(); // "/effects/top_downloadable"; arguments filled
// The online effect catalogue: "/effects/catalog/?cat_id=%1"; the caller puts the category number into %1.
QString effectCatalogUrl();
QString topDownloadableEffectsUrl(); // "/effects/top_downloadable/"
QString changes();                   // "/mac_changes"; arguments filled
QString allChanges();                // "/win_changes"; arguments filled
QString features();                  // "/feature"; arguments filled
QString effectStore();               // "/effects/store/?os=mac"

// The page for creating a new lower-third effect: "/effects/create" of the upload site, arguments filled.
QString createNewLowerThirdEffect();

// The update server's description of the latest version: "/get_latestversion_mac.php?whatsnew=yes" and the
// arguments, under the setting "update_host". Empty while that setting is.
QString newVersionDescription();
// The same under the given host (trailing "/" dropped); empty when the host is empty or blank. Callable from any
// thread once the user id exists, for the update check that runs off the UI thread.
QString newVersionDescription(QString const& updateHost);
// The web-video plug-in's version check: "/updateyoutubeplugin.php?appversion=" and the arguments, then an empty
// "&pluginversion=" for the caller to complete.
QString checkYoutubePluginVersion();

// Help centre pages.
QString ipCameraHelp();
QString ipcamBufferHelpPage();
QString videoCallsHelp();
QString invalidDriverHelpPage();
QString encodersHelpPage();
QString mediaFoundationHelp();
QString hotkeysHelp();
QString helpCenter(); // "/?ref=general_mac"
QString helpInstallExtension();
QString freePIPLearnMoreUrl();
QString microphoneTroubleShootingGuide(); // "/knowledge-base/audio-errors/?v=&l=", arguments filled
QString hardwareAccelerationGuide();
QString backgroundBlurHelpPage();
QString ndiHelpPage();
QString youtubeHelpPage();
// The help centre's page on presentation sources: "/knowledge-base/powerpoint/#troubleshooting/".
QString presentationHelpPage();
QString videoScalingHelpPage();
QString mobileQrCodeConnectionHelpUrl();

// The community forum's front page.
QString helpCommunityForum();

// Static-file server downloads: the face-landmark model and the virtual-background module.
QString shapePredictorZip();
QString virtualBackgroundZip();

// The installer server's streaming-services page in the given theme ("/streaming_services/5/?theme=<theme>").
QString streamingServicesPage(QString const& theme);

namespace detail {
// getUtmParams with the given partner id in place of the build's.
QString utmParams(core::misc::utm::Term const& term, QString const& partnerId);
} // namespace detail

} // namespace core::misc::urls
