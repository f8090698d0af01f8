#include "libcore/network/web/api/get_facebook_stream_destinations_command.h"
#include "libcore/network/web/api/get_facebook_stream_info_command.h"
#include "libcore/network/web/api/get_twitch_game_name_list.h"
#include "libcore/network/web/api/get_twitch_server_list_command.h"
#include "libcore/network/web/api/get_twitch_stream_info_command.h"
#include "libcore/network/web/api/get_youtube_stream_info_command.h"
#include "libcore/network/web/api/get_youtube_video_categories_command.h"
#include "libcore/network/web/api/stream_options.h"
#include "libcore/network/web/api/upload_youtube_thumbnail_command.h"

#include "libcore/network/manager.h"
#include "libcore/settings/network.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace api = core::network::web::api;

using api::BaseCommand;
using api::YoutubeMadeForKids;
using api::YoutubePrivacy;
using api::facebook::Privacy;
using api::facebook::StreamDestination;
using api::facebook::StreamDestinationType;
using test_support::WebApiServer;

namespace {

QJsonObject json(char const* text)
{
    QJsonParseError error;
    QJsonDocument const document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

class StreamingCommands : public ::testing::Test
{
protected:
    StreamingCommands() : manager_(&network_) {}

    // Starts the command and runs the event loop until it finished; false when it did not within the time.
    bool run(BaseCommand& command)
    {
        QSignalSpy finished(&command, &BaseCommand::finished);
        if (!command.start(&manager_))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (finished.count() == 0 && timer.elapsed() < 10000)
            finished.wait(50);
        return finished.count() == 1 && !command.isRunning();
    }

    // Runs the command against the stand-in answering its word with data, and checks that it was posted once.
    void runAnswered(BaseCommand& command, QString const& word, char const* data)
    {
        server_.answerSuccess(word, json(data));
        ASSERT_TRUE(run(command));
        ASSERT_EQ(command.error(), api::Success);
        ASSERT_EQ(server_.requests().size(), 1u);
    }

    WebApiServer server_;
    core::settings::Network network_;
    core::network::Manager manager_;
};

api::StreamParams facebookParams(StreamDestinationType type, Privacy privacy)
{
    api::StreamParams params;
    params.destinationType = type;
    params.privacy = privacy;
    params.destination = {QStringLiteral("481516"), QStringLiteral("Band practice")};
    params.title = QStringLiteral("Live \"now\"");
    params.description = QString();
    return params;
}

QByteArray imageBytes(char const* format)
{
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

struct RequestCase
{
    char const* name;
    std::function<std::unique_ptr<BaseCommand>()> make;
    char const* word;
    char const* data; // the whole request "data", as JSON
};

TEST_F(StreamingCommands, EachCommandPostsItsWordAndDataWithAnEmptyAccessToken)
{
    RequestCase const cases[] = {
        {"destinations, all",
         [] { return std::make_unique<api::GetFacebookStreamDestinationsCommand>(QStringLiteral("fb")); },
         "get_social_pages", R"({"token": "fb", "type": "all"})"},
        {"destinations, groups",
         [] {
             return std::make_unique<api::GetFacebookStreamDestinationsCommand>(QStringLiteral("fb"),
                                                                                StreamDestinationType::Groups);
         },
         "get_social_pages", R"({"token": "fb", "type": "groups"})"},
        {"destinations, timeline",
         [] {
             return std::make_unique<api::GetFacebookStreamDestinationsCommand>(QStringLiteral("fb"),
                                                                                StreamDestinationType::Timeline);
         },
         "get_social_pages", R"({"token": "fb", "type": ""})"},
        {"facebook stream, group",
         [] {
             return std::make_unique<api::GetFacebookStreamInfoCommand>(
                 QStringLiteral("fb"), facebookParams(StreamDestinationType::Groups, Privacy::Self));
         },
         "get_stream_info",
         R"({"token": "fb", "streaming_service": "facebook", "title": "Live \"now\"", "description": "",
             "type": "groups", "page_id": "481516"})"},
        {"facebook stream, page",
         [] {
             return std::make_unique<api::GetFacebookStreamInfoCommand>(
                 QStringLiteral("fb"), facebookParams(StreamDestinationType::Accounts, Privacy::Everyone));
         },
         "get_stream_info",
         R"({"token": "fb", "streaming_service": "facebook", "title": "Live \"now\"", "description": "",
             "type": "accounts", "page_id": "481516"})"},
        {"facebook stream, timeline",
         [] {
             return std::make_unique<api::GetFacebookStreamInfoCommand>(
                 QStringLiteral("fb"), facebookParams(StreamDestinationType::Timeline, Privacy::FriendsOfFriends));
         },
         "get_stream_info",
         R"({"token": "fb", "streaming_service": "facebook", "title": "Live \"now\"", "description": "",
             "privacy": "FRIENDS_OF_FRIENDS"})"},
        {"twitch games",
         [] {
             return std::make_unique<api::GetTwitchGameNameListCommand>(QStringLiteral("tw"), QStringLiteral("Mine"));
         },
         "get_game_from_twitch", R"({"token": "tw", "game": "Mine"})"},
        {"twitch servers", [] { return std::make_unique<api::GetTwitchServerListCommand>(QStringLiteral("tw")); },
         "get_list_servers_from_twitch", R"({"token": "tw"})"},
        {"twitch stream, nothing set",
         [] { return std::make_unique<api::GetTwitchStreamInfoCommand>(QStringLiteral("tw")); }, "get_stream_info",
         R"({"token": "tw"})"},
        {"twitch stream, title set empty",
         [] {
             auto command = std::make_unique<api::GetTwitchStreamInfoCommand>(QStringLiteral("tw"));
             command->setTitle(QString());
             return command;
         },
         "get_stream_info", R"({"token": "tw", "title": ""})"},
        {"twitch stream, title and game",
         [] {
             auto command = std::make_unique<api::GetTwitchStreamInfoCommand>(QStringLiteral("tw"));
             command->setTitle(QStringLiteral("Speedrun"));
             command->setGame(QStringLiteral("Chess"));
             return command;
         },
         "get_stream_info", R"({"token": "tw", "title": "Speedrun", "game": "Chess"})"},
        {"youtube stream, defaults",
         [] { return std::make_unique<api::GetYoutubeStreamInfoCommand>(QStringLiteral("yt")); }, "get_stream_info",
         R"({"token": "yt", "streaming_service": "youtube", "privacy": "public", "low_latency": false,
             "enable_dvr": false, "allow_embedding": false})"},
        {"youtube stream, everything set",
         [] {
             auto command = std::make_unique<api::GetYoutubeStreamInfoCommand>(QStringLiteral("yt"));
             command->setTitle(QStringLiteral("Title"));
             command->setDescription(QStringLiteral("About"));
             command->setPrivacy(YoutubePrivacy::Unlisted);
             command->setVideoCategoryId(QStringLiteral("20"));
             command->setMadeForKids(YoutubeMadeForKids::MadeForKids);
             command->setLowLatency(true);
             command->setDVREnabled(true);
             command->setAllowEmbedding(true);
             return command;
         },
         "get_stream_info",
         R"({"token": "yt", "streaming_service": "youtube", "title": "Title", "description": "About",
             "privacy": "unlisted", "category": "20", "made_for_kids": true, "low_latency": true,
             "enable_dvr": true, "allow_embedding": true})"},
        {"youtube stream, no category chosen, not for kids",
         [] {
             auto command = std::make_unique<api::GetYoutubeStreamInfoCommand>(QStringLiteral("yt"));
             command->setVideoCategoryId(QStringLiteral("-1"));
             command->setMadeForKids(YoutubeMadeForKids::NotMadeForKids);
             command->setPrivacy(YoutubePrivacy::Private);
             command->setAllowEmbedding(true);
             return command;
         },
         "get_stream_info",
         R"({"token": "yt", "streaming_service": "youtube", "privacy": "private", "made_for_kids": false,
             "low_latency": false, "enable_dvr": false, "allow_embedding": true})"},
        {"youtube stream, empty category, privacy outside the table",
         [] {
             auto command = std::make_unique<api::GetYoutubeStreamInfoCommand>(QStringLiteral("yt"));
             command->setVideoCategoryId(QString());
             command->setPrivacy(static_cast<YoutubePrivacy>(5));
             return command;
         },
         "get_stream_info",
         R"({"token": "yt", "streaming_service": "youtube", "low_latency": false, "enable_dvr": false,
             "allow_embedding": false})"},
        {"youtube categories",
         [] { return std::make_unique<api::GetYouTubeVideoCategoriesCommand>(QStringLiteral("yt")); },
         "get_video_categories_from_youtube", R"({"token": "yt"})"},
    };
    for (RequestCase const& c : cases) {
        SCOPED_TRACE(c.name);
        server_.clearRequests();
        std::unique_ptr<BaseCommand> command = c.make();
        ASSERT_TRUE(run(*command));
        EXPECT_EQ(command->error(), api::Success);
        auto const requests = server_.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, "/api");
        QJsonObject const body = requests[0].json();
        EXPECT_EQ(body.value("access_token"), QJsonValue(QString(""))) << requests[0].body.toStdString();
        EXPECT_TRUE(body.value("client").isObject());
        EXPECT_EQ(body.value("command").toObject(),
                  (QJsonObject{{"type", QString::fromLatin1(c.word)}, {"data", json(c.data)}}))
            << requests[0].body.toStdString();
        EXPECT_EQ(body.size(), 3);
    }
}

