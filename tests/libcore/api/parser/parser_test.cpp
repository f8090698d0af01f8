// What the request parser builds from a request, and the requests it drops without a command or an answer.

#include "libcore/api/commands/application_commands.h"
#include "libcore/api/commands/layer_commands.h"
#include "libcore/api/commands/preset_commands.h"
#include "libcore/api/commands/source_commands.h"
#include "libcore/api/json/parser.h"
#include "libcore/misc/colors.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/pip/pip.h"
#include "tests/libcore/api/parser/parser_harness.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

VZ_USE_TEST_MAIN(gui_application);

namespace parser_test {

using namespace core::api::commands;
using parser_harness::Harness;
namespace transition = core::video::transition;

std::uint64_t const kMinusOne = std::numeric_limits<std::uint64_t>::max();

QString request(char const* command, char const* data)
{
    return QStringLiteral(R"({"command":"%1","session_token":"tok","data":%2})").arg(command, data);
}

TEST(RequestParser, DropsRequestsItCannotReadOrThatNameNoCommand)
{
    QString const deepData = QStringLiteral(R"({"command":"logout","data":{"a":%1%2}})")
                                 .arg(QString(5000, QLatin1Char('[')), QString(5000, QLatin1Char(']')));
    QString const deepRoot = QString(200000, QLatin1Char('['));
    QString const cases[] = {
        // Not JSON, or not one object.
        "not json",
        "",
        "{",
        R"({"command":"logout",)",
        "[1,2]",
        R"("logout")",
        "42",
        "null",
        deepData,
        deepRoot,
        // No such command.
        R"({"session_token":"tok"})",
        R"({"command":"","session_token":"tok"})",
        R"({"command":"Logout"})",
        R"({"command":"request_for_access"})",
        R"({"command":"set_source "})",
        R"({"command":"notification"})",
        // Members of types that cannot be read.
        R"({"command":["logout"]})",
        R"({"command":"logout","session_token":{"a":1}})",
        request("logout", "[1]"),
        request("logout", R"("x")"),
        request("logout", "5"),
        request("get_preset_state", R"({"index":"3"})"),
        request("get_preset_state", R"({"index":2147483648})"),
        request("get_preset_state", R"({"index":-2147483649})"),
        request("get_preset_state", R"({"index":{}})"),
        request("clear_preset", R"({"pip_number":[0]})"),
        request("set_flip", R"({"type":[1]})"),
        request("hide_or_show_ui", R"({"is_hidden":"yes"})"),
        request("login", R"({"account":{"a":"b"}})"),
        request("edit_layer", R"({"width":1e12})"),
        request("set_transition_type", R"({"duration":"500"})"),
        request("set_source", R"({"type":"webcam","config":"cam"})"),
        request("set_source", R"({"type":"webcam","config":["cam"]})"),
        request("set_source", R"({"type":"ipcam","config":{"password":{"p":1}}})"),
        // Source descriptions without a command.
        request("set_source", R"({"type":"desktop","config":{"area":"custom_area"}})"),
        request("set_source", R"({"type":"desktop","config":{}})"),
        request("set_source", R"({"type":"game"})"),
        request("set_source", R"({"type":"mobile"})"),
        request("set_source", R"({"type":"Webcam","config":{"name":"cam"}})"),
        request("set_source", "{}"),
    };
    Harness harness;
    for (QString const& text : cases) {
        SCOPED_TRACE(text.left(120).toStdString());
        EXPECT_NO_THROW(EXPECT_FALSE(harness.dispatch(text)));
    }
    EXPECT_TRUE(harness.answers.isEmpty());

    // The same with no processor at all: nothing may throw either.
    core::api::json::Parser alone(nullptr, nullptr);
    for (QString const& text : cases)
        EXPECT_NO_THROW(alone.processCommand(text));
    EXPECT_NO_THROW(alone.processCommand(request("logout", "{}")));
}

TEST(RequestParser, ReadsOnlyTheFirstValueAndAllowsComments)
{
    Harness harness;
    QString const twoObjects = R"({"command":"delete_preset","data":{"index":3}} {"command":"logout"})";
    auto const* first = harness.build<DeletePreset>(twoObjects);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->index(), 3u);
    EXPECT_EQ(harness.processor.pushed.size(), 1);

    auto const* commented = harness.build<DeletePreset>(
        "// a client's note\n{\"command\":\"delete_preset\", /* slot */ \"data\":{\"index\":4}}");
    ASSERT_TRUE(commented);
    EXPECT_EQ(commented->index(), 4u);
}

