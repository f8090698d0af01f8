/*
 * Checks the program's web links as whole strings: which site each lies under, how its query is
 * filled, where campaign tags go, and how values given by a caller are escaped. The Catalogue
 * tests set the sites through environment variables and the update host through the global
 * settings, then undo both in TearDown; the plain tests run on whatever the process has. Expected
 * strings are put together from commonArguments() and tags(), so a change of argument order or
 * escaping shows up as a plain text difference. Where text alone would not prove enough, a link is
 * parsed again with QUrl and QUrlQuery to show that each value arrives in one piece.
 */
#include "libcore/misc/urls.h"

#include "libcore/misc/build_values.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/utm.h"
#include "libcore/misc/version.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"

#include "tests/support/log_capture.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace urls = core::misc::urls;
using core::misc::utm::Term;
using core::misc::utm::TermId;
using core::settings::General;

// Returns the settings shared by the whole process. A test that writes the update host or the
// language here changes what later tests see, so it has to put the value back, as the fixture's
// TearDown does.
General* general()
{
    return core::settings::globalSettings()->general();
}

// The arguments every filled link carries, in the order of the templates.
QString commonArguments()
{
    // Version, language, campaign and program name are fixed text; the user id alone is read at
    // run time, since it differs between installations. Tests that compare with this string
    // therefore need the language to resolve to "en", and a new version number has to be entered
    // here too.
    return QStringLiteral("v=0.1.0.1&l=en&p=4999&uid=%1&appname=Vezmora").arg(core::misc::userId());
}

// The tags of a term under the build's partner id "1".
QString tags(QString const& term)
{
    // The term is appended as it stands, without escaping, which suits the plain names such as
    // "help" used here. It comes last, so an empty term would leave the string ending in
    // "utm_term=".
    return QStringLiteral("partner_id=1&utm_source=1&utm_medium=external_distribution&utm_campaign=vezmora_software&"
                          "utm_content=mac_version&utm_term=") +
           term;
}

// Every site set to a host of its own, so that each link shows which endpoint it lies under.
class Catalogue : public ::testing::Test
{
protected:
    static constexpr char const* kSites[][2] = {
        {"VZ_WEB_SITE", "https://web.test/"},
        {"VZ_HELP_CENTRE_SITE", "https://help.test"},
        {"VZ_DOWNLOAD_SITE", " https://download.test// "},
        {"VZ_UPLOAD_SITE", "https://upload.test"},
        {"VZ_COMMUNITY_FORUM_SITE", "https://forum.test"},
        {"VZ_STATIC_FILES_SITE", "https://static.test"},
        {"VZ_INSTALLER_SITE", "https://installer.test"},
    };

    // Runs before each Catalogue test. The environment and the settings are both process-wide, so
    // whatever is set here needs its counterpart in TearDown.
    void SetUp() override
    {
        // The expected links hold this version and partner id as literals. A fatal assertion in
        // SetUp makes GoogleTest skip the test body, so a build with other values fails once here
        // and not in dozens of link comparisons.
        ASSERT_EQ(core::misc::applicationVersion(), QStringLiteral("0.1.0.1"));
        ASSERT_EQ(core::misc::partnerId(), QStringLiteral("1"));
        for (auto const& site : kSites)
            setenv(site[0], site[1], 1);
        // The update host comes from the settings and not from the environment, hence the separate
        // call. Its trailing slash has to vanish from the links as well.
        general()->setUpdateHost(QStringLiteral("https://update.test/"));
    }

    // GoogleTest calls this even after a fatal failure in SetUp, so it must cope with sites that
    // were not set yet; unsetenv on a missing name does nothing.
    void TearDown() override
    {
        for (auto const& site : kSites)
            unsetenv(site[0]);
        // Tests outside the fixture count on an empty update host: newVersionDescription() without
        // an argument has to give no link there.
        general()->setUpdateHost(QString());
        // Drops the language a test may have chosen. Without this, the German or Russian set by
        // ArgumentsFollowTheCurrentLanguage would reach later tests, whose expected links say
        // "l=en".
        general()->setLanguage(core::misc::language::intToType(-1));
    }
};

// One row of the link table. The link is held as a callable and not as a string, so it is built
// inside the checking loop, next to the comparison it belongs to. std::function takes a plain
// function as well as a lambda that supplies arguments.
struct LinkCase
{
    char const* name;
    std::function<QString()> link;
    QString expected;
};

