#include "core/facade/streaming.h"
#include "libcore/log/logger.h"
#include "libcore/network/web/delay_filter.h"
#include "libcore/settings/streaming_youtube.h"
#include "tests/libcore/network/web/notification/push_server.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/movie_probe.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/combo_box_choice.h"
#include "tests/ui/dialogs/rtmp_connect/connect_dialog_broadcast_fixture.h"
#include "tests/ui/dialogs/rtmp_connect/rows_browser.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/text_edit.h"
#include "ui/dialogs/rtmp_connect/i_description_widget.h"
#include "ui/dialogs/rtmp_connect/service_description.h"
#include "ui/dialogs/rtmp_connect/thumbnail_editor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextEdit>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

VZ_USE_TEST_MAIN(interface_application);

namespace dialog_end_to_end_test {

using connect_dialog_test::ConnectDialogBroadcast;
using connect_dialog_test::RTMPServers;
using connect_dialog_test::settingsFile;
using core::facade::StreamingAccount;
using core::facade::StreamingService;
using core::facade::StreamingServiceStatus;
using ui::controls::CheckBox;
using ui::controls::ComboBox;
using ui::dialogs::RTMPConnectDialog;

QJsonObject webAnswer(QString const& command, QJsonValue const& data, int times = -1)
{
    QJsonObject rule{{"command", command}, {"result", QJsonObject{{"status", "success"}, {"data", data}}}};
    if (times > 0)
        rule.insert("times", times);
    return rule;
}

// The dialog from a person's side: descriptions typed on its description page and saved, streams started from its
// rows to nginx on loopback with the ingest the web API stand-in answers, the sign-ins ended by the push stand-in.
class DialogEndToEnd : public ConnectDialogBroadcast
{
public:
    DialogEndToEnd()
    {
        // The push client connects only when a sign-in asks it to; its waits between steps are cut short.
        core::network::web::setDelayFilter([](char const* what, int ms) {
            // The start of the push client is put off by 1 << 30 ms, about twelve days, so it
            // never comes due within a test. The handshake keeps its real wait; any other wait is
            // capped, so 5000 ms becomes 20 and 10 ms stays 10.
            std::string const name(what);
            if (name == "push start")
                return 1 << 30;
            return name == "push handshake" ? ms : std::min(ms, 20);
        });
    }
    // The filter is set through a free function and not held by the fixture, so it is replaced by
    // an empty one here; otherwise it would go on shortening waits after the fixture is gone.
    ~DialogEndToEnd() override { core::network::web::setDelayFilter({}); }

    void SetUp() override
    {
        // The base comes first, since the settings reached through rtmp() are used right after it.
        ConnectDialogBroadcast::SetUp();
        clearTokens();
        // The YouTube editor's steps click check boxes, which toggles them, and pick entries by
        // index. The values checked afterwards hold only when the description starts from its
        // defaults.
        rtmp().getYoutubeSettings()->resetToDefault();
    }

    void TearDown() override
    {
        // Streams are stopped first and waited for while events run, then the tokens go, and the
        // base is torn down last. Clearing the tokens earlier would sign an account out while its
        // stream is still ending.
        for (StreamingAccount* const account : facades().streaming().accounts())
            account->deactivateStream();
        test_support::eventuallyRunningEvents(
            [&] {
                // One account that is not idle yet is enough to keep the wait going, for at most
                // 20 seconds.
                for (StreamingAccount* const account : facades().streaming().accounts())
                    if (account->status() != StreamingServiceStatus::Idle)
                        return false;
                return true;
            },
            20000);
        clearTokens();
        ConnectDialogBroadcast::TearDown();
    }

    void clearTokens()
    {
        // A null string as the token signs the service out; it is used before a test and after it,
        // so no sign-in carries over to the next one.
        rtmp().setFacebookToken(QString());
        rtmp().setTwitchToken(QString());
        rtmp().setYoutubeToken(QString());
    }

    StreamingAccount& account(StreamingService service) const { return facades().streaming().account(service); }
    int indexOf(StreamingService service) const { return RTMPConnectDialog::indexOfService(accounts(), service); }
    // The rows are in the same order as the accounts, so the account's index picks the row.
    // value() gives null for an index out of range, for example -1, where at() would assert.
    QWidget* serviceRow(StreamingService service) const { return servers()->serviceRows().value(indexOf(service)); }