TEST_F(StreamingCommands, FacebookDestinationsComeByTypeInOrderAndWithoutIdlessEntries)
{
    char const* const answer = R"({
        "accounts": [{"id": "p1", "name": "My shop"}],
        "groups": [{"id": "g1", "name": "Choir"}, {"name": "no id"}, {"id": "", "name": "empty id"}, 7,
                   {"id": "g2"}],
        "extra": [{"id": "x", "name": "unknown type"}]
    })";
    using Result = api::GetFacebookStreamDestinationsCommand::Result;
    using Destinations = api::GetFacebookStreamDestinationsCommand::Destinations;
    Destinations const groups{{"g1", "Choir"}, {"g2", ""}};
    Destinations const accounts{{"p1", "My shop"}};
    struct Case
    {
        char const* name;
        std::function<api::GetFacebookStreamDestinationsCommand*()> make;
        Result expected;
    } const cases[] = {
        {"all", [] { return new api::GetFacebookStreamDestinationsCommand("fb"); },
         Result{{StreamDestinationType::Groups, groups},
                {StreamDestinationType::Events, {}},
                {StreamDestinationType::Accounts, accounts}}},
        {"accounts",
         [] { return new api::GetFacebookStreamDestinationsCommand("fb", StreamDestinationType::Accounts); },
         Result{{StreamDestinationType::Accounts, accounts}}},
        {"events", [] { return new api::GetFacebookStreamDestinationsCommand("fb", StreamDestinationType::Events); },
         Result{{StreamDestinationType::Events, {}}}},
        {"timeline",
         [] { return new api::GetFacebookStreamDestinationsCommand("fb", StreamDestinationType::Timeline); }, Result{}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        server_.clearRequests();
        std::unique_ptr<api::GetFacebookStreamDestinationsCommand> command(c.make());
        runAnswered(*command, "get_social_pages", answer);
        EXPECT_EQ(command->result(), c.expected);
    }
}

