// The answers written for results the tests make themselves: members and their number kinds, key order, what is
// never echoed, and the session token each answer carries.

#include "libcore/api/commands/application_commands.h"
#include "libcore/api/commands/layer_commands.h"
#include "libcore/api/commands/preset_commands.h"
#include "libcore/api/commands/source_commands.h"
#include "libcore/api/json/parser.h"
#include "libcore/api/results/results.h"
#include "libcore/misc/colors.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "tests/libcore/api/parser/parser_harness.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <functional>

VZ_USE_TEST_MAIN(gui_application);

namespace answer_writer_test {

using namespace core::api::results;
using parser_harness::BaseCommand;
using parser_harness::Harness;
using ResultPtr = QSharedPointer<GeneralResult>;
using MakeResult = std::function<ResultPtr(QSharedPointer<BaseCommand> const&)>;

ResultPtr success(QSharedPointer<BaseCommand> const& command)
{
    return ResultPtr::create(command, QString());
}

MakeResult failure(char const* error)
{
    return [error](QSharedPointer<BaseCommand> const& command) {
        return ResultPtr::create(command, QString::fromLatin1(error));
    };
}

template <class Result, class... Payload> MakeResult with(Payload... payload)
{
    return [=](QSharedPointer<BaseCommand> const& command) -> ResultPtr {
        return QSharedPointer<Result>::create(command, payload...);
    };
}

// Dispatches the request, answers its command with the result and gives the one answer text.
QString answerText(Harness& harness, QString const& request, MakeResult const& make)
{
    auto const command = harness.dispatch(request);
    EXPECT_TRUE(command) << request.toStdString();
    if (!command)
        return {};
    int const before = harness.answers.size();
    Harness::deliver(make(command));
    EXPECT_EQ(harness.answers.size(), before + 1);
    return harness.answers.size() > before ? harness.answers.back() : QString();
}

struct Golden
{
    char const* what;
    char const* request;
    MakeResult result;
    char const* answer;
};

TEST(AnswerWriter, AnswersHoldTheEchoAndTheResultData)
{
    QStringList const cameras{QStringLiteral("Front"), QStringLiteral("Side")};
    QVector<QString> const applications{QStringLiteral("Editor - a")};
    QVector<core::video::resolution::Type> const resolutions{core::video::resolution::nameToType("1080p"),
                                                             core::video::resolution::nameToType("720p")};
    Golden const cases[] = {
        {"no data", R"({"command":"exit_application","session_token":"t1"})", success,
         R"({"command":"exit_application","session_token":"t1","status":"success"})"},
        {"logout with stray data", R"({"command":"logout","session_token":"t1","data":{"index":3}})", success,
         R"({"command":"logout","session_token":"t1","status":"success"})"},
        {"ui state", R"({"command":"get_ui_state","session_token":"t1"})", with<UiState>(true),
         R"({"command":"get_ui_state","data":{"is_hidden":true},"session_token":"t1","status":"success"})"},
        {"ui state of the wrong class", R"({"command":"get_ui_state","session_token":"t1"})", success,
         R"({"command":"get_ui_state","session_token":"t1","status":"success"})"},
        {"delete_layer echoes the layer alone",
         R"({"command":"delete_layer","session_token":"t","data":{"index":3,"pip_number":1}})", success,
         R"({"command":"delete_layer","data":{"pip_number":1},"session_token":"t","status":"success"})"},
        {"index -1 as unsigned 32 bits", R"({"command":"delete_preset","session_token":"t","data":{"index":-1}})",
         success, R"({"command":"delete_preset","data":{"index":4294967295},"session_token":"t","status":"success"})"},
        {"ipcam without password",
         R"({"command":"set_source","session_token":"t","data":{"type":"ipcam","index":0,"pip_number":2,
             "config":{"name":"Door","url":"rtsp://cam/s","login":"admin","password":"hunter2"}}})",
         success,
         R"({"command":"set_source","data":{"type":"ipcam","index":0,"pip_number":2,
             "config":{"name":"Door","url":"rtsp://cam/s","login":"admin"}},"session_token":"t","status":"success"})"},
        {"unknown transition name",
         R"({"command":"set_transition_type","session_token":"t","data":{"type":"Cut","duration":300}})", success,
         R"({"command":"set_transition_type","data":{"type":"","duration":300},"session_token":"t","status":"success"})"},
        {"edit_layer without a known order",
         R"({"command":"edit_layer","session_token":"t","data":{"index":1,"pip_number":0,"x":10,"y":20,"width":100,"height":50,"order":"sideways"}})",
         success,
         R"({"command":"edit_layer","data":{"index":1,"pip_number":0,"x":10,"y":20,"width":100,"height":50},
             "session_token":"t","status":"success"})"},
        {"edit_layer order", R"({"command":"edit_layer","session_token":"t","data":{"order":"back"}})", success,
         R"({"command":"edit_layer","data":{"index":0,"pip_number":0,"x":0,"y":0,"width":0,"height":0,"order":"back"},
             "session_token":"t","status":"success"})"},
        {"no cameras", R"({"command":"get_available_webcams","session_token":"t"})",
         with<AvailableWebcams>(QStringList()),
         R"({"command":"get_available_webcams","session_token":"t","status":"success"})"},
        {"two cameras in order", R"({"command":"get_available_webcams","session_token":"t"})",
         with<AvailableWebcams>(cameras),
         R"({"command":"get_available_webcams","data":{"cameras":[{"name":"Front"},{"name":"Side"}]},"session_token":"t","status":"success"})"},
        {"applications", R"({"command":"get_application_sources","session_token":"t"})",
         with<ApplicationSources>(applications),
         R"({"command":"get_application_sources","data":{"applications":[{"name":"Editor - a"}]},"session_token":"t","status":"success"})"},
        {"resolutions", R"({"command":"get_video_resolutions","session_token":"t"})",
         with<VideoResolutions>(resolutions),
         R"({"command":"get_video_resolutions","data":{"resolutions":[{"resolution":"1080p"},{"resolution":"720p"}]},"session_token":"t","status":"success"})"},
        {"current resolution", R"({"command":"get_current_resolution","session_token":"t"})",
         with<CurrentResolution>(resolutions.front()),
         R"({"command":"get_current_resolution","data":{"resolution":"1080p"},"session_token":"t","status":"success"})"},
        {"live preset -1", R"({"command":"get_current_preset","session_token":"t"})", with<LivePreset>(-1ul),
         R"({"command":"get_current_preset","data":{"index":4294967295},"session_token":"t","status":"success"})"},
        {"live preset -2", R"({"command":"get_current_preset","session_token":"t"})", with<LivePreset>(-2ul),
         R"({"command":"get_current_preset","data":{"index":4294967294},"session_token":"t","status":"success"})"},
        {"signed in", R"({"command":"get_authorization_state","session_token":"t"})", with<AuthorizationState>(0),
         R"({"command":"get_authorization_state","data":{"state":"authorized"},"session_token":"t","status":"success"})"},
        {"signing in", R"({"command":"get_authorization_state","session_token":"t"})", with<AuthorizationState>(2),
         R"({"command":"get_authorization_state","data":{"state":"unauthorized"},"session_token":"t","status":"success"})"},
        {"saved image replaces the echo",
         R"({"command":"save_image","session_token":"t","data":{"index":-1,"path":"/tmp"}})",
         with<SavedImage>(-1, QStringLiteral("/tmp/shot.jpg")),
         R"({"command":"save_image","data":{"index":-1,"path":"/tmp/shot.jpg"},"session_token":"t","status":"success"})"},
        {"failure keeps the echo", R"({"command":"set_flip","session_token":"t","data":{"index":2,"pip_number":9}})",
         failure(core::api::errors::kBadLayerNumber),
         R"({"command":"set_flip","data":{"index":2,"pip_number":9,"type":"vertically"},"error_message":"bad layer number",
             "session_token":"t","status":"failed"})"},
        {"failure adds no result data", R"({"command":"get_ui_state","session_token":"t"})",
         failure(core::api::errors::kInternalError),
         R"({"command":"get_ui_state","error_message":"internal error","session_token":"t","status":"failed"})"},
        {"login echoes the account alone",
         R"({"command":"login","session_token":"t","data":{"account":"me@example.org","password":"hunter2"}})", success,
         R"({"command":"login","data":{"account":"me@example.org"},"session_token":"t","status":"success"})"},
        {"make_preset_active",
         R"({"command":"make_preset_active","session_token":"t","data":{"index":4,"effect_type":"trans"}})", success,
         R"({"command":"make_preset_active","data":{"index":4,"effect_type":"trans"},"session_token":"t","status":"success"})"},
        {"set_rotate", R"({"command":"set_rotate","session_token":"t","data":{"type":"right"}})", success,
         R"({"command":"set_rotate","data":{"index":0,"pip_number":0,"type":"right"},"session_token":"t","status":"success"})"},
        {"hide_or_show_ui", R"({"command":"hide_or_show_ui","session_token":"t","data":{"is_hidden":false}})", success,
         R"({"command":"hide_or_show_ui","data":{"is_hidden":false},"session_token":"t","status":"success"})"},
        {"activate_playlist_item",
         R"({"command":"activate_playlist_item","session_token":"t","data":{"index":1,"pip_number":2,"id":-1}})",
         success,
         R"({"command":"activate_playlist_item","data":{"index":1,"pip_number":2,"id":4294967295},"session_token":"t","status":"success"})"},
        {"application source",
         R"({"command":"set_source","session_token":"t","data":{"type":"desktop","config":{"area":"application","name":"Ed - x"}}})",
         success,
         R"({"command":"set_source","data":{"type":"desktop","index":0,"pip_number":0,"config":{"area":"application","name":"Ed - x"}},
             "session_token":"t","status":"success"})"},
        {"youtube index",
         R"({"command":"set_source","session_token":"t","data":{"type":"youtube","index":-1,"config":{"url":"u"}}})",
         success,
         R"({"command":"set_source","data":{"type":"youtube","index":4294967295,"pip_number":0,"config":{"url":"u"}},
             "session_token":"t","status":"success"})"},
    };
    Harness harness;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        QString const text = answerText(harness, QString::fromUtf8(c.request), c.result);
        EXPECT_EQ(Harness::parse(text), Harness::parse(QString::fromUtf8(c.answer))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("hunter2")));
    }
}