// Compares the complete text of each link with the sites of the fixture. A new link belongs in the
// table with its full expected string, which pins the host, the path, the slash before the query
// and the order of arguments and tags.
TEST_F(Catalogue, EveryLinkLiesUnderItsEndpointWithItsPathAndQuery)
{
    // Written without a closing slash, as the links are expected to use it; the paths in the table
    // bring their own leading slash.
    QString const web = QStringLiteral("https://web.test");
    QString const helpCentre = QStringLiteral("https://help.test");
    QString const download = QStringLiteral("https://download.test");
    QString const common = commonArguments();
    // The rows differ in how much of the query is filled. Most page links carry the common
    // arguments, some add tags after them, and termsOfService has tags alone.
    // microphoneTroubleShootingGuide carries just version and language. chromakeyKnowledgePage
    // keeps its placeholders empty, while chromakeyHelpPage, on the same path, has them filled.
    // Links ending in "%1" are templates and must come back with the marker intact.
    LinkCase const cases[] = {
        {"twitter", urls::twitter, QStringLiteral("https://twitter.com/vezmora")},
        {"facebook", urls::facebook, QStringLiteral("https://www.facebook.com/vezmora")},
        {"youtube", urls::youtube, QStringLiteral("https://www.youtube.com/@vezmora")},
        {"contactSupport", urls::contactSupport, QStringLiteral("mailto:support@vezmora.com")},
        {"vezmora", urls::vezmora, web + "?" + common + "&" + tags("vezmora_website")},
        {"help", urls::help, web + "/help?" + common + "&" + tags("help")},
        {"gettingStarted", urls::gettingStarted, web + "/getting_started/?" + common + "&" + tags("how_videos")},
        {"submitFeedback", urls::submitFeedback, web + "/feedback/?version=0.1.0.1&" + common},
        {"privacyPolicy", urls::privacyPolicy, web + "/privacy_policy?" + common + "&" + tags("privacy_policy")},
        {"applications", urls::applications, web + "/applications?" + common},
        {"connectPage", urls::connectPage, web + "/streaming_services/5/"},
        {"ipCameraHelp", urls::ipCameraHelp, helpCentre + "/knowledge-base/how-to-connect-your-ip-camera/"},
        {"downloadMoreEffects", urls::downloadMoreEffects, download + "/effects/top_downloadable?" + common},
        {"effectCatalogUrl", urls::effectCatalogUrl, download + "/effects/catalog/?cat_id=%1"},
        {"topDownloadableEffectsUrl", urls::topDownloadableEffectsUrl, download + "/effects/top_downloadable/"},
        {"createNewLowerThirdEffect", urls::createNewLowerThirdEffect, "https://upload.test/effects/create?" + common},
        {"newVersionDescription", [] { return urls::newVersionDescription(); },
         "https://update.test/get_latestversion_mac.php?whatsnew=yes&" + common},
        {"changes", urls::changes, download + "/mac_changes?" + common},
        {"allChanges", urls::allChanges, download + "/win_changes?" + common},
        {"features", urls::features, download + "/feature?" + common},
        {"checkYoutubePluginVersion", urls::checkYoutubePluginVersion,
         "https://update.test/updateyoutubeplugin.php?appversion=0.1.0.1&" + common + "&pluginversion="},
        {"downloadVezmora about", [] { return urls::downloadVezmora(Term(TermId::DownloadAbout)); },
         download + "/?" + common + "&" + tags("download_about")},
        {"downloadVezmora update", [] { return urls::downloadVezmora(Term(TermId::DownloadUpdate)); },
         download + "/?" + common + "&" + tags("download_update")},
        {"downloadMobileApp", urls::downloadMobileApp, web + "/androidapp/"},
        {"rtmpHelp", urls::rtmpHelp, web + "/help/rtmp?" + common + "&" + tags("how_to_rtmp")},
        {"desktopCaptureHelpPage", urls::desktopCaptureHelpPage,
         web + "/help/desktop?" + common + "&" + tags("how_to_desktop_capture")},
        {"chromakeyHelpPage", urls::chromakeyHelpPage,
         web + "/help/chromakey?" + common + "&" + tags("what_chromakey")},
        {"serverForMotionDetection", urls::serverForMotionDetection, web + "/motion"},
        {"termsOfService", urls::termsOfService, web + "/tos?" + tags("tos")},
        {"webAccountRegister", urls::webAccountRegister, web + "/register?" + common + "&" + tags("create_account")},
        {"webAccountRecovery", urls::webAccountRecovery, web + "/retrieve?" + common + "&" + tags("password_recovery")},
        {"webAccountProfile", urls::webAccountProfile, web + "/my/profile?" + common},
        {"webAccountHelp", urls::webAccountHelp, web + "/help/account_add_devices?" + common},
        {"videoCallsHelp", urls::videoCallsHelp, helpCentre + "/vezmora-video-calls/"},
        {"webFacebookConnectionUrl", urls::webFacebookConnectionUrl, web + "/site/fbconnection?token=%1"},
        {"webYoutubeConnectionUrl", urls::webYoutubeConnectionUrl, web + "/site/youtubeconnection?token=%1"},
        {"webTwitchConnectionUrl", urls::webTwitchConnectionUrl, web + "/site/twitchconnection?token=%1"},
        {"socialConnectPage", [] { return urls::socialConnectPage(QStringLiteral("t0k")); },
         web + "/site/socialconnectstart?token=t0k"},
        {"invalidDriverHelpPage", urls::invalidDriverHelpPage, helpCentre + "/knowledge-base/webcam-driver/"},
        {"pocketStageAppInAppStore", urls::pocketStageAppInAppStore, web + "/store/ios"},
        {"pocketStageAppInGooglePlay", urls::pocketStageAppInGooglePlay, web + "/store/android"},
        {"shapePredictorZip", urls::shapePredictorZip, QStringLiteral("https://static.test/FaceDetector.zip")},
        {"virtualBackgroundZip", urls::virtualBackgroundZip,
         QStringLiteral("https://static.test/modules/win_virtual_background/1.0.0/installer.zip")},
        {"encodersHelpPage", urls::encodersHelpPage, helpCentre + "/knowledge-base/encoders/"},
        {"mediaFoundationHelp", urls::mediaFoundationHelp, helpCentre + "/knowledge-base/media-foundation-missing/"},
        {"hotkeysHelp", urls::hotkeysHelp, helpCentre + "/knowledge-base/hotkeys/"},
        {"openH264CodecDLLDownload", urls::openH264CodecDLLDownload, web + "/encoder/openh264/download"},
        {"cefDownloadUrl", urls::cefDownloadUrl, web + "/websource/cef/download"},
        {"youtubeStreamingInstructions", urls::youtubeStreamingInstructions,
         web + "/site/youtubestreaminginstructions"},
        {"helpCenter", urls::helpCenter, helpCentre + "/?ref=general_mac"},
        {"helpCommunityForum", urls::helpCommunityForum, QStringLiteral("https://forum.test/")},
        {"helpVideoTutorial", urls::helpVideoTutorial, web + "/help/video_tutorial?" + common},
        {"helpInstallExtension", urls::helpInstallExtension, helpCentre + "/knowledge-base/macos-camera-extension/"},
        {"ipcamBufferHelpPage", urls::ipcamBufferHelpPage,
         helpCentre +
             "/knowledge-base/how-to-connect-your-ip-camera/#set-custom-buffering-time-for-your-ip-camera-stream"},
        {"freePIPLearnMoreUrl", urls::freePIPLearnMoreUrl, helpCentre + "/knowledge-base/picture-in-picture/"},
        {"effectStore", urls::effectStore, download + "/effects/store/?os=mac"},
        {"microphoneTroubleShootingGuide", urls::microphoneTroubleShootingGuide,
         helpCentre + "/knowledge-base/audio-errors/?v=0.1.0.1&l=en"},
        {"hardwareAccelerationGuide", urls::hardwareAccelerationGuide,
         helpCentre + "/knowledge-base/vezmora-video-settings/#accelerated-desktop-capturing-windows-only"},
        {"backgroundBlurHelpPage", urls::backgroundBlurHelpPage,
         helpCentre + "/knowledge-base/chroma-key/#background-blur"},
        {"chromakeyKnowledgePage", urls::chromakeyKnowledgePage, web + "/help/chromakey?v=&l=&p=&uid=&appname="},
        {"ndiHelpPage", urls::ndiHelpPage, helpCentre + "/knowledge-base/ndi/"},
        {"youtubeHelpPage", urls::youtubeHelpPage,
         helpCentre + "/knowledge-base/failed-to-load-youtube-video-invalid-source/"},
        {"presentationHelpPage", urls::presentationHelpPage,
         helpCentre + "/knowledge-base/powerpoint/#troubleshooting/"},
        {"videoScalingHelpPage", urls::videoScalingHelpPage, helpCentre + "/knowledge-base/video-scaling/"},
        {"streamingServicesPage", [] { return urls::streamingServicesPage(QStringLiteral("dark")); },
         QStringLiteral("https://installer.test/streaming_services/5/?theme=dark")},
        {"youtubeUploadThumbnail",
         [] { return urls::youtubeUploadThumbnail(QStringLiteral("t0k"), QStringLiteral("vid1")); },
         web + "/upload/youtube/thumbnail/token/t0k/video_id/vid1"},
        {"mobileQrCodeConnectionHelpUrl", urls::mobileQrCodeConnectionHelpUrl,
         helpCentre + "/knowledge-base/vezmora-mobile-app-troubleshooting/"},
        {"mobileAutoLoginLink",
         [] { return urls::mobileAutoLoginLink(QStringLiteral("invite"), QStringLiteral("anna")); },
         web + "/autologin?access_token=invite&description=anna"},
    };
    for (LinkCase const& c : cases) {
        QString const link = c.link();
        EXPECT_EQ(link, c.expected) << c.name;
        // Every link but the templates the caller completes is a well-formed address as it stands.
        if (!link.contains(QLatin1String("%1"))) {
            // Strict parsing reports malformed text that the default tolerant mode would quietly
            // repair. Templates are left out because "%1" at the end of a link is an incomplete
            // percent escape, which strict mode rejects.
            EXPECT_TRUE(QUrl(link, QUrl::StrictMode).isValid()) << c.name << ": " << link.toStdString();
        }
    }
}