TEST(RequestParser, DataAbsentOrNullReadsAsEmptyWithTheListedDefaults)
{
    Harness harness;
    for (QString const& text : {QString(R"({"command":"set_flip"})"), request("set_flip", "null")}) {
        auto const* flip = harness.build<SetFlip>(text);
        ASSERT_TRUE(flip);
        EXPECT_EQ(flip->index(), 0u);
        EXPECT_EQ(flip->pipNumber(), 0u);
        EXPECT_EQ(flip->flipType(), SetFlip::Vertically);
    }
}

TEST(RequestParser, WordsChooseTheEnumeratorsExactlyAndCaseSensitively)
{
    struct Case
    {
        char const* command;
        char const* data;
        int expected;
    };
    Case const cases[] = {
        {"make_preset_active", "{}", MakePresetActive::Cut},
        {"make_preset_active", R"({"effect_type":"trans"})", MakePresetActive::Transition},
        {"make_preset_active", R"({"effect_type":"Trans"})", MakePresetActive::Cut},
        {"make_preset_active", R"({"effect_type":"cut"})", MakePresetActive::Cut},
        {"set_flip", "{}", SetFlip::Vertically},
        {"set_flip", R"({"type":"vertically"})", SetFlip::Vertically},
        {"set_flip", R"({"type":null})", SetFlip::Horizontally},
        {"set_flip", R"({"type":"horizontally"})", SetFlip::Horizontally},
        {"set_flip", R"({"type":"Vertically"})", SetFlip::Horizontally},
        {"set_rotate", "{}", SetRotate::Left},
        {"set_rotate", R"({"type":"left"})", SetRotate::Left},
        {"set_rotate", R"({"type":"right"})", SetRotate::Right},
        {"set_rotate", R"({"type":null})", SetRotate::Right},
        {"set_rotate", R"({"type":"up"})", SetRotate::Right},
        {"edit_layer", R"({"order":"back"})", EditLayer::Back},
        {"edit_layer", R"({"order":"front"})", EditLayer::Front},
        {"edit_layer", "{}", EditLayer::Keep},
        {"edit_layer", R"({"order":"Back"})", EditLayer::Keep},
    };
    Harness harness;
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.data);
        auto const command = harness.dispatch(request(c.command, c.data));
        ASSERT_TRUE(command);
        int actual = -1;
        if (auto const* a = dynamic_cast<MakePresetActive const*>(command.data()))
            actual = a->effectType();
        else if (auto const* f = dynamic_cast<SetFlip const*>(command.data()))
            actual = f->flipType();
        else if (auto const* r = dynamic_cast<SetRotate const*>(command.data()))
            actual = r->rotateType();
        else if (auto const* e = dynamic_cast<EditLayer const*>(command.data()))
            actual = e->order();
        EXPECT_EQ(actual, c.expected);
    }
}

TEST(RequestParser, TransitionNameAndDuration)
{
    struct Case
    {
        char const* data;
        int type;
        long long milliseconds;
    };
    Case const cases[] = {
        {"{}", 17, 500},
        {R"({"type":"cut"})", 17, 500},
        {R"({"type":"Cut","duration":300})", 18, 300},
        {R"({"type":"nonsense"})", 18, 500},
        {R"({"type":"crossfade","duration":null})", 0, 0},
        {R"({"type":"random","duration":1500.9})", 16, 1500},
        {R"({"type":"split_in_vertical","duration":-5})", 15, -5},
    };
    Harness harness;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.data);
        auto const* command = harness.build<SetTransitionType>(request("set_transition_type", c.data));
        ASSERT_TRUE(command);
        EXPECT_EQ(int(command->transitionType()), c.type);
        EXPECT_EQ(command->duration().count(), c.milliseconds);
    }
}