TEST(AnswerWriter, BlankColourIsEchoedByItsName)
{
    Harness harness;
    QString const text = answerText(
        harness,
        R"({"command":"set_source","session_token":"t","data":{"type":"blank_image","config":{"color":"red"}}})",
        success);
    Json::Value const answer = Harness::parse(text);
    EXPECT_EQ(answer["data"]["config"]["color"].asString(),
              core::misc::colorName(core::misc::colorByName(QStringLiteral("red"))).toStdString());
    EXPECT_EQ(answer["data"]["type"].asString(), "blank_image");
}

TEST(AnswerWriter, MembersAppearInAscendingKeyOrder)
{
    Harness harness;
    QString const text = answerText(harness, R"({"command":"set_flip","session_token":"t","data":{"pip_number":1}})",
                                    failure(core::api::errors::kBadBoxIndex));
    QStringList const order{"\"command\"", "\"data\"",          "\"index\"",         "\"pip_number\"",
                            "\"type\"",    "\"error_message\"", "\"session_token\"", "\"status\""};
    int last = -1;
    for (QString const& key : order) {
        int const at = text.indexOf(key);
        EXPECT_GT(at, last) << key.toStdString() << " in " << text.toStdString();
        last = at;
    }
}

TEST(AnswerWriter, PresetStateWithLayersAndSources)
{
    namespace info = core::video::source::info;
    PresetState::LayerInfo withSources;
    withSources.number = 0;
    withSources.geometry = QRect(10, 20, 640, 360);
    withSources.sources = {QSharedPointer<info::BlankInfo>::create(QColor(Qt::red)),
                           QSharedPointer<info::ScreenInfo>::create(QStringLiteral("HDMI-1")),
                           QSharedPointer<info::IPCameraInfo>::create(QStringLiteral("Not in the settings")),
                           QSharedPointer<info::Info>()};
    PresetState::LayerInfo empty;
    empty.number = 1;
    empty.geometry = QRect(0, 0, 1, 1);

    auto const state = [&](bool live, QVector<PresetState::LayerInfo> layers) -> MakeResult {
        return [=](QSharedPointer<BaseCommand> const& command) -> ResultPtr {
            return QSharedPointer<PresetState>::create(command, -1, QStringLiteral("Show"), live,
                                                       core::video::pip::stringToPip("free_pip"), layers);
        };
    };
    QString const colour = core::misc::colorName(QColor(Qt::red));
    Harness harness;
    QString const request = R"({"command":"get_preset_state","session_token":"t","data":{"index":-1}})";
    Json::Value const answer = Harness::parse(answerText(harness, request, state(true, {withSources, empty})));
    Json::Value const expected = Harness::parse(QStringLiteral(R"({"command":"get_preset_state","data":{
        "index":-1,"name":"Show","live":1,"pip_mode":"free_pip","layers":[
          {"pip_number":0,"x":10,"y":20,"width":640,"height":360,"sources":[
            {"type":"blank_image","config":{"color":"%1"}},
            {"type":"desktop"},
            {"type":"ipcam","config":{"name":"Not in the settings"}}]},
          {"pip_number":1,"x":0,"y":0,"width":1,"height":1}]},
        "session_token":"t","status":"success"})")
                                                    .arg(colour));
    EXPECT_EQ(answer, expected);
    EXPECT_TRUE(answer["data"]["live"].isInt()) << "live is a number, not a truth value";

    Json::Value const bare = Harness::parse(answerText(harness, request, state(false, {})));
    EXPECT_EQ(bare["data"]["live"], Json::Value(0));
    EXPECT_FALSE(bare["data"].isMember("layers"));
}