TEST_F(Catalogue, EmptySitesGiveNoLinksExceptTheSitesOfTheBuild)
{
    // Takes back what SetUp has just configured, so the body starts with no site and no update
    // host.
    for (auto const& site : kSites)
        unsetenv(site[0]);
    general()->setUpdateHost(QString());
    // Picks links of different kinds: with tags, with common arguments, without a query,
    // templates, and those that take values from the caller. Each kind has to notice the missing
    // site before it adds anything to it.
    std::function<QString()> const empty[] = {
        urls::vezmora,
        urls::help,
        urls::termsOfService,
        urls::submitFeedback,
        urls::downloadMobileApp,
        urls::webFacebookConnectionUrl,
        urls::connectPage,
        [] { return urls::socialConnectPage(QStringLiteral("t")); },
        [] { return urls::youtubeUploadThumbnail(QStringLiteral("t"), QStringLiteral("v")); },
        [] { return urls::mobileAutoLoginLink(QStringLiteral("t"), QStringLiteral("u")); },
        [] { return urls::newVersionDescription(); },
        urls::checkYoutubePluginVersion,
        urls::helpCommunityForum,
        urls::shapePredictorZip,
        urls::virtualBackgroundZip,
        [] { return urls::streamingServicesPage(QStringLiteral("dark")); },
    };
    // The callables carry no name, so the index is printed to find the failing entry in the list
    // above.
    for (std::size_t i = 0; i < std::size(empty); ++i)
        EXPECT_EQ(empty[i](), QString()) << "link " << i;

    // The download and upload sites and the help centre keep the hosts of the build.
    EXPECT_EQ(urls::effectCatalogUrl(), QStringLiteral(VZ_DOWNLOAD_SITE_URL "/effects/catalog/?cat_id=%1"));
    // The site macro is a string literal, so the compiler joins it with the path before the
    // arguments are appended. This link shows that arguments are still filled in when the host is
    // the one of the build.
    EXPECT_EQ(urls::createNewLowerThirdEffect(), VZ_UPLOAD_SITE_URL "/effects/create?" + commonArguments());
    EXPECT_EQ(urls::hotkeysHelp(), QStringLiteral(VZ_HELP_CENTRE_URL "/knowledge-base/hotkeys/"));
    // Fixed addresses such as this one use no configured site and must survive the loss of all of
    // them.
    EXPECT_EQ(urls::twitter(), QStringLiteral("https://twitter.com/vezmora"));
}