    ui::dialogs::rtmp_connect::IDescriptionWidget* editor() const
    {
        // The editor belongs to the service whose description page is open, so ask for it after
        // openServiceToEdit() and not before.
        return part<ui::dialogs::rtmp_connect::ServiceDescription>(servers(), "serviceDescriptionPage")->editor();
    }

    void hoverAndClick(QWidget* row, QWidget* button)
    {
        // No real pointer is over the row, so the hover is played: the under-mouse attribute is
        // set, an Enter event is sent and the events are run. The row has thus reacted to the
        // hover before the button is clicked.
        row->setAttribute(Qt::WA_UnderMouse, true);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(row, &enter);
        QApplication::processEvents();
        clickOn(button);
    }

    // The service row's stream button, clicked; true once the row shows its running time.
    bool streamFromRow(StreamingService service)
    {
        // A missing row or a row without a stream button returns false at once, so the caller's
        // assertion fails here instead of a null pointer being used.
        QWidget* const item = serviceRow(service);
        if (!item || !streamButton(item))
            return false;
        hoverAndClick(item, streamButton(item));
        return test_support::eventuallyRunningEvents([&] { return showsRunningTime(item); }, 20000);
    }

    bool stopRow(StreamingService service)
    {
        // The same button starts and stops the stream, so this must be called while the stream
        // runs; on an idle row the click would start one. The wait is for the account's status and
        // not for the button's text.
        QWidget* const item = serviceRow(service);
        hoverAndClick(item, streamButton(item));
        return test_support::eventuallyRunningEvents(
            [&] { return account(service).status() == StreamingServiceStatus::Idle; }, 20000);
    }

    // The data of every "get_stream_info" the web API stand-in received.
    std::vector<QJsonObject> streamInfoRequests() const
    {
        // The request's JSON nests the values as command, then data. A request without them yields
        // an empty object, which still counts as a request in the result.
        std::vector<QJsonObject> found;
        for (test_support::WebApiRequest const& request : api.requests())
            if (request.command() == QLatin1String("get_stream_info"))
                found.push_back(request.json().value("command").toObject().value("data").toObject());
        return found;
    }

    std::vector<test_support::WebApiRequest> thumbnailUploads() const
    {
        std::vector<test_support::WebApiRequest> found;
        for (test_support::WebApiRequest const& request : api.requests())
            if (request.path.startsWith(QLatin1String("/upload/youtube/thumbnail/")))
                found.push_back(request);
        return found;
    }

    // YouTube's editor on the description page, every value changed from its default; Save stores them.
    void describeYoutube(QString const& thumbnailFile)
    {
        // An assertion that fails in this helper returns from the helper alone, before Save is
        // clicked. The description page then stays open, which a caller can see by checking that
        // the list page is back.
        QWidget* const e = editor();
        retype(part<ui::controls::LineEdit>(e, "youtubeTitle"), QStringLiteral("Night market walk"));
        QTextEdit* const text = part<ui::controls::TextEdit>(e, "youtubeDescription")->findChild<QTextEdit*>();
        ASSERT_NE(text, nullptr);
        // The characters are typed as key input, so the inner text edit needs the focus first.
        text->setFocus(Qt::MouseFocusReason);
        test_support::typeCharacters(text, QStringLiteral("Stalls and lanterns"));
        // The categories come from the web API after the editor opened. Until they are there the
        // box has at most one entry and "Music" cannot be found.
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return part<ComboBox>(e, "youtubeCategory")->count() > 1; }, 10000));
        // Entry 2 is the private setting, as the check after the stream request confirms.
        test_support::chooseInComboBox(part<ComboBox>(e, "youtubePrivacy"), 2);
        auto* const category = part<ComboBox>(e, "youtubeCategory");
        int music = -1;
        // Searches by the shown text, because the position of an entry depends on the answered
        // list. The index stays -1 when no entry is called "Music", and the assertion below stops
        // the helper then.
        for (int i = 0; i < category->count(); ++i)
            music = category->itemText(i) == QLatin1String("Music") ? i : music;
        ASSERT_GE(music, 0);
        test_support::chooseInComboBox(category, music);
        // Entry 2 stands for "not made for kids"; the request must then carry false.
        test_support::chooseInComboBox(part<ComboBox>(e, "youtubeMadeForKids"), 2);
        for (char const* name : {"youtubeLowLatency", "youtubeDvr", "youtubeEmbedding"})
            clickOn(part<CheckBox>(e, name));
        // The file name is handed to the thumbnail editor directly, so no file chooser has to be
        // operated.
        part<ui::dialogs::rtmp_connect::ThumbnailEditor>(e, "youtubeThumbnail")->setFilename(thumbnailFile);
        settle();
        clickOn(action());
    }

    test_support::WebApiServer api;
    test_support::PushServer push;
    rtmp_rows_test::PageOpener browser;
    test_support::TempFolder files;
};