TEST_F(StreamingCommands, StreamInformationIsReadFromTheAnswer)
{
    {
        api::GetFacebookStreamInfoCommand command("fb", facebookParams(StreamDestinationType::Timeline, Privacy::Self));
        runAnswered(command, "get_stream_info", R"({
            "id": "1234", "stream_url": "rtmp://live/key", "secure_stream_url": "rtmps://live/key",
            "stream_secondary_urls": ["rtmp://b/1", "", 5], "secure_stream_secondary_urls": ["rtmps://b/1"]})");
        EXPECT_EQ(command.id(), "1234");
        EXPECT_EQ(command.streamUrl(), "rtmp://live/key");
        EXPECT_EQ(command.secureStreamUrl(), "rtmps://live/key");
        // Every element counts, empty and non-text ones as empty texts.
        EXPECT_EQ(command.streamSecondaryUrls(), (QStringList{"rtmp://b/1", "", ""}));
        EXPECT_EQ(command.secureStreamSecondaryUrls(), QStringList{"rtmps://b/1"});
    }
    server_.clearRequests();
    {
        api::GetTwitchStreamInfoCommand command("tw");
        runAnswered(command, "get_stream_info", R"({
            "id": "77", "stream_url": "rtmp://live.twitch/app", "stream_key": "live_1_x",
            "list_stream_url": [{"name": "Europe", "url": "rtmp://eu"}, {"name": "Asia", "url": "rtmp://as"},
                                {"name": "Europe", "url": "rtmp://eu2"}]})");
        EXPECT_EQ(command.id(), "77");
        EXPECT_EQ(command.streamUrl(), "rtmp://live.twitch/app");
        EXPECT_EQ(command.streamKey(), "live_1_x");
        QMap<QString, QString> const servers{{"Asia", "rtmp://as"}, {"Europe", "rtmp://eu2"}};
        EXPECT_EQ(command.serverList(), servers);
        EXPECT_EQ(command.serverList().firstKey(), "Asia");
    }
    server_.clearRequests();
    {
        api::GetYoutubeStreamInfoCommand command("yt");
        command.setLowLatency(true);
        runAnswered(command, "get_stream_info",
                    R"({"stream_url": "rtmp://a.rtmp.youtube.com/live2", "stream_key": "abcd-efgh",
                        "stream_video_id": "dQw4w9WgXcQ"})");
        EXPECT_EQ(command.streamUrl(), "rtmp://a.rtmp.youtube.com/live2");
        EXPECT_EQ(command.streamKey(), "abcd-efgh");
        EXPECT_EQ(command.streamVideoId(), "dQw4w9WgXcQ");
        EXPECT_TRUE(command.isLowLatency());
    }
}

