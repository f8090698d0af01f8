#include "libcore/network/web/api/create_channel_command.h"
#include "libcore/network/web/api/get_devices_command.h"
#include "libcore/network/web/api/get_hmac_token_command.h"
#include "libcore/network/web/api/get_profile_url_command.h"
#include "libcore/network/web/api/get_social_network_tokens_command.h"
#include "libcore/network/web/api/get_streaming_tokens_command.h"
#include "libcore/network/web/api/get_stun_hosts_command.h"
#include "tests/libcore/network/web/api/command_run.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QJsonArray>

VZ_USE_TEST_MAIN(core_application);

using namespace web_api_test;
using api::DeviceType;
using api::SocialNetwork;
using test_support::WebApiServer;

namespace {

class ChannelCommandRequests : public CommandRun
{
};
class ChannelCommandAnswers : public CommandRun
{
};

template <typename Command, typename... Args> std::function<std::unique_ptr<api::BaseCommand>()> commandOf(Args... args)
{
    return [=] { return std::make_unique<Command>(args...); };
}

// Each case against one stand-in, scripted afresh per case.
void runAnswers(std::function<bool(api::BaseCommand&)> const& run, AnswerCase const* begin, AnswerCase const* end)
{
    WebApiServer server;
    for (AnswerCase const* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        server.setScript(QJsonArray{QJsonObject{{"result", QJsonDocument::fromJson(c->result).object()}}});
        auto command = c->make();
        ASSERT_TRUE(run(*command));
        EXPECT_EQ(command->error(), c->error);
        c->check(*command);
    }
}

TEST_F(ChannelCommandRequests, EachCommandPostsItsEnvelope)
{
    RequestCase const cases[] = {
        {"channel", commandOf<api::CreateChannelCommand>(QStringLiteral("T-1"), QStringLiteral("phone-42")), "/api",
         R"({"access_token": "T-1", "command": {"type": "create_channel", "data": {"device_id": "phone-42"}}})"},
        {"devices", commandOf<api::GetDevicesCommand>(QStringLiteral("T-2")), "/api",
         R"({"access_token": "T-2", "command": {"type": "get_device_list"}})"},
        {"push token", commandOf<api::GetHMACTokenCommand>(QStringLiteral("T-3")), "/api",
         R"({"access_token": "T-3", "command": {"type": "get_hmac_token", "data": {"uid": "%UID%"}}})"},
        {"profile", commandOf<api::GetProfileUrlCommand>(QStringLiteral("T-4")), "/api",
         R"({"access_token": "T-4", "command": {"type": "get_profile_url"}})"},
        {"facebook tokens", commandOf<api::GetSocialNetworkTokensCommand>(SocialNetwork::Facebook), "/api",
         R"({"access_token": "", "command": {"type": "get_social_authorize_tokens",
             "data": {"uid": "%UID%", "social_service": "facebook"}}})"},
        {"twitter tokens", commandOf<api::GetSocialNetworkTokensCommand>(SocialNetwork::Twitter), "/api",
         R"({"access_token": "", "command": {"type": "get_social_authorize_tokens",
             "data": {"uid": "%UID%", "social_service": "twitter"}}})"},
        {"google tokens", commandOf<api::GetSocialNetworkTokensCommand>(SocialNetwork::GooglePlus), "/api",
         R"({"access_token": "", "command": {"type": "get_social_authorize_tokens",
             "data": {"uid": "%UID%", "social_service": "googleplus"}}})"},
        {"tokens of no known network", commandOf<api::GetSocialNetworkTokensCommand>(SocialNetwork(0)), "/api",
         R"({"access_token": "", "command": {"type": "get_social_authorize_tokens", "data": {"uid": "%UID%"}}})"},
        {"streaming tokens", commandOf<api::GetStreamingTokensCommand>(QStringLiteral("youtube")), "/api",
         R"({"access_token": "", "command": {"type": "get_streaming_tokens",
             "data": {"uid": "%UID%", "streaming_service": "youtube"}}})"},
        {"STUN hosts", commandOf<api::GetStunHostsCommand>(QStringLiteral("T-5")), "/api",
         R"({"access_token": "T-5", "command": {"type": "get_stun_hosts"}})"},
    };
    WebApiServer server;
    for (RequestCase const& c : cases) {
        auto command = c.make();
        ASSERT_TRUE(run(*command)) << c.name;
    }
    auto const requests = server.requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(requests[i].path, cases[i].path);
        EXPECT_EQ(requests[i].body.toStdString(), postedEnvelope(cases[i].topLevel).toStdString());
    }
}