TEST(AnswerWriter, EachAnswerCarriesItsOwnRequestsToken)
{
    Harness harness;
    auto const first = harness.dispatch(R"({"command":"get_ui_state","session_token":"first"})");
    auto const second = harness.dispatch(R"({"command":"get_ui_state","session_token":"second"})");
    ASSERT_TRUE(first && second);
    ASSERT_NE(first->commandId(), second->commandId());

    // Answered in the other order.
    Harness::deliver(QSharedPointer<UiState>::create(second, true));
    Harness::deliver(QSharedPointer<UiState>::create(first, false));
    ASSERT_EQ(harness.answers.size(), 2);
    Json::Value const secondAnswer = Harness::parse(harness.answers.at(0));
    Json::Value const firstAnswer = Harness::parse(harness.answers.at(1));
    EXPECT_EQ(secondAnswer["session_token"].asString(), "second");
    EXPECT_TRUE(secondAnswer["data"]["is_hidden"].asBool());
    EXPECT_EQ(firstAnswer["session_token"].asString(), "first");
    EXPECT_FALSE(firstAnswer["data"]["is_hidden"].asBool());
}

TEST(AnswerWriter, OnlyTheFirstResultOfADispatchedCommandIsAnswered)
{
    Harness harness;
    auto const command = harness.dispatch(R"({"command":"logout","session_token":"t"})");
    ASSERT_TRUE(command);
    Harness::deliver(success(command));
    Harness::deliver(failure(core::api::errors::kInternalError)(command));
    EXPECT_EQ(harness.answers.size(), 1);

    // Null results, or results without a command, reaching a dispatched command's connection.
    auto const other = harness.dispatch(R"({"command":"logout","session_token":"t"})");
    ASSERT_TRUE(other);
    emit other->result(ResultPtr::create(QSharedPointer<BaseCommand>(), QString()));
    emit other->result(ResultPtr());
    EXPECT_EQ(harness.answers.size(), 1);
    Harness::deliver(success(other));
    EXPECT_EQ(harness.answers.size(), 2) << "the stray results did not use up the command's entry";
}