TEST(RequestParser, TransitionNamesBothWays)
{
    char const* const names[] = {"crossfade",
                                 "through_black",
                                 "through_white",
                                 "flow_horizontal",
                                 "flow_vertical",
                                 "wipe_horizontal",
                                 "wipe_vertical",
                                 "popup_top_left",
                                 "popup_top_right",
                                 "popup_bottom_left",
                                 "popup_bottom_right",
                                 "popup_center",
                                 "split_out_horizontal",
                                 "split_out_vertical",
                                 "split_in_horizontal",
                                 "split_in_vertical",
                                 "random",
                                 "cut"};
    for (int value = 0; value < 18; ++value) {
        EXPECT_EQ(core::api::json::transitionToString(transition::Type(value)), names[value]);
        EXPECT_EQ(int(core::api::json::stringToTransition(names[value])), value);
    }
    EXPECT_EQ(core::api::json::transitionToString(transition::Type(18)), QString());
    EXPECT_EQ(core::api::json::transitionToString(transition::Type(-1)), QString());
    EXPECT_EQ(int(core::api::json::stringToTransition(QString())), 18);
}

TEST(RequestParser, EditLayerRectangleFromOriginAndSize)
{
    Harness harness;
    auto const* layer = harness.build<EditLayer>(
        request("edit_layer", R"({"index":2,"pip_number":1,"x":10,"y":20,"width":100,"height":50})"));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->index(), 2u);
    EXPECT_EQ(layer->pipNumber(), 1u);
    EXPECT_EQ(layer->rect(), QRect(10, 20, 100, 50));
    EXPECT_EQ(layer->rect().right(), 109);
    EXPECT_EQ(layer->rect().bottom(), 69);

    // Extreme values must not overflow on the way (the engine checks them).
    auto const* extreme = harness.build<EditLayer>(
        request("edit_layer", R"({"x":2147483647,"y":-2147483648,"width":2147483647,"height":-2147483648})"));
    ASSERT_TRUE(extreme);
    EXPECT_EQ(extreme->rect().left(), 2147483647);
    EXPECT_EQ(extreme->rect().top(), -2147483648);
}

TEST(RequestParser, NumbersAreWidenedWithTheirSign)
{
    Harness harness;
    auto const* deleted = harness.build<DeletePreset>(request("delete_preset", R"({"index":-1})"));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->index(), kMinusOne);

    auto const* item = harness.build<ActivatePlaylistItem>(
        request("activate_playlist_item", R"({"index":-1,"pip_number":-2,"id":-3})"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->index(), kMinusOne);
    EXPECT_EQ(item->pipNumber(), kMinusOne - 1);
    EXPECT_EQ(item->id(), kMinusOne - 2);

    auto const* youtube =
        harness.build<SetYoutubeSource>(request("set_source", R"({"type":"youtube","index":-1,"config":{"url":"u"}})"));
    ASSERT_TRUE(youtube);
    EXPECT_EQ(youtube->index(), -1) << "the web-video command keeps a signed index";
}

TEST(RequestParser, MembersConvertByTheLibrarysRules)
{
    Harness harness;
    // A number or truth value read as text gives its JSON text; a real read as integer is cut toward zero; a truth
    // value read as integer is 1 or 0; null gives the empty value rather than the default.
    auto const* preset = harness.build<EditPreset>(request("edit_preset", R"({"index":2.9,"name":5,"type":true})"));
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->index(), 2u);
    EXPECT_EQ(preset->name(), QStringLiteral("5"));
    EXPECT_EQ(preset->type(), core::video::pip::stringToPip(QStringLiteral("true")));

    auto const* clear = harness.build<ClearPreset>(request("clear_preset", R"({"index":true,"pip_number":-0.7})"));
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->index(), 1u);
    EXPECT_EQ(clear->pipNumber(), 0u);

    struct Hidden
    {
        char const* data;
        bool hidden;
    };
    for (auto const& c :
         {Hidden{"{}", false}, Hidden{R"({"is_hidden":true})", true}, Hidden{R"({"is_hidden":2})", true},
          Hidden{R"({"is_hidden":0})", false}, Hidden{R"({"is_hidden":null})", false}}) {
        auto const* hide = harness.build<HideOrShowUi>(request("hide_or_show_ui", c.data));
        ASSERT_TRUE(hide) << c.data;
        EXPECT_EQ(hide->isHidden(), c.hidden) << c.data;
    }

    // Text ends at the first NUL, and is UTF-8.
    auto const* saved =
        harness.build<SaveImage>(request("save_image", R"({"index":7,"path":"/tmp/\u00e9t\u00e9\u0000/etc"})"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->index(), 7u);
    EXPECT_EQ(saved->path(), QString::fromUtf8("/tmp/\xc3\xa9t\xc3\xa9"));
}