// Each service: a description typed on the dialog's page and saved, then Stream from the service's row: the web
// API stand-in is asked for the stream with what was saved, and nginx gets the publisher under the key it answered.
TEST_F(DialogEndToEnd, StreamAsksForTheSavedDescriptionAndPublishesTheAnsweredKey)
{
    // One nginx serves the three services in turn; a publisher is told from the others by its key.
    test_support::NginxRtmpServer nginx;
    QString const ingest = QString::fromStdString(nginx.url("live"));
    QString const thumbnail = QString::fromStdString(files.str()) + QStringLiteral("/thumbnail.png");
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 200));
    ASSERT_TRUE(picture.save(thumbnail, "PNG"));

    struct Case
    {
        StreamingService service;
        char const* name;
        char const* key;
        QJsonObject answer;
        std::function<void()> describe;
        std::function<void(QJsonObject const&)> check;
    };
    core::facade::YoutubeDescription& youtube = facades().streaming().youtube();
    core::facade::FacebookDescription& facebook = facades().streaming().facebook();
    core::facade::TwitchDescription& twitch = facades().streaming().twitch();
    // The words expected in the request for the facade's values. at() throws for a value that is
    // not listed, so an unexpected privacy setting cannot pass unnoticed.
    static std::map<core::facade::YoutubePrivacy, QString> const youtubePrivacy{
        {core::facade::YoutubePrivacy::Public, "public"},
        {core::facade::YoutubePrivacy::Unlisted, "unlisted"},
        {core::facade::YoutubePrivacy::Private, "private"}};
    static std::map<core::facade::FacebookPrivacy, QString> const facebookPrivacy{
        {core::facade::FacebookPrivacy::Public, "EVERYONE"},
        {core::facade::FacebookPrivacy::Friends, "ALL_FRIENDS"},
        {core::facade::FacebookPrivacy::FriendsOfFriends, "FRIENDS_OF_FRIENDS"},
        {core::facade::FacebookPrivacy::OnlyMe, "SELF"}};
    // The lambdas capture the locals above by reference, so the cases can be used only within this
    // test.
    Case const cases[] = {
        {StreamingService::YouTube, "YouTube", "yt-e2e-key",
         QJsonObject{{"stream_url", ingest}, {"stream_key", "yt-e2e-key"}, {"stream_video_id", "vid-e2e"}},
         [&] { describeYoutube(thumbnail); },
         [&](QJsonObject const& sent) {
             EXPECT_EQ(sent.value("title").toString(), QStringLiteral("Night market walk"));
             EXPECT_EQ(sent.value("description").toString(), QStringLiteral("Stalls and lanterns"));
             // The choice is checked twice: against a fixed value in the facade, which shows that
             // Save stored it, and then in the request, which shows that the stored value was
             // sent.
             EXPECT_EQ(youtube.privacy(), core::facade::YoutubePrivacy::Private);
             EXPECT_EQ(sent.value("privacy").toString(), youtubePrivacy.at(youtube.privacy()));
             // "10" is the id that the scripted category list gives to "Music"; the id is stored
             // and sent, not the shown name.
             EXPECT_EQ(youtube.videoCategoryId(), QStringLiteral("10"));
             EXPECT_EQ(sent.value("category").toString(), youtube.videoCategoryId());
             EXPECT_EQ(youtube.madeForKids(), core::facade::YoutubeMadeForKids::NotMadeForKids);
             // Compared as a JSON value and not through toBool(): a missing key would read as
             // false there, while here it is undefined and differs from false.
             EXPECT_EQ(sent.value("made_for_kids"), QJsonValue(false));
             EXPECT_FALSE(youtube.isLowLatency());
             EXPECT_EQ(sent.value("low_latency"), QJsonValue(youtube.isLowLatency()));
             EXPECT_EQ(sent.value("enable_dvr"), QJsonValue(youtube.isDVREnabled()));
             EXPECT_EQ(sent.value("allow_embedding"), QJsonValue(youtube.isEmbeddingAllowed()));
             EXPECT_EQ(youtube.thumbnailFilename(), thumbnail);
             // The ninth value, the thumbnail, goes to the upload of the answered video.
             ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !thumbnailUploads().empty(); }));
             // "vid-e2e" is the stream_video_id of the scripted answer, so the upload has to wait
             // for that answer and use its id.
             EXPECT_TRUE(thumbnailUploads().front().path.endsWith(QLatin1String("/video_id/vid-e2e")));
         }},
        {StreamingService::Facebook, "Facebook", "fb-e2e-key",
         // The ingest is taken from the secure address; on loopback plain RTMP stands in for it.
         QJsonObject{{"id", "fb-live-1"},
                     {"stream_url", ingest + QStringLiteral("/fb-e2e-key")},
                     {"secure_stream_url", ingest + QStringLiteral("/fb-e2e-key")}},
         [&] {
             QWidget* const e = editor();
             retype(part<ui::controls::LineEdit>(e, "facebookTitle"), QStringLiteral("Harbour at dusk"));
             auto* const privacy = part<ComboBox>(e, "facebookDestination");
             // With more than two entries the last one is surely another than the first. It is
             // taken by position, and the check later requires only that the stored privacy is not
             // public.
             ASSERT_GT(privacy->count(), 2);
             test_support::chooseInComboBox(privacy, privacy->count() - 1);
             settle();
             clickOn(action());
         },
         [&](QJsonObject const& sent) {
             EXPECT_EQ(facebook.streamTitle(), QStringLiteral("Harbour at dusk"));
             EXPECT_EQ(sent.value("title").toString(), QStringLiteral("Harbour at dusk"));
             EXPECT_NE(facebook.privacy(), core::facade::FacebookPrivacy::Public);
             EXPECT_EQ(sent.value("privacy").toString(), facebookPrivacy.at(facebook.privacy()));
             // No page was chosen as the destination, so the key has to be absent altogether.
             EXPECT_FALSE(sent.contains("page_id"));
         }},
        {StreamingService::Twitch, "Twitch", "tw-e2e-key",
         QJsonObject{{"id", "tw-1"}, {"stream_url", ingest}, {"stream_key", "tw-e2e-key"}},
         [&] {
             QWidget* const e = editor();
             retype(part<ui::controls::LineEdit>(e, "twitchTitle"), QStringLiteral("Speedrun, any %"));
             retype(part<ui::controls::LineEdit>(e, "twitchGame"), QStringLiteral("Chess"));
             clickOn(action());
         },
         [&](QJsonObject const& sent) {
             // The fixed text is compared with the stored value first; the request can then be
             // compared with the stored value.
             EXPECT_EQ(twitch.title(), QStringLiteral("Speedrun, any %"));
             EXPECT_EQ(twitch.game(), QStringLiteral("Chess"));
             EXPECT_EQ(sent.value("title").toString(), twitch.title());
             EXPECT_EQ(sent.value("game").toString(), twitch.game());
         }},
    };
    rtmp().setYoutubeToken(QStringLiteral("YT-E2E-TOKEN"));
    rtmp().setFacebookToken(QStringLiteral("FB-E2E-TOKEN"));
    rtmp().setTwitchToken(QStringLiteral("TW-E2E-TOKEN"));
    RTMPConnectDialog& dialog = open();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The services ask with the same command, so the script is replaced for each case to give
        // that service's own answer. The category list is used by YouTube's editor.
        api.setScript(
            {webAnswer("get_stream_info", c.answer),
             QJsonObject{{"command", "get_video_categories_from_youtube"},
                         {"youtube_categories", QJsonArray{QJsonArray{"2", "Autos"}, QJsonArray{"10", "Music"}}}}});
        // Without this the second case would find the first one's request too, and the check for
        // exactly one would fail.
        api.clearRequests();
        // A token that was set reaches its account through the event loop, so the description page
        // is opened only after the account has it.
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return account(c.service).hasToken(); }));
        dialog.openServiceToEdit(indexOf(c.service));
        settle();
        ASSERT_EQ(servers()->currentPage(), RTMPServers::DescriptionPage);
        c.describe();
        // A page that refuses its values stays open, so the list page shows that Save went
        // through.
        ASSERT_EQ(servers()->currentPage(), RTMPServers::ListPage);

        ASSERT_TRUE(streamFromRow(c.service)) << nginx.errorLog();
        // Facebook's answer carries the key as the last part of the address, the two others in a
        // field of its own. In either form nginx must log it as the publish name.
        EXPECT_TRUE(nginx.waitForLog("publish: name='" + std::string(c.key) + "'")) << nginx.errorLog();
        std::vector<QJsonObject> const sent = streamInfoRequests();
        ASSERT_EQ(sent.size(), 1u);
        c.check(sent.front());
        // The stream is ended and its publisher gone before the next case starts, so two cases
        // never publish at the same time.
        ASSERT_TRUE(stopRow(c.service));
        EXPECT_TRUE(nginx.waitForPublisherGone(c.key)) << nginx.errorLog();
    }
}