TEST(AnswerWriter, ResultAfterTheParserIsGoneIsNotAnswered)
{
    QSharedPointer<BaseCommand> command;
    {
        Harness harness;
        command = harness.dispatch(R"({"command":"logout","session_token":"t"})");
        ASSERT_TRUE(command);
        harness.processor.pushed.clear();
    }
    EXPECT_NO_THROW(Harness::deliver(success(command)));
}

// Answers the command inside the push itself, as a processor that runs commands at once would.
class AnsweringProcessor : public core::api::CommandProcessor
{
public:
    AnsweringProcessor() : CommandProcessor(nullptr) {}
    void pushCommand(QSharedPointer<BaseCommand> const& command) override
    {
        Harness::deliver(QSharedPointer<UiState>::create(command, true));
    }
};

TEST(AnswerWriter, ResultDuringThePushIsAnswered)
{
    AnsweringProcessor processor;
    core::api::json::Parser parser(nullptr, &processor);
    QStringList answers;
    QObject::connect(&parser, &core::api::json::Parser::returnedResult,
                     [&](QString const& answer) { answers.append(answer); });
    parser.processCommand(R"({"command":"get_ui_state","session_token":"quick"})");
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(Harness::parse(answers.front())["session_token"].asString(), "quick");
}

} // namespace answer_writer_test