TEST_F(StreamingCommands, ListsOfTheStreamingWindow)
{
    {
        api::GetTwitchGameNameListCommand command("tw", "Min");
        runAnswered(command, "get_game_from_twitch", R"({"games": ["Minecraft", "", 3, "Mini Metro"]})");
        EXPECT_EQ(command.gameNamePart(), "Min");
        EXPECT_EQ(command.games(), (QStringList{"Minecraft", "Mini Metro"}));
    }
    server_.clearRequests();
    {
        api::GetTwitchServerListCommand command("tw");
        runAnswered(command, "get_list_servers_from_twitch", R"({"servers": [
            {"name": "US West", "url": "rtmp://usw/app"}, {"name": "EU", "url": "rtmp://eu/app"},
            {"name": "US West", "url": "rtmp://usw2/app"}]})");
        QMap<QString, QString> const expected{{"EU", "rtmp://eu/app"}, {"US West", "rtmp://usw2/app"}};
        EXPECT_EQ(command.getServerList(), expected);
    }
    server_.clearRequests();
    {
        api::GetYouTubeVideoCategoriesCommand command("yt");
        runAnswered(command, "get_video_categories_from_youtube", R"({"video_categories": [
            {"id": "20", "name": "Gaming"}, {"id": "10", "name": "Music"}, {"id": "2", "name": "Autos"},
            {"id": "10", "name": "Music & Sound"}]})");
        // Ordered as texts: "10" < "2" < "20".
        QMap<QString, QString> const expected{{"10", "Music & Sound"}, {"2", "Autos"}, {"20", "Gaming"}};
        EXPECT_EQ(command.categories(), expected);
        EXPECT_EQ(command.categories().keys(), (QStringList{"10", "2", "20"}));
    }
}

TEST_F(StreamingCommands, AnAnswerWithoutItsListsLeavesEverythingEmpty)
{
    for (QJsonValue const& data : {QJsonValue(QJsonObject()), QJsonValue(QJsonArray{1, 2}), QJsonValue("text")}) {
        server_.clearRequests();
        server_.setScript(QJsonArray{
            QJsonObject{{"result", QJsonObject{{"status", "success"}, {"data", data}}}},
        });
        api::GetFacebookStreamDestinationsCommand destinations("fb");
        api::GetTwitchServerListCommand servers("tw");
        api::GetTwitchGameNameListCommand games("tw", "x");
        api::GetYouTubeVideoCategoriesCommand categories("yt");
        api::GetYoutubeStreamInfoCommand youtube("yt");
        for (BaseCommand* command :
             std::initializer_list<BaseCommand*>{&destinations, &servers, &games, &categories, &youtube}) {
            ASSERT_TRUE(run(*command));
            EXPECT_EQ(command->error(), api::Success);
        }
        EXPECT_EQ(destinations.result().size(), 3);
        for (auto const& pair : destinations.result())
            EXPECT_TRUE(pair.second.isEmpty());
        EXPECT_TRUE(servers.getServerList().isEmpty());
        EXPECT_TRUE(games.games().isEmpty());
        EXPECT_TRUE(categories.categories().isEmpty());
        EXPECT_TRUE(youtube.streamKey().isEmpty());
    }
}