// The thumbnail chosen in YouTube's editor reaches the upload byte for byte.
TEST_F(DialogEndToEnd, TheChosenThumbnailsBytesReachTheUploadUnchanged)
{
    test_support::NginxRtmpServer nginx;
    QString const thumbnail = QString::fromStdString(files.str()) + QStringLiteral("/chosen.png");
    // Noise, so that the file is not a few bytes a re-encoding would reproduce.
    QImage picture(320, 180, QImage::Format_RGB32);
    // A linear congruential generator in 32-bit arithmetic, which wraps around as defined for
    // unsigned values. The fixed seed gives the same picture on each run.
    quint32 seed = 12345;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            // The shift drops the lowest eight bits, the least random ones of such a generator,
            // and leaves 24 bits for red, green and blue.
            picture.setPixel(x, y, seed >> 8);
        }
    ASSERT_TRUE(picture.save(thumbnail, "PNG"));
    QFile file(thumbnail);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const bytes = file.readAll();
    // Noise hardly compresses: 320 x 180 pixels of three bytes are 172800 bytes, so the file stays
    // well above this bound. A smaller one would mean that the picture is not the noise intended.
    ASSERT_GT(bytes.size(), 100000);

    api.setScript(
        {webAnswer("get_stream_info", QJsonObject{{"stream_url", QString::fromStdString(nginx.url())},
                                                  {"stream_key", "yt-thumb-key"},
                                                  {"stream_video_id", "vid-thumb"}}),
         QJsonObject{{"command", "get_video_categories_from_youtube"},
                     {"youtube_categories", QJsonArray{QJsonArray{"2", "Autos"}, QJsonArray{"10", "Music"}}}}});
    rtmp().setYoutubeToken(QStringLiteral("YT-THUMB-TOKEN"));
    // The token has to be on the account before the dialog opens the service's page and streams
    // from its row.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return account(StreamingService::YouTube).hasToken(); }));
    RTMPConnectDialog& dialog = open();
    dialog.openServiceToEdit(indexOf(StreamingService::YouTube));
    settle();
    describeYoutube(thumbnail);
    ASSERT_TRUE(streamFromRow(StreamingService::YouTube)) << nginx.errorLog();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !thumbnailUploads().empty(); }));
    std::vector<test_support::WebApiRequest> const uploads = thumbnailUploads();
    // Exactly one upload is expected, so a repeated one fails here too.
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads.front().method, QStringLiteral("POST"));
    EXPECT_EQ(uploads.front().contentType, QStringLiteral("image/png"));
    EXPECT_EQ(uploads.front().body.size(), bytes.size());
    // The byte arrays are compared inside EXPECT_TRUE, so a failure prints the message and not
    // both files.
    EXPECT_TRUE(uploads.front().body == bytes) << "the uploaded thumbnail differs from the chosen file";
    ASSERT_TRUE(stopRow(StreamingService::YouTube));
}