TEST(RequestParser, OtherCommandsTakeTheirMembers)
{
    Harness harness;
    auto const* login = harness.build<Login>(request("login", R"({"account":"me@example.org","password":"pw"})"));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->account(), QStringLiteral("me@example.org"));

    auto const* resolution =
        harness.build<SetVideoResolution>(request("set_video_resolution", R"({"resolution":"1080p"})"));
    ASSERT_TRUE(resolution);
    EXPECT_EQ(resolution->resolution(), core::video::resolution::nameToType(QStringLiteral("1080p")));
    auto const* unknown =
        harness.build<SetVideoResolution>(request("set_video_resolution", R"({"resolution":"huge"})"));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(core::video::resolution::name(unknown->resolution()), QStringLiteral("720p"));

    auto const* preset =
        harness.build<EditPreset>(request("edit_preset", R"({"index":1,"name":"Show","type":"free_pip"})"));
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->name(), QStringLiteral("Show"));
    EXPECT_EQ(core::video::pip::pipTypeToQString(preset->type()), QStringLiteral("free_pip"));

    EXPECT_TRUE(harness.build<GetPresetState>(request("get_preset_state", R"({"index":5})")));
    for (char const* name :
         {"get_authorization_state", "get_available_webcams", "get_application_sources", "get_ui_state",
          "get_video_resolutions", "get_current_resolution", "get_current_preset", "exit_application", "logout"}) {
        auto const command = harness.dispatch(request(name, "{}"));
        ASSERT_TRUE(command) << name;
        EXPECT_EQ(core::api::commandTypeToName(command->commandType()), name);
    }
}

TEST(RequestParser, SourceKindsBuildTheirCommands)
{
    Harness harness;
    auto source = [&](char const* type, char const* config) {
        return request("set_source", QStringLiteral(R"({"type":"%1","index":3,"pip_number":1,"config":%2})")
                                         .arg(type, config)
                                         .toUtf8()
                                         .constData());
    };
    auto const* webcam = harness.build<SetWebcamSource>(source("webcam", R"({"name":"Front camera"})"));
    ASSERT_TRUE(webcam);
    EXPECT_EQ(webcam->index(), 3u);
    EXPECT_EQ(webcam->pipNumber(), 1u);
    EXPECT_EQ(webcam->webcamName(), QStringLiteral("Front camera"));

    auto const* ipcam = harness.build<SetIpcamSource>(
        source("ipcam", R"({"name":"Door","url":"rtsp://10.0.0.5/s","login":"admin","password":"x"})"));
    ASSERT_TRUE(ipcam);
    EXPECT_EQ(ipcam->ipcamName(), QStringLiteral("Door"));
    EXPECT_EQ(ipcam->url(), QStringLiteral("rtsp://10.0.0.5/s"));
    EXPECT_EQ(ipcam->login(), QStringLiteral("admin"));

    auto const* media = harness.build<SetMediafileSource>(source("mediafile", R"({"path":"/tmp/a.mp4"})"));
    ASSERT_TRUE(media);
    EXPECT_EQ(media->path(), QStringLiteral("/tmp/a.mp4"));

    EXPECT_TRUE(harness.build<SetFullscreenSource>(source("desktop", R"({"area":"fullscreen"})")));
    EXPECT_TRUE(harness.build<SetCursorAreaSource>(source("desktop", R"({"area":"cursor_area","name":"x"})")));
    auto const* application =
        harness.build<SetApplicationSource>(source("desktop", R"({"area":"application","name":"Editor - notes"})"));
    ASSERT_TRUE(application);
    EXPECT_EQ(application->applicationCaption(), QStringLiteral("Editor - notes"));

    auto const* youtube = harness.build<SetYoutubeSource>(source("youtube", R"({"url":"https://example.org/v"})"));
    ASSERT_TRUE(youtube);
    EXPECT_EQ(youtube->index(), 3);
    EXPECT_EQ(youtube->url(), QStringLiteral("https://example.org/v"));

    auto const* blank = harness.build<SetBlankImageSource>(source("blank_image", R"({"color":"red"})"));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->color(), core::misc::colorByName(QStringLiteral("red")));
    auto const* noColor = harness.build<SetBlankImageSource>(source("blank_image", "{}"));
    ASSERT_TRUE(noColor);
    EXPECT_FALSE(noColor->color().isValid());

    // No config at all reads as an empty one.
    auto const* bare = harness.build<SetWebcamSource>(request("set_source", R"({"type":"webcam"})"));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->webcamName().isEmpty());
}

} // namespace parser_test