TEST_F(Catalogue, WebSiteLinksNeedHttpsOrThisMachine)
{
    struct Case
    {
        char const* site;
        QString profile; // empty: no link
    } const cases[] = {
        {"http://web.test", QString()},
        {"ftp://web.test", QString()},
        {"https://user:pw@web.test", QString()},
        {"http://127.0.0.1:8123/", QStringLiteral("http://127.0.0.1:8123/my/profile")},
        {"https://web.test:8443", QStringLiteral("https://web.test:8443/my/profile")},
    };
    for (Case const& c : cases) {
        // Overwrites the value from SetUp for this round; TearDown removes the variable whichever
        // case came last.
        setenv("VZ_WEB_SITE", c.site, 1);
        QString const expected = c.profile.isEmpty() ? QString() : c.profile + "?" + commonArguments();
        EXPECT_EQ(urls::webAccountProfile(), expected) << c.site;
        // Checks a second link that is built from a caller's token, so the rule is seen to hold
        // for the site and not just for the profile page. Only presence or absence is compared
        // here.
        EXPECT_EQ(urls::socialConnectPage(QStringLiteral("t")).isEmpty(), c.profile.isEmpty()) << c.site;
    }
}

// The language is changed twice within one test to show that a link is filled from the setting at
// the time of the call, not from a value kept since the first one.
TEST_F(Catalogue, ArgumentsFollowTheCurrentLanguage)
{
    general()->setLanguage(core::misc::language::Type::German);
    EXPECT_EQ(QUrlQuery(QUrl(urls::help())).queryItemValue(QStringLiteral("l")), QStringLiteral("de"));
    general()->setLanguage(core::misc::language::Type::Russian);
    EXPECT_EQ(QUrlQuery(QUrl(urls::help())).queryItemValue(QStringLiteral("l")), QStringLiteral("ru"));
}