// The text as UTF-8 and as UTF-16LE bytes, and, for the settings file's dump, which prints stored strings as
// hexadecimal blobs, those bytes and the store's own UTF-16BE ones in hexadecimal digits.
bool holds(QByteArray const& haystack, QString const& secret)
{
    QByteArray little;
    QByteArray big;
    // For "K", U+004B, the little-endian bytes are 4b 00 and the big-endian ones 00 4b.
    for (QChar const ch : secret) {
        little.append(char(ch.unicode() & 0xff));
        little.append(char(ch.unicode() >> 8));
        big.append(char(ch.unicode() >> 8));
        big.append(char(ch.unicode() & 0xff));
    }
    QByteArray const utf8 = secret.toUtf8();
    // toHex() writes lower-case digits, so the haystack is lowered for the hexadecimal searches:
    // X'004B' in a dump matches 004b. The plain searches use the haystack as it is and respect
    // case.
    QByteArray const lower = haystack.toLower();
    return haystack.contains(utf8) || haystack.contains(little) || lower.contains(utf8.toHex()) ||
           lower.contains(little.toHex()) || lower.contains(big.toHex());
}

QByteArray filesUnder(QString const& folder)
{
    QByteArray all;
    // Hidden files and subfolders are included, so the search covers whatever lies below the
    // folder.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

QString signedInMark(char const* push)
{
    return QDir::homePath() + QStringLiteral("/signed-in-") + QLatin1String(push);
}

// After the three sign-ins (tokens from the stand-ins), a YouTube stream with a thumbnail and a stream to a custom
// server with a key and a password, none of the secrets is in the settings file's dump, the log files, or what the
// process printed.
TEST_F(DialogEndToEnd, SecretsStayOutOfTheStoreTheLogsAndTheOutput)
{
    // A service with the command of the push message that ends its sign-in, and the token its
    // sign-in is answered with.
    struct SignIn
    {
        StreamingService service;
        char const* push;
        QString token;
    } const signIns[] = {
        {StreamingService::Facebook, "get_stream_info", QStringLiteral("FBSECRETtoken7731")},
        {StreamingService::YouTube, "get_stream_info_youtube", QStringLiteral("YTSECRETtoken5520")},
        {StreamingService::Twitch, "get_stream_info_twitch", QStringLiteral("TWSECRETtoken9043")},
    };
    // Each secret is a text of its own that nothing else would contain, so a hit in the later
    // searches names the value that was found.
    QString const loginToken = QStringLiteral("LOGINSECRETonce3b7e");
    QString const pushRecord = QStringLiteral("PUSHSECRETrecord5521");
    QString const streamKey = QStringLiteral("KEYSECRETcustom4410");
    QString const password = QStringLiteral("PWSECRETcustom8812");
    QString const answeredKey = QStringLiteral("KEYSECRETanswered6063");
    test_support::NginxRtmpServer nginx;
    test_support::TempFolder logs;
    // A copy of the logger's global settings, put back after the run, since the test's logger is
    // started with a folder of its own.
    P7::Logger::Options const saved = P7::Logger::getConfig();
    // What the process prints is captured for the whole run, also when a step fails; gtest reports the failure
    // once the capture ended.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The steps run in a lambda because a failed assertion returns from the enclosing function.
    // This way it leaves the lambda alone, and the capture is still ended and the settings are
    // restored below.
    [&] {
        // Lives until the lambda ends, so it is destroyed before the log folder is read.
        P7::Logger logger({{"/P7.Dir", logs.str()}});
        // One push connection serves the three sign-ins: each service's message goes once the test saw its
        // sign-in page opened.
        QJsonArray steps{QJsonObject{{"wait_text", 1}}};
        // Adds two steps for each service, wait for its mark and then send its message, which
        // makes seven with the first. The steps run in order, so the sign-ins below must follow
        // the order of this array.
        for (SignIn const& s : signIns) {
            steps.append(QJsonObject{{"wait_file", signedInMark(s.push)}});
            steps.append(QJsonObject{{"send", QJsonObject{{"type", "service"}, {"command", s.push}}}});
        }
        push.setScript(QJsonObject{{"default", QJsonObject{{"steps", steps}}}});
        open();
        for (SignIn const& s : signIns) {
            SCOPED_TRACE(s.push);
            // The token request is the same command for the three services, so the script is set
            // anew before each login to answer with that service's token.
            api.setScript(
                {webAnswer("get_hmac_token", QJsonObject{{"url", push.url()},
                                                         {"token", pushRecord},
                                                         {"exp_time", "2031-01-01T00:00:00Z"},
                                                         {"uid", "u-1"}}),
                 webAnswer("get_streaming_tokens", QJsonObject{{"login_token", loginToken}, {"token", s.token}})});
            // The pages opened so far; this sign-in must add exactly one.
            int const n = browser.pages.size();
            QWidget* const item = serviceRow(s.service);
            ASSERT_NE(item, nullptr);
            auto* const login = part<QWidget>(item, "loginButton");
            ASSERT_NE(login, nullptr);
            hoverAndClick(item, login);
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return browser.pages.size() == n + 1; }, 20000));
            QFile mark(signedInMark(s.push));
            // Creating the file lets the push script go on to its message. It must not exist
            // before the page was opened, or the message could come ahead of the sign-in it
            // belongs to.
            ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
            mark.close();
            // The token comes with the sign-in page; the sign-in ends with the push message.
            ASSERT_TRUE(test_support::eventuallyRunningEvents(
                [&] {
                    // The page count is checked again, so a sign-in that opened a second page on
                    // its way does not pass.
                    return account(s.service).hasToken() &&
                           account(s.service).status() == StreamingServiceStatus::Idle && browser.pages.size() == n + 1;
                },
                20000));
        }
        // A service stream too: its answered key, and the thumbnail upload, whose address carries the token.
        QString const thumbnail = QString::fromStdString(files.str()) + QStringLiteral("/secret-test.png");
        QImage picture(32, 18, QImage::Format_RGB32);
        picture.fill(QColor(10, 120, 60));
        ASSERT_TRUE(picture.save(thumbnail, "PNG"));
        // Set in the facade directly, as the editor plays no part in this test; the stream's start
        // then has a picture to upload.
        facades().streaming().youtube().setThumbnailFilename(thumbnail);
        api.setScript({webAnswer("get_stream_info", QJsonObject{{"stream_url", QString::fromStdString(nginx.url())},
                                                                {"stream_key", answeredKey},
                                                                {"stream_video_id", "vid-secret"}})});
        ASSERT_TRUE(streamFromRow(StreamingService::YouTube)) << nginx.errorLog();
        EXPECT_TRUE(nginx.waitForLog("publish: name='" + answeredKey.toStdString() + "'")) << nginx.errorLog();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !thumbnailUploads().empty(); }));
        ASSERT_TRUE(stopRow(StreamingService::YouTube));

        // Created with an empty key; the secret key and the login data are filled in next, before
        // the server is stored.
        core::facade::RtmpServer custom = server("srv-secret", "Guarded", nginx.url("live"), "");
        custom.streamKey = streamKey;
        custom.accessRequired = true;
        custom.login = QStringLiteral("operator");
        custom.password = password;
        ASSERT_TRUE(facades().settings().rtmpServers().setServers({custom}));
        // The rows are rebuilt after the stored list changed, so row 0 exists only once this wait
        // is over.
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return servers()->customServerRows().size() == 1; }));
        clickStream(0);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return showsRunningTime(row(0)); }, 20000))
            << nginx.errorLog();
        EXPECT_TRUE(nginx.waitForLog("publish: name='" + streamKey.toStdString() + "'")) << nginx.errorLog();
        // The second click on the same button stops the stream; the text "Stream" on it shows that
        // the row is ready to start again.
        clickStream(0);
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return streamButton(row(0))->text() == QStringLiteral("Stream"); }, 20000));
        // Closed while the logger still runs, so what the dialog logs on closing is searched too.
        shownDialog.reset();
        settle();
    }();
    // Needed when an assertion left the lambda early with the dialog still open; after a full run
    // there is nothing left to close.
    shownDialog.reset();
    P7::Logger::getConfig() = saved;
    // Fetching the captured text also ends the capture, so this comes before anything is printed
    // again.
    QByteArray const out = QByteArray::fromStdString(testing::internal::GetCapturedStdout());
    QByteArray const err = QByteArray::fromStdString(testing::internal::GetCapturedStderr());
    if (HasFailure())
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout); // gtest's report of the failed step
    // After a fatal failure some of the steps did not run, and a search for secrets that were
    // never used would prove nothing.
    if (HasFatalFailure())
        return;
    QByteArray const dump = QByteArray::fromStdString(test_support::sqlite3Cli(settingsFile().toStdString(), ".dump"));
    // The decoded records once the logger's last trace let go, and every file's bytes as they are.
    QByteArray const logged = QByteArray::fromStdString(test_support::textLoggedInto(logs.path())) +
                              filesUnder(QString::fromStdString(logs.str()));
    // An empty dump would hold no secret and pass the searches below without showing anything.
    ASSERT_FALSE(dump.isEmpty());
    // The searches reach what is there: the server's name is both stored and logged.
    EXPECT_TRUE(holds(dump, QStringLiteral("Guarded")));
    // Without a known text that is found, a search that reads the wrong folder or the wrong
    // encoding would look like a success.
    EXPECT_TRUE(holds(logged, QStringLiteral("Guarded")));

    QStringList secrets{loginToken, pushRecord, streamKey, answeredKey, password};
    for (SignIn const& s : signIns)
        secrets << s.token;
    struct Place
    {
        char const* name;
        // A reference, so the byte arrays declared above must outlive the table.
        QByteArray const& bytes;
    } const places[] = {{"sqlite3 .dump", dump}, {"log files", logged}, {"stdout", out}, {"stderr", err}};
    // Four places are searched for eight secrets, the five above and the three tokens.
    for (Place const& place : places)
        for (QString const& secret : secrets)
            EXPECT_FALSE(holds(place.bytes, secret)) << secret.toStdString() << " in " << place.name;
}