TEST(DeviceRecords, TypesAndValidity)
{
    struct TypeCase
    {
        char const* word;
        DeviceType type;
    };
    TypeCase const types[] = {
        {"android", DeviceType::Android}, {"ios", DeviceType::Ios},      {"win", DeviceType::Windows},
        {"mac", DeviceType::Mac},         {"Mac", DeviceType::Unknown},  {"windows", DeviceType::Unknown},
        {"", DeviceType::Unknown},        {"mac ", DeviceType::Unknown},
    };
    for (TypeCase const& c : types)
        EXPECT_EQ(api::deviceTypeFromString(QString::fromUtf8(c.word)), c.type) << c.word;

    EXPECT_TRUE(api::isDeviceValid({"n", "i", DeviceType::Android, 0}));
    EXPECT_FALSE(api::isDeviceValid({"", "i", DeviceType::Mac, 15}));
    EXPECT_FALSE(api::isDeviceValid({"n", "", DeviceType::Mac, 15}));
    EXPECT_FALSE(api::isDeviceValid({"n", "i", DeviceType::Unknown, 15}));
    EXPECT_TRUE(api::isHostValid({"stun:1.2.3.4", "", ""}));
    EXPECT_FALSE(api::isHostValid({"", "user", "pwd"}));
}

TEST_F(ChannelCommandAnswers, DevicesAnswers)
{
    auto devices = commandOf<api::GetDevicesCommand>(QStringLiteral("T"));
    using Expected = std::vector<std::tuple<char const*, char const*, DeviceType, int>>; // name, id, type, version
    auto devicesAre = [](Expected expected) {
        return [=](api::BaseCommand const& command) {
            auto const list = as<api::GetDevicesCommand>(command).devices();
            ASSERT_EQ(size_t(list.size()), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(list[int(i)].name, QString::fromUtf8(std::get<0>(expected[i]))) << i;
                EXPECT_EQ(list[int(i)].id, QString::fromUtf8(std::get<1>(expected[i]))) << i;
                EXPECT_EQ(list[int(i)].type, std::get<2>(expected[i])) << i;
                EXPECT_EQ(list[int(i)].apiVersion, std::get<3>(expected[i])) << i;
            }
        };
    };
    AnswerCase const cases[] = {
        {"own device first, then the valid others in order", devices,
         R"({"status": "success", "data": {
             "my_device": {"device_type": "mac", "device_name": "Studio", "device_id": "m1", "api_version": "15"},
             "devices": [
                 {"device_type": "ios", "device_name": "Phone", "device_id": "p1", "api_version": 15},
                 {"device_type": "Mac", "device_name": "Capital", "device_id": "c1"},
                 {"device_type": "android", "device_name": "", "device_id": "a0"},
                 {"device_type": "android", "device_name": "Tab", "device_id": "a1", "api_version": "x7"},
                 "not a device",
                 {"device_type": "win", "device_name": "Studio", "device_id": "m1", "api_version": "12"}]}})",
         api::Success,
         devicesAre({{"Studio", "m1", DeviceType::Mac, 15},
                     {"Phone", "p1", DeviceType::Ios, 0},
                     {"Tab", "a1", DeviceType::Android, 0},
                     {"Studio", "m1", DeviceType::Windows, 12}})},
        {"own device of an unknown type", devices,
         R"({"status": "success", "data": {
             "my_device": {"device_type": "linux", "device_name": "Box", "device_id": "b1"},
             "devices": [{"device_type": "ios", "device_name": "Phone", "device_id": "p1"}]}})",
         api::InvalidServerResponse, devicesAre({})},
        {"own device without an id", devices,
         R"({"status": "success", "data": {"my_device": {"device_type": "mac", "device_name": "Box"}}})",
         api::InvalidServerResponse, devicesAre({})},
        {"no own device", devices,
         R"({"status": "success", "data": {"devices": [{"device_type": "ios", "device_name": "P", "device_id": "p"}]}})",
         api::InvalidServerResponse, devicesAre({})},
        {"own device alone, devices not a list", devices,
         R"({"status": "success", "data": {"my_device": {"device_type": "win", "device_name": "PC", "device_id": "w"},
             "devices": {"device_type": "ios", "device_name": "P", "device_id": "p"}}})",
         api::Success, devicesAre({{"PC", "w", DeviceType::Windows, 0}})},
        {"no data", devices, R"({"status": "success"})", api::InvalidServerResponse, devicesAre({})},
        {"refused", devices, R"({"status": "not_authorized"})", api::NotAuthorized, devicesAre({})},
    };
    runAnswers([this](api::BaseCommand& c) { return run(c); }, std::begin(cases), std::end(cases));
}