// A value the caller gives, such as a token or a user name, must stay one value: with "&", "=", "#", "?" or "/" in
// it, it could otherwise add arguments, end the query or move the path.
TEST_F(Catalogue, GivenValuesCannotRewriteTheLink)
{
    // Combines the characters that separate parts of a link with a path step "/../", a blank and a
    // lone "%". The last one matters because a "%" left unescaped would be read as the start of an
    // escape.
    QString const hostile = QStringLiteral("a&description=evil#x?y=/../z %");
    {
        // Both values try to add the other's argument. If either were inserted raw, the query
        // would hold more than two items or the wrong text under a name.
        QUrl const url(urls::mobileAutoLoginLink(hostile, QStringLiteral("anna&access_token=stolen")),
                       QUrl::StrictMode);
        ASSERT_TRUE(url.isValid());
        EXPECT_FALSE(url.hasFragment());
        QUrlQuery const query(url);
        ASSERT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
        // FullyDecoded is needed for the comparison, since the default decoding may leave some
        // characters in their escaped form and the text would then differ from the original.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded), hostile);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("description"), QUrl::FullyDecoded),
                  QStringLiteral("anna&access_token=stolen"));
    }
    {
        // Here the values are parts of the path, so a slash inside them must be escaped too. The
        // second one begins with "%2", which looks like a QString::arg marker, and has to arrive
        // as ordinary text.
        QUrl const url(urls::youtubeUploadThumbnail(hostile, QStringLiteral("%2/../v")), QUrl::StrictMode);
        ASSERT_TRUE(url.isValid());
        EXPECT_FALSE(url.hasQuery());
        EXPECT_FALSE(url.hasFragment());
        // The encoded path is split, so an escaped slash inside a value does not count as a
        // separator. "/upload/youtube/thumbnail/token/T/video_id/V" gives eight parts, the first
        // empty because of the leading slash, with T at index 5 and V at index 7. The size is
        // asserted first because the lines after it index into the list.
        QStringList const segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
        ASSERT_EQ(segments.size(), 8) << url.path().toStdString();
        EXPECT_EQ(QUrl::fromPercentEncoding(segments[5].toLatin1()), hostile);
        EXPECT_EQ(QUrl::fromPercentEncoding(segments[7].toLatin1()), QStringLiteral("%2/../v"));
    }
    for (QString const& link : {urls::socialConnectPage(hostile), urls::streamingServicesPage(hostile)}) {
        QUrl const url(link, QUrl::StrictMode);
        ASSERT_TRUE(url.isValid()) << link.toStdString();
        EXPECT_FALSE(url.hasFragment()) << link.toStdString();
        QUrlQuery const query(url);
        ASSERT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1) << link.toStdString();
        // The count asserted above guarantees that a first item exists. Reading it by position
        // lets one loop serve both links, whose arguments have different names.
        EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).first().second, hostile);
    }
}