TEST_F(StreamingCommands, AFailedStreamRequestCarriesTheServicesMessageAndLink)
{
    struct Case
    {
        char const* name;
        std::function<api::BaseServiceCommand*()> make;
        char const* status;
        api::Error error;
    } const cases[] = {
        {"facebook",
         [] {
             return new api::GetFacebookStreamInfoCommand(
                 "fb", facebookParams(StreamDestinationType::Events, Privacy::Everyone));
         },
         "facebook_error", api::FacebookError},
        {"twitch", [] { return new api::GetTwitchStreamInfoCommand("tw"); }, "twitch_error", api::TwitchError},
        {"youtube", [] { return new api::GetYoutubeStreamInfoCommand("yt"); }, "youtube_error", api::YoutubeError},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        server_.answer("get_stream_info", QJsonObject{{"status", c.status},
                                                      {"data", QJsonObject{{"message", "Live streaming is not enabled"},
                                                                           {"url", "https://support.example/enable"},
                                                                           {"stream_url", "rtmp://not-for-you"}}}});
        std::unique_ptr<api::BaseServiceCommand> command(c.make());
        ASSERT_TRUE(run(*command));
        EXPECT_EQ(command->error(), c.error);
        EXPECT_EQ(command->errorMessage(), "Live streaming is not enabled");
        EXPECT_EQ(command->errorUrl(), "https://support.example/enable");
    }
    // A failed answer's data is no stream information.
    server_.answer("get_stream_info",
                   QJsonObject{{"status", "youtube_error"}, {"data", QJsonObject{{"stream_key", "k"}}}});
    api::GetYoutubeStreamInfoCommand youtube("yt");
    ASSERT_TRUE(run(youtube));
    EXPECT_EQ(youtube.error(), api::YoutubeError);
    EXPECT_TRUE(youtube.streamKey().isEmpty());
    EXPECT_TRUE(youtube.errorMessage().isEmpty());
}

TEST_F(StreamingCommands, TheThumbnailIsPostedAsItsOwnBytesWithTheTypeTheyShow)
{
    struct Case
    {
        char const* format;
        char const* mime;
    } const cases[] = {{"PNG", "image/png"}, {"JPEG", "image/jpeg"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.format);
        server_.clearRequests();
        QByteArray const bytes = imageBytes(c.format);
        api::UploadYoutubeThumbnailCommand command("y/t?k#1");
        command.setVideoId("dQw4w9WgXcQ");
        command.setThumbnail(bytes);
        ASSERT_TRUE(run(command));
        EXPECT_EQ(command.error(), api::Success);
        auto const requests = server_.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        // The token stays one path segment.
        EXPECT_EQ(requests[0].path, "/upload/youtube/thumbnail/token/y%2Ft%3Fk%231/video_id/dQw4w9WgXcQ");
        EXPECT_EQ(requests[0].contentType, c.mime);
        EXPECT_EQ(requests[0].body, bytes);
    }
}

TEST_F(StreamingCommands, WithoutAWebSiteTheThumbnailGoesNowhere)
{
    QByteArray const site = qgetenv("VZ_WEB_SITE");
    unsetenv("VZ_WEB_SITE");
    api::UploadYoutubeThumbnailCommand command("yt");
    command.setVideoId("v");
    command.setThumbnail(imageBytes("PNG"));
    ASSERT_TRUE(run(command));
    setenv("VZ_WEB_SITE", site.constData(), 1);
    EXPECT_EQ(command.error(), api::NetworkError);
    EXPECT_TRUE(server_.requests().empty());
}