TEST_F(ChannelCommandAnswers, StunHostAnswers)
{
    auto hosts = commandOf<api::GetStunHostsCommand>(QStringLiteral("T"));
    auto hostsAre = [](std::array<char const*, 3> stun, std::array<char const*, 3> turn) {
        return [=](api::BaseCommand const& command) {
            auto const& c = as<api::GetStunHostsCommand>(command);
            EXPECT_EQ(c.stunHost().host, QString::fromUtf8(stun[0]));
            EXPECT_EQ(c.stunHost().user, QString::fromUtf8(stun[1]));
            EXPECT_EQ(c.stunHost().pwd, QString::fromUtf8(stun[2]));
            EXPECT_EQ(c.turnHost().host, QString::fromUtf8(turn[0]));
            EXPECT_EQ(c.turnHost().user, QString::fromUtf8(turn[1]));
            EXPECT_EQ(c.turnHost().pwd, QString::fromUtf8(turn[2]));
        };
    };
    AnswerCase const cases[] = {
        {"both kinds", hosts,
         R"({"status": "success", "data": {"hosts": [
             {"type": "stun", "host": "stun:s.example:3478"},
             {"type": "turn", "host": "turn:t.example:3478", "user": "u", "pwd": "p"}]}})",
         api::Success, hostsAre({"stun:s.example:3478", "", ""}, {"turn:t.example:3478", "u", "p"})},
        {"a single TURN in capitals", hosts,
         R"({"status": "success", "data": {"hosts": [{"type": "TURN", "host": "turn:t", "user": "u", "pwd": "p"}]}})",
         api::Success, hostsAre({"", "", ""}, {"turn:t", "u", "p"})},
        {"the later of two STUN entries", hosts,
         R"({"status": "success", "data": {"hosts": [
             {"type": "stun", "host": "stun:first", "user": "a"}, {"type": "Stun", "host": "stun:second"}]}})",
         api::Success, hostsAre({"stun:second", "", ""}, {"", "", ""})},
        {"other kinds and shapes are ignored", hosts,
         R"({"status": "success", "data": {"hosts": [
             {"type": "ice", "host": "x"}, "stun", 3, {"host": "no type"}, {"type": "stun ", "host": "spaced"},
             {"type": "turn", "host": 5, "user": ["u"], "pwd": "p"}]}})",
         api::Success, hostsAre({"", "", ""}, {"", "", "p"})},
        {"hosts not a list", hosts, R"({"status": "success", "data": {"hosts": {"type": "stun", "host": "s"}}})",
         api::Success, hostsAre({"", "", ""}, {"", "", ""})},
        {"refused", hosts, R"({"status": "access_denied", "data": {"hosts": [{"type": "stun", "host": "s"}]}})",
         api::AccessDenied, hostsAre({"", "", ""}, {"", "", ""})},
    };
    runAnswers([this](api::BaseCommand& c) { return run(c); }, std::begin(cases), std::end(cases));
}