// A piece of the query is filled when it is exactly a known key followed by "=" and nothing else.
// "v==" therefore stays, because its value is "=", and "pi=" stays although it begins like "p=". A
// key that appears twice is filled twice.
TEST(ProcessLinkArguments, FillsOnlyExactPlaceholders)
{
    QString const uid = core::misc::userId();
    struct Case
    {
        QString link;
        QString processed;
    } const cases[] = {
        // No query: nothing to fill.
        {QStringLiteral("https://h/p"), QStringLiteral("https://h/p")},
        {QStringLiteral("mailto:support@vezmora.com"), QStringLiteral("mailto:support@vezmora.com")},
        {QStringLiteral("https://h/p?"), QStringLiteral("https://h/p?")},
        {QStringLiteral("https://h/p?v=&version=&appversion=&l=&p=&uid=&appname="),
         "https://h/p?v=0.1.0.1&version=0.1.0.1&appversion=0.1.0.1&l=en&p=4999&uid=" + uid + "&appname=Vezmora"},
        // Values already given, other keys, empty pieces, keys of another case and pieces without "=" stay.
        {QStringLiteral("https://h/p?v=9&x=&&appname&l=de&V=&uid"),
         QStringLiteral("https://h/p?v=9&x=&&appname&l=de&V=&uid")},
        {QStringLiteral("https://h/p?l=&l=&v==&pi=&=&whatsnew=yes"),
         QStringLiteral("https://h/p?l=en&l=en&v==&pi=&=&whatsnew=yes")},
        // The fragment is copied into the query as "uh", before the "#"; the fragment itself is never filled.
        {QStringLiteral("https://h/p?appname=#v="), QStringLiteral("https://h/p?appname=Vezmora&uh=v%3D#v=")},
        {QStringLiteral("https://h/p?v=#"), QStringLiteral("https://h/p?v=0.1.0.1&uh=#")},
        // With a fragment and no query, the copy opens the query; the placeholders stay empty.
        {QStringLiteral("https://h/p#part"), QStringLiteral("https://h/p?uh=part#part")},
        {QStringLiteral("https://h/p#a?v="), QStringLiteral("https://h/p?uh=a%3Fv%3D#a?v=")},
        // A fragment cannot add arguments through its copy.
        {QStringLiteral("https://h/p?v=#a&uid="), QStringLiteral("https://h/p?v=0.1.0.1&uh=a%26uid%3D#a&uid=")},
        // A fragment at the very start is no page's fragment.
        {QStringLiteral("#x?v="), QStringLiteral("#x?v=")},
    };
    for (Case const& c : cases)
        EXPECT_EQ(urls::processLinkArguments(c.link), c.processed) << c.link.toStdString();
}

// With no partner id the program names itself as the source and no partner_id tag appears; with
// one, the id stands in both partner_id and utm_source and the medium changes.
TEST(Utm, TagsNameThePartnerOrTheProgramItself)
{
    Term const term(TermId::Help);
    EXPECT_EQ(urls::detail::utmParams(term, QString()),
              QStringLiteral("utm_source=vezmora&utm_medium=self_software&utm_campaign=vezmora_software&"
                             "utm_content=mac_version&utm_term=help"));
    EXPECT_EQ(urls::detail::utmParams(term, QStringLiteral("77")),
              QStringLiteral("partner_id=77&utm_source=77&utm_medium=external_distribution&"
                             "utm_campaign=vezmora_software&utm_content=mac_version&utm_term=help"));
    // The form without a partner argument takes the id of the build, which tags() assumes to be
    // "1".
    EXPECT_EQ(urls::getUtmParams(term), tags("help"));

    // A partner id is one value, whatever it holds.
    QUrlQuery const query(urls::detail::utmParams(term, QStringLiteral("p&utm_source=x#")));
    // Asks for all values of the name, so an extra utm_source smuggled in by the id would show up
    // as a second entry in the list.
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("utm_source"), QUrl::FullyDecoded),
              QStringList{QStringLiteral("p&utm_source=x#")});
    EXPECT_EQ(query.queryItemValue(QStringLiteral("partner_id"), QUrl::FullyDecoded),
              QStringLiteral("p&utm_source=x#"));
}