// Bits per second of one stream of the recording between two times, from ffprobe's packet list.
double measuredRate(QString const& recording, char const* stream, double from, double to)
{
    // Prints one line for each packet of the stream with its time in seconds and its size in
    // bytes, without a section name, for example "1.024,4210".
    test_support::CommandResult const listed =
        test_support::runCommand({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                  "packet=pts_time,size", "-of", "csv=p=0", recording.toStdString()});
    double bytes = 0;
    double first = -1, last = -1;
    for (QString const& line : QString::fromStdString(listed.output).split('\n', Qt::SkipEmptyParts)) {
        QStringList const fields = line.split(',');
        if (fields.size() < 2)
            continue;
        double const time = fields[0].toDouble();
        // The range includes its start and excludes its end. A time that is not a number reads as
        // 0 and so is left out by a start above 0.
        if (time < from || time >= to)
            continue;
        bytes += fields[1].toDouble();
        // -1 marks that no packet was taken yet, so the first one in the range sets the start.
        first = first < 0 ? time : first;
        last = time;
    }
    // The span runs between the packets found, not between the limits asked for: 735000 bytes from
    // 1.0 to 5.9 seconds give 735000 * 8 / 4.9 = 1200000. With fewer than two different times the
    // result is 0, which avoids a division by zero.
    return last > first ? bytes * 8 / (last - first) : 0;
}