// The service token travels in the body, and in the thumbnail's address; neither reaches the log, also when the
// service refuses the request and echoes the token back, or the upload fails.
TEST_F(StreamingCommands, TheServiceTokenNeverReachesTheLog)
{
    char const* const token = "SVC-SECRET-7";
    QJsonObject const echo{{"status", "error_token"}, {"data", QJsonObject{{"token", token}, {"message", "bad"}}}};
    std::string const logged = test_support::textLoggedBy([&] {
        std::vector<std::unique_ptr<BaseCommand>> commands;
        commands.push_back(std::make_unique<api::GetFacebookStreamDestinationsCommand>(token));
        commands.push_back(std::make_unique<api::GetFacebookStreamInfoCommand>(
            token, facebookParams(StreamDestinationType::Groups, Privacy::Self)));
        commands.push_back(std::make_unique<api::GetTwitchGameNameListCommand>(token, "x"));
        commands.push_back(std::make_unique<api::GetTwitchServerListCommand>(token));
        commands.push_back(std::make_unique<api::GetTwitchStreamInfoCommand>(token));
        commands.push_back(std::make_unique<api::GetYoutubeStreamInfoCommand>(token));
        commands.push_back(std::make_unique<api::GetYouTubeVideoCategoriesCommand>(token));
        for (auto const& command : commands) {
            server_.setScript(QJsonArray{QJsonObject{{"result", echo}}});
            ASSERT_TRUE(run(*command));
            EXPECT_EQ(command->error(), api::ErrorToken);
        }
        for (QJsonObject const& rule : {QJsonObject{{"result", echo}}, QJsonObject{{"status", 500}, {"text", "no"}}}) {
            server_.setScript(QJsonArray{rule});
            api::UploadYoutubeThumbnailCommand upload(token);
            upload.setVideoId("v");
            upload.setThumbnail(imageBytes("PNG"));
            ASSERT_TRUE(run(upload));
            EXPECT_NE(upload.error(), api::Success);
        }
    });
    EXPECT_EQ(server_.requests().size(), 9u);
    EXPECT_NE(logged.find("Send command type: get_stream_info"), std::string::npos);
    EXPECT_EQ(logged.find(token), std::string::npos) << logged;
}

TEST(StreamOptions, WebWords)
{
    using api::facebook::destinationToWebApiValue;
    using api::facebook::privacyToWebApiValue;
    EXPECT_TRUE(destinationToWebApiValue(StreamDestinationType::Timeline).isNull());
    EXPECT_EQ(destinationToWebApiValue(StreamDestinationType::Groups), "groups");
    EXPECT_EQ(destinationToWebApiValue(StreamDestinationType::Events), "events");
    EXPECT_EQ(destinationToWebApiValue(StreamDestinationType::Accounts), "accounts");
    EXPECT_EQ(privacyToWebApiValue(Privacy::Everyone), "EVERYONE");
    EXPECT_EQ(privacyToWebApiValue(Privacy::AllFriends), "ALL_FRIENDS");
    EXPECT_EQ(privacyToWebApiValue(Privacy::FriendsOfFriends), "FRIENDS_OF_FRIENDS");
    EXPECT_EQ(privacyToWebApiValue(Privacy::Self), "SELF");
    EXPECT_THROW(destinationToWebApiValue(static_cast<StreamDestinationType>(4)), std::logic_error);
    EXPECT_THROW(privacyToWebApiValue(static_cast<Privacy>(-1)), std::logic_error);

    StreamDestination const a{"1", "A"};
    EXPECT_TRUE(a == (StreamDestination{"1", "A"}));
    EXPECT_TRUE(a != (StreamDestination{"1", "a"}));
    EXPECT_TRUE(a != (StreamDestination{"2", "A"}));
}

// Reads one stored number (or nothing, for a failed read) back as each enumeration.
template <typename Enum> int readBack(std::optional<qint32> stored)
{
    QByteArray bytes;
    if (stored) {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << *stored;
    }
    QDataStream in(bytes);
    Enum value = static_cast<Enum>(1);
    in >> value;
    return int(value);
}

TEST(StreamOptions, StoredNumbersOutsideAnEnumerationReadAsItsFirstValue)
{
    struct Case
    {
        std::optional<qint32> stored;
        int privacy; // facebook::Privacy
        int youtube; // YoutubePrivacy
        int forKids; // YoutubeMadeForKids
    } const cases[] = {
        {0, 0, 0, 0}, {2, 2, 2, 2}, {3, 3, 0, 0}, {4, 0, 0, 0}, {7, 0, 0, 0}, {-1, 0, 0, 0}, {std::nullopt, 0, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.stored ? *c.stored : 999);
        EXPECT_EQ(readBack<Privacy>(c.stored), c.privacy);
        EXPECT_EQ(readBack<YoutubePrivacy>(c.stored), c.youtube);
        EXPECT_EQ(readBack<YoutubeMadeForKids>(c.stored), c.forKids);
    }

    // Written as one 32-bit integer in the stream's byte order.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << Privacy::Self << YoutubePrivacy::Unlisted << YoutubeMadeForKids::NotMadeForKids;
    EXPECT_EQ(bytes.toHex(), "000000030000000100000002");
}

} // namespace