// Tags placed after the "#" would belong to the fragment and not reach the server. The row with
// "uh=f#f" has the form processLinkArguments gives a link with a fragment, so the tags follow that
// copy and the fragment stays last.
TEST(Utm, TagsJoinTheQueryBeforeTheFragment)
{
    Term const term(TermId::TermsOfService);
    QString const t = tags("tos");
    struct Case
    {
        QString link;
        QString tagged;
    } const cases[] = {
        {QStringLiteral("https://h/tos"), "https://h/tos?" + t},
        {QStringLiteral("https://h/p?a=1"), "https://h/p?a=1&" + t},
        {QStringLiteral("https://h/p#f"), "https://h/p?" + t + "#f"},
        {QStringLiteral("https://h/p?a=1&uh=f#f"), "https://h/p?a=1&uh=f&" + t + "#f"},
        // A "?" inside the fragment opens no query.
        {QStringLiteral("https://h/p#f?x"), "https://h/p?" + t + "#f?x"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(urls::insertUtmParams(c.link, term), c.tagged) << c.link.toStdString();
}

TEST(Utm, EveryTermHasItsNameAndAnUnknownOneIsLoggedAndEmpty)
{
    struct Case
    {
        TermId id;
        char const* name;
    } const cases[] = {
        {TermId::HowVideos, "how_videos"},
        {TermId::Help, "help"},
        {TermId::WhatChromakey, "what_chromakey"},
        {TermId::VezmoraWebsite, "vezmora_website"},
        {TermId::TermsOfService, "tos"},
        {TermId::PrivacyPolicy, "privacy_policy"},
        {TermId::PasswordRecovery, "password_recovery"},
        {TermId::CreateAccount, "create_account"},
        {TermId::HowToIpCamera, "how_to_ip_camera"},
        {TermId::HowToRtmp, "how_to_rtmp"},
        {TermId::HowToDesktopCapture, "how_to_desktop_capture"},
        {TermId::DownloadAbout, "download_about"},
        {TermId::DownloadUpdate, "download_update"},
    };
    // The free function and the Term object are both checked against the literal, so the two ways
    // to a name cannot drift apart.
    for (Case const& c : cases) {
        EXPECT_EQ(core::misc::utm::getTermName(c.id), QLatin1String(c.name));
        EXPECT_EQ(Term(c.id).name(), QLatin1String(c.name));
    }

    QString params;
    // The lambda stores its result through a reference, so one call yields both the log text and
    // the tags to be checked. The number 99 matches none of the terms listed above.
    std::string const logged = test_support::textLoggedBy([&] { params = urls::getUtmParams(Term(TermId(99))); });
    EXPECT_TRUE(params.endsWith(QLatin1String("&utm_term="))) << params.toStdString();
    EXPECT_NE(logged.find("Unable to find term id 99"), std::string::npos) << logged;
}

// Begins with the "?" itself, so callers append it straight after the page name. The whatsnew
// argument comes before the common ones.
QString expectedUpdateArguments()
{
    return QStringLiteral("?whatsnew=yes&") + commonArguments();
}

TEST(NewVersionDescription, AddressesTheGivenUpdateHostWithTheProgramsArguments)
{
    ASSERT_EQ(core::misc::applicationVersion(), QStringLiteral("0.1.0.1"));
    QString const link = urls::newVersionDescription(QStringLiteral("https://updates.example.test"));
    EXPECT_EQ(link, "https://updates.example.test/get_latestversion_mac.php" + expectedUpdateArguments());

    // Parses the link again and compares with the program's own getters. This ties the literals of
    // commonArguments(), such as "4999" for the campaign, to the values the program really
    // reports.
    QUrl const url(link, QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << link.toStdString();
    QUrlQuery const query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("v")), core::misc::applicationVersion());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("p")), core::misc::campaignId());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("uid")), core::misc::userId());
}