// The encoder's bit rates set on the Streaming Settings page reach nginx's recording of a custom row's stream.
TEST_F(DialogEndToEnd, TheStreamCarriesTheBitRatesOfTheStreamingSettingsPage)
{
    test_support::NginxRtmpServer nginx;
    open();
    clickOn(settingsLink());
    ASSERT_EQ(servers()->currentPage(), RTMPServers::EncoderPage);
    retype(part<ui::controls::LineEdit>(servers(), "videoBitrate"), QStringLiteral("1200"));
    auto* const audio = part<ComboBox>(servers(), "audioBitrate");
    // Looks up the entry by its stored number and not by its text, so the wording does not matter.
    // findData() gives -1 when there is none.
    int const index = audio->findData(96u);
    ASSERT_GE(index, 0);
    test_support::chooseInComboBox(audio, index);
    settle();
    clickOn(action());
    ASSERT_EQ(servers()->currentPage(), RTMPServers::ListPage);
    // Confirms that Save stored both values before the stream starts, so a wrong rate measured
    // later points to the encoding and not to the page.
    EXPECT_EQ(encoder().videoBitrate(), 1200u);
    EXPECT_EQ(encoder().audioBitrate(), 96u);

    ASSERT_TRUE(
        facades().settings().rtmpServers().setServers({server("srv-rate", "Rates", nginx.url("live"), "rate")}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return servers()->customServerRows().size() == 1; }));
    clickStream(0);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return showsRunningTime(row(0)); }, 20000))
        << nginx.errorLog();
    // The measurement reads up to second 6 of the recording, so the stream must run past that;
    // 7000 ms leaves a second to spare.
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return stream(QStringLiteral("srv-rate"))->durationMs > 7000; }, 20000));
    clickStream(0);
    // The recording is read only after nginx saw the publisher leave, when no more packets are
    // added to it.
    ASSERT_TRUE(nginx.waitForPublisherGone("rate")) << nginx.errorLog();

    QString const recording = QString::fromStdString(nginx.recording("rate").string());
    test_support::movie::MovieInfo const info = test_support::movie::probe(recording);
    ASSERT_TRUE(info.readable) << info.error.toStdString();
    EXPECT_EQ(info.video.codec, QStringLiteral("h264"));
    EXPECT_EQ(info.audio.codec, QStringLiteral("aac"));
    // From the second second on, past the encoder's start.
    double const video = measuredRate(recording, "v:0", 1.0, 6.0);
    double const sound = measuredRate(recording, "a:0", 1.0, 6.0);
    // The page takes kilobits per second and the measurement gives bits. Ten percent either way is
    // allowed: 1080000 to 1320000 for the video and 86400 to 105600 for the sound.
    EXPECT_NEAR(video, 1200e3, 120e3);
    EXPECT_NEAR(sound, 96e3, 9.6e3);
}

} // namespace dialog_end_to_end_test