TEST_F(ChannelCommandAnswers, ChannelProfileAndTokenAnswers)
{
    auto channel = commandOf<api::CreateChannelCommand>(QStringLiteral("T"), QStringLiteral("phone"));
    auto channelIs = [](char const* host, char const* name, int number) {
        return [=](api::BaseCommand const& command) {
            auto const& c = as<api::CreateChannelCommand>(command);
            EXPECT_EQ(c.hostForWebSocket(), QString::fromUtf8(host));
            EXPECT_EQ(c.channel(), QString::fromUtf8(name));
            EXPECT_EQ(c.number(), number);
            EXPECT_EQ(c.secondDeviceId(), "phone");
        };
    };
    auto profile = commandOf<api::GetProfileUrlCommand>(QStringLiteral("T"));
    auto profileIs = [](char const* url) {
        return [=](api::BaseCommand const& command) {
            EXPECT_EQ(as<api::GetProfileUrlCommand>(command).url(), QString::fromUtf8(url));
        };
    };
    auto hmac = commandOf<api::GetHMACTokenCommand>(QStringLiteral("T"));
    auto hmacIs = [](char const* text) {
        return [=](api::BaseCommand const& command) {
            EXPECT_EQ(as<api::GetHMACTokenCommand>(command).hmacTokenData(), QString::fromUtf8(text));
        };
    };
    auto social = commandOf<api::GetSocialNetworkTokensCommand>(SocialNetwork::Twitter);
    auto socialIs = [](char const* login, char const* token) {
        return [=](api::BaseCommand const& command) {
            auto const& c = as<api::GetSocialNetworkTokensCommand>(command);
            EXPECT_EQ(c.loginToken(), QString::fromUtf8(login));
            EXPECT_EQ(c.token(), QString::fromUtf8(token));
            EXPECT_EQ(c.socialNetwork(), SocialNetwork::Twitter);
        };
    };
    auto streaming = commandOf<api::GetStreamingTokensCommand>(QStringLiteral("twitch"));
    auto streamingIs = [](char const* login, char const* token) {
        return [=](api::BaseCommand const& command) {
            auto const& c = as<api::GetStreamingTokensCommand>(command);
            EXPECT_EQ(c.loginToken(), QString::fromUtf8(login));
            EXPECT_EQ(c.token(), QString::fromUtf8(token));
        };
    };
    AnswerCase const cases[] = {
        {"channel", channel,
         R"({"status": "success", "data": {"host": "wss://rv.example/ws", "channel": "ch-9", "number": 4}})",
         api::Success, channelIs("wss://rv.example/ws", "ch-9", 4)},
        {"channel of other types", channel,
         R"({"status": "success", "data": {"host": 1, "channel": null, "number": "4"}})", api::Success,
         channelIs("", "", 0)},
        {"channel expired", channel, R"({"status": "channel_expired"})", api::ChannelExpired, channelIs("", "", 0)},
        {"profile", profile, R"({"status": "success", "data": {"url": "https://www.example.com/me"}})", api::Success,
         profileIs("https://www.example.com/me")},
        {"profile without an address", profile, R"({"status": "success", "data": {}})", api::InvalidServerResponse,
         profileIs("")},
        {"profile address not a text", profile, R"({"status": "success", "data": {"url": ["x"]}})",
         api::InvalidServerResponse, profileIs("")},
        {"push token keys in order, compact", hmac, R"({"status": "success", "data": {"b": 1, "a": "x"}})",
         api::Success, hmacIs(R"({"a":"x","b":1})")},
        {"push token nested", hmac,
         R"({"status": "success", "data": {"hmac": "h", "uid": "u", "z": {"y": [1, "2"], "x": null}}})", api::Success,
         hmacIs(R"({"hmac":"h","uid":"u","z":{"x":null,"y":[1,"2"]}})")},
        {"push token without data", hmac, R"({"status": "success"})", api::Success, hmacIs("{}")},
        {"push token data a list", hmac, R"({"status": "success", "data": [1]})", api::Success, hmacIs("{}")},
        {"social tokens", social, R"({"status": "success", "data": {"login_token": "L", "token": "K"}})", api::Success,
         socialIs("L", "K")},
        {"social tokens refused", social, R"({"status": "access_denied", "data": {"login_token": "L", "token": "K"}})",
         api::AccessDenied, socialIs("", "")},
        {"social tokens of other types", social, R"({"status": "success", "data": {"login_token": 1, "token": {}}})",
         api::Success, socialIs("", "")},
        {"streaming tokens", streaming, R"({"status": "success", "data": {"login_token": "L", "token": "K"}})",
         api::Success, streamingIs("L", "K")},
        {"streaming tokens missing", streaming, R"({"status": "success", "data": {"token": "K"}})", api::Success,
         streamingIs("", "K")},
    };
    runAnswers([this](api::BaseCommand& c) { return run(c); }, std::begin(cases), std::end(cases));
}

TEST_F(ChannelCommandAnswers, TokensStayOutOfTheLog)
{
    WebApiServer server;
    std::string const text = test_support::textLoggedBy([&] {
        server.setScript(
            QJsonArray{QJsonObject{{"result", QJsonObject{{"status", "success"},
                                                          {"data", QJsonObject{{"login_token", "login-token-71c"},
                                                                               {"token", "social-token-90d"},
                                                                               {"hmac", "hmac-value-3e3"}}}}}}});
        api::GetSocialNetworkTokensCommand social(SocialNetwork::Facebook);
        api::GetStreamingTokensCommand streaming(QStringLiteral("youtube"));
        api::GetHMACTokenCommand hmac(QStringLiteral("access-token-55a"));
        for (api::BaseCommand* command : std::initializer_list<api::BaseCommand*>{&social, &streaming, &hmac})
            ASSERT_TRUE(run(*command));
        EXPECT_EQ(social.token(), "social-token-90d");
    });
    EXPECT_NE(text.find("get_hmac_token"), std::string::npos) << "the commands were logged at all";
    for (char const* secret : {"login-token-71c", "social-token-90d", "hmac-value-3e3", "access-token-55a"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
}

} // namespace