TEST(NewVersionDescription, TrailingSlashesGoAndNoHostGivesNoLink)
{
    struct Case
    {
        QString host;
        QString site; // empty: no link at all
    } const cases[] = {
        {QStringLiteral("http://127.0.0.1:8123"), QStringLiteral("http://127.0.0.1:8123")},
        {QStringLiteral("http://127.0.0.1:8123/"), QStringLiteral("http://127.0.0.1:8123")},
        {QStringLiteral(" https://updates.example.test/base// "), QStringLiteral("https://updates.example.test/base")},
        // The program has no update host of its own to fall back on.
        {QString(), QString()},
        {QStringLiteral("  "), QString()},
        {QStringLiteral("//"), QString()},
    };
    // The variable that once named the update host is no fallback either.
    setenv("VEZMORA_UPDATE_SERVER", "http://127.0.0.1:8123", 1);
    for (Case const& c : cases) {
        QString const expected =
            c.site.isEmpty() ? QString()
                             : c.site + QStringLiteral("/get_latestversion_mac.php") + expectedUpdateArguments();
        EXPECT_EQ(urls::newVersionDescription(c.host), expected) << c.host.toStdString();
    }
    // Without an argument the host comes from the settings, which are expected to be empty at this
    // point; the variable set above must not stand in for it.
    EXPECT_EQ(urls::newVersionDescription(), QString());
    unsetenv("VEZMORA_UPDATE_SERVER");
}

// Several threads build the same link at once, and each result has to equal the one made
// beforehand on the test's own thread.
TEST(NewVersionDescription, IsTheSameFromAnyThread)
{
    QString const host = QStringLiteral("http://127.0.0.1:8123");
    QString const expected = urls::newVersionDescription(host);
    // Sized before any thread starts and not resized later, so the references handed to the
    // threads stay valid. Each thread writes to an element of its own, which is why no lock is
    // needed.
    std::vector<QString> results(4);
    std::vector<std::thread> threads;
    for (QString& result : results) {
        threads.emplace_back([&result, &host] { result = urls::newVersionDescription(host); });
    }
    // Joining makes the results visible to this thread before they are read. It also has to happen
    // before the vector goes away, since destroying a thread that is still joinable ends the
    // program.
    for (std::thread& t : threads) {
        t.join();
    }
    for (QString const& result : results) {
        EXPECT_EQ(result, expected);
    }
}

// The scheme and host of a link, as "https://host[:port]".
QString siteOf(QString const& link)
{
    return QUrl(link).adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

// Runs without the fixture, so the host is not known in advance. It is taken from the first link
// and then required of the second, which proves that the two share a site.
TEST(EffectLinks, CatalogueAndTopDownloadsAreStoredLinksOfTheDownloadSite)
{
    QString const catalogue = urls::effectCatalogUrl();
    QString const site = siteOf(catalogue);
    // An empty link would make the later comparisons meaningless, so the scheme is required first
    // and the host right after it.
    ASSERT_TRUE(site.startsWith(QStringLiteral("http"))) << catalogue.toStdString();
    EXPECT_FALSE(QUrl(site).host().isEmpty()) << catalogue.toStdString();

    // The caller fills the catalogue number; the arguments of the installation are not added.
    EXPECT_EQ(catalogue, site + QStringLiteral("/effects/catalog/?cat_id=%1"));
    // arg() returns a filled copy and leaves the template unchanged. Only the filled form, ending
    // in "cat_id=12", can pass strict parsing.
    QUrl const filled(catalogue.arg(12), QUrl::StrictMode);
    ASSERT_TRUE(filled.isValid());
    EXPECT_EQ(QUrlQuery(filled).queryItemValue(QStringLiteral("cat_id")), QStringLiteral("12"));

    EXPECT_EQ(urls::topDownloadableEffectsUrl(), site + QStringLiteral("/effects/top_downloadable/"));
    // A second call must give the same template again, with the marker still in place after the
    // use above.
    EXPECT_EQ(urls::effectCatalogUrl(), catalogue);
}

// Takes the site from the link itself, so the test holds for whatever upload host is in force, and
// checks that the path and the common arguments follow it with nothing in between.
TEST(EffectLinks, NewLowerThirdPageIsOnTheUploadSiteWithTheProgramsArguments)
{
    QString const link = urls::createNewLowerThirdEffect();
    QString const site = siteOf(link);
    ASSERT_TRUE(site.startsWith(QStringLiteral("http"))) << link.toStdString();
    EXPECT_EQ(link, site + QStringLiteral("/effects/create?") + commonArguments());
    EXPECT_TRUE(QUrl(link, QUrl::StrictMode).isValid()) << link.toStdString();
}

} // namespace
