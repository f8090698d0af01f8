/*
 * Turns a remote-control request into a queued command in one pass: the text is parsed, the
 * command name picks a command type, the "data" members become constructor arguments, and the
 * command goes to the processor with its result wired back to the parser's inner object. The small
 * readers carry the conversion rules and throw on a member they cannot convert; a request naming
 * no command yields an empty pointer instead. Both end the same way, with nothing stored and
 * nothing queued. The session token is kept under the command's id, since the command itself is
 * not given it. The transition name table serves both directions of translation.
 */
#include "libcore/api/json/parser.h"

#include "libcore/api/command_processor.h"
#include "libcore/api/command_type.h"
#include "libcore/api/commands/application_commands.h"
#include "libcore/api/commands/base_command.h"
#include "libcore/api/commands/layer_commands.h"
#include "libcore/api/commands/preset_commands.h"
#include "libcore/api/commands/source_commands.h"
#include "libcore/api/json/parser_p.h"
#include "libcore/misc/colors.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/pip/pip.h"

#include <QByteArray>
#include <QMetaType>
#include <QPoint>
#include <QRect>

#include <json/json.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <utility>

namespace core::api::json {

namespace {

using commands::BaseCommand;
using TransitionType = core::video::transition::Type;

// A member whose JSON type the reading rules cannot convert; the request is then dropped like unreadable text.
class UnreadableRequest : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The one table behind stringToTransition and transitionToString, so the two directions cannot
// drift apart. It is keyed by type: looking up a name walks the entries, looking up a type is a
// plain find. A transition added to the enum needs a row here, or its name is not recognised and
// its text comes out empty.
std::map<TransitionType, QString> const& transitionNames()
{
    static std::map<TransitionType, QString> const names{
        {TransitionType::Crossfade, QStringLiteral("crossfade")},
        {TransitionType::ThroughBlack, QStringLiteral("through_black")},
        {TransitionType::ThroughWhite, QStringLiteral("through_white")},
        {TransitionType::FlowHorizontal, QStringLiteral("flow_horizontal")},
        {TransitionType::FlowVertical, QStringLiteral("flow_vertical")},
        {TransitionType::WipeHorizontal, QStringLiteral("wipe_horizontal")},
        {TransitionType::WipeVertical, QStringLiteral("wipe_vertical")},
        {TransitionType::PopupTopLeft, QStringLiteral("popup_top_left")},
        {TransitionType::PopupTopRight, QStringLiteral("popup_top_right")},
        {TransitionType::PopupBottomLeft, QStringLiteral("popup_bottom_left")},
        {TransitionType::PopupBottomRight, QStringLiteral("popup_bottom_right")},
        {TransitionType::PopupCenter, QStringLiteral("popup_center")},
        {TransitionType::SplitOutHorizontal, QStringLiteral("split_out_horizontal")},
        {TransitionType::SplitOutVertical, QStringLiteral("split_out_vertical")},
        {TransitionType::SplitInHorizontal, QStringLiteral("split_in_horizontal")},
        {TransitionType::SplitInVertical, QStringLiteral("split_in_vertical")},
        {TransitionType::Random, QStringLiteral("random")},
        {TransitionType::Cut, QStringLiteral("cut")},
    };
    return names;
}

// Returns a pointer into the object, or null when the key is absent, and unlike operator[] adds no
// member. The pointer is good only while the parsed document lives. jsoncpp's find accepts an
// object or null and throws for other types, so callers pass a checked root or what readObject
// returned.
Json::Value const* member(Json::Value const& object, char const* key)
{
    return object.find(key, key + std::strlen(key));
}

// The member readers follow jsoncpp's own conversions (asString, asInt, asBool), which throw for a type they
// cannot convert; the caller drops the request then.
QString readText(Json::Value const& object, char const* key, char const* fallback = "")
{
    Json::Value const* value = member(object, key);
    // The fallback stands in for an absent member only. A present null converts to empty text, so
    // for a flip {"type": null} gives "" and not "vertically", which selects the horizontal flip.
    // Numbers and booleans become their text, while an array or an object throws.
    std::string const text = value ? value->asString() : std::string(fallback);
    // Clients' text ends at the first NUL, as it does for the engine's C strings.
    return QString::fromUtf8(text.c_str());
}

std::int32_t readInt(Json::Value const& object, char const* key, std::int32_t fallback = 0)
{
    Json::Value const* value = member(object, key);
    // As with text, only an absent member takes the fallback: a null "duration" reads as 0, not
    // 500. A fraction is cut, 2.9 to 2; a string such as "5" throws, and so does a number outside
    // the 32-bit range, such as 3000000000.
    return value ? value->asInt() : fallback;
}

bool readBool(Json::Value const& object, char const* key, bool fallback = false)
{
    Json::Value const* value = member(object, key);
    return value ? value->asBool() : fallback;
}

// "data" and "config": absent or null read as an empty object; anything else that is not an object makes the
// request unreadable.
Json::Value const& readObject(Json::Value const& object, char const* key)
{
    // Shared and constant because the function returns a reference: a local empty object would be
    // gone by the time the caller reads from it. With it, every member reads as absent and the
    // defaults apply.
    static Json::Value const empty(Json::objectValue);
    Json::Value const* value = member(object, key);
    if (!value || value->isNull())
        return empty;
    if (!value->isObject())
        throw UnreadableRequest("member is not an object");
    return *value;
}

// The commands take the 32-bit numbers widened with their sign, so -1 reaches them as the largest 64-bit value.
std::uint64_t widen(std::int32_t value)
{
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
}

// Computed in 64 bits: a client's extreme x and width must not overflow QRect's int arithmetic.
QRect rectFrom(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    auto const right = static_cast<std::int32_t>(static_cast<std::int64_t>(x) + width - 1);
    auto const bottom = static_cast<std::int32_t>(static_cast<std::int64_t>(y) + height - 1);
    // QRect's corners are inclusive, hence the -1 above: x 10 and width 100 give right 109, and
    // width() returns 100 again. With all four members absent the corners are (0,0) and (-1,-1),
    // which is Qt's null rectangle.
    return QRect(QPoint(x, y), QPoint(right, bottom));
}

// Returns the base pointer whichever command is built, so the branches of the builders share one
// return type with the empty pointer that stands for "no command".
template <class Command, class... Args> QSharedPointer<BaseCommand> make(Args&&... args)
{
    return QSharedPointer<BaseCommand>(new Command(std::forward<Args>(args)...));
}

// Chooses the command by "type", and for a desktop also by "area". Matching is exact and
// case-sensitive; an unknown type or area gives an empty pointer, and the request is dropped.
// Settings missing from "config" do not drop it: they reach the command as empty text.
QSharedPointer<BaseCommand> buildSourceCommand(Json::Value const& data, std::int32_t index, std::uint64_t pipNumber)
{
    using namespace commands;
    // Read before the type is looked at, so a "config" that is not an object drops the request
    // whatever the source.
    Json::Value const& config = readObject(data, "config");
    QString const type = readText(data, "type");
    std::uint64_t const wideIndex = widen(index);
    if (type == QLatin1String("webcam"))
        return make<SetWebcamSource>(wideIndex, pipNumber, readText(config, "name"));
    if (type == QLatin1String("ipcam"))
        return make<SetIpcamSource>(wideIndex, pipNumber, readText(config, "name"), readText(config, "url"),
                                    readText(config, "login"), readText(config, "password"));
    if (type == QLatin1String("mediafile"))
        return make<SetMediafileSource>(wideIndex, pipNumber, readText(config, "path"));
    if (type == QLatin1String("desktop")) {
        QString const area = readText(config, "area");
        if (area == QLatin1String("fullscreen"))
            return make<SetFullscreenSource>(wideIndex, pipNumber);
        if (area == QLatin1String("cursor_area"))
            return make<SetCursorAreaSource>(wideIndex, pipNumber);
        if (area == QLatin1String("application"))
            return make<SetApplicationSource>(wideIndex, pipNumber, readText(config, "name"));
        return {};
    }
    if (type == QLatin1String("youtube"))
        return make<SetYoutubeSource>(index, pipNumber, readText(config, "url"));
    if (type == QLatin1String("blank_image"))
        return make<SetBlankImageSource>(wideIndex, pipNumber, core::misc::colorByName(readText(config, "color")));
    return {};
}

// Maps a command type and its "data" to a command, or to an empty pointer when the type has no
// case here. Members a command does not use are ignored, apart from the two numbers read first.
QSharedPointer<BaseCommand> buildCommand(CommandType type, Json::Value const& data)
{
    using namespace commands;
    // "index" and "pip_number" are read for every command, even those that take neither. Absent
    // they are 0, but an unreadable one, such as "index": "a", drops even a request like
    // GetUiState.
    std::int32_t const index = readInt(data, "index");
    std::uint64_t const wideIndex = widen(index);
    std::uint64_t const pipNumber = widen(readInt(data, "pip_number"));

    switch (type) {
    case CommandType::MakePresetActive:
        // Only the exact text "trans" selects the transition; any other text, misspelt or empty,
        // means a cut.
        return make<MakePresetActive>(wideIndex, readText(data, "effect_type", "cut") == QLatin1String("trans")
                                                     ? MakePresetActive::Transition
                                                     : MakePresetActive::Cut);
    case CommandType::ClearPreset:
        return make<ClearPreset>(wideIndex, pipNumber);
    case CommandType::SetFlip:
        // Absent means vertical, but any present text other than "vertically" means horizontal.
        // The rotation below follows the same pattern with "left" and right.
        return make<SetFlip>(wideIndex, pipNumber,
                             readText(data, "type", "vertically") == QLatin1String("vertically")
                                 ? SetFlip::Vertically
                                 : SetFlip::Horizontally);
    case CommandType::SetRotate:
        return make<SetRotate>(wideIndex, pipNumber,
                               readText(data, "type", "left") == QLatin1String("left") ? SetRotate::Left
                                                                                       : SetRotate::Right);
    case CommandType::GetPresetState:
        return make<GetPresetState>(wideIndex);
    case CommandType::GetAuthorizationState:
        return make<GetAuthorizationState>();
    case CommandType::SetSource:
        return buildSourceCommand(data, index, pipNumber);
    case CommandType::SetTransitionType:
        // An unknown transition name does not drop the request: the command is built with the
        // value stringToTransition returns for no match. The duration is in milliseconds, 500 when
        // absent.
        return make<SetTransitionType>(stringToTransition(readText(data, "type", "cut")),
                                       std::chrono::milliseconds(readInt(data, "duration", 500)));
    case CommandType::SetVideoResolution:
        return make<SetVideoResolution>(core::video::resolution::nameToType(readText(data, "resolution")));
    case CommandType::SaveImage:
        return make<SaveImage>(wideIndex, readText(data, "path"));
    case CommandType::GetAvailableWebcams:
        return make<GetAvailableWebcams>();
    case CommandType::GetApplicationSources:
        return make<GetApplicationSources>();
    case CommandType::HideOrShowUi:
        return make<HideOrShowUi>(readBool(data, "is_hidden"));
    case CommandType::GetUiState:
        return make<GetUiState>();
    case CommandType::GetVideoResolutions:
        return make<GetVideoResolutions>();
    case CommandType::GetCurrentResolution:
        return make<GetCurrentResolution>();
    case CommandType::GetCurrentPreset:
        return make<GetCurrentPreset>();
    case CommandType::ExitApplication:
        return make<ExitApplication>();
    case CommandType::EditPreset:
        return make<EditPreset>(wideIndex, readText(data, "name"),
                                core::video::pip::stringToPip(readText(data, "type")));
    case CommandType::DeletePreset:
        return make<DeletePreset>(wideIndex);
    case CommandType::EditLayer: {
        QRect const rect =
            rectFrom(readInt(data, "x"), readInt(data, "y"), readInt(data, "width"), readInt(data, "height"));
        QString const order = readText(data, "order");
        // Any text but "back" or "front", absence included, leaves the layer order as it is, so a
        // client can send geometry alone.
        EditLayer::LayerOrder const layerOrder = order == QLatin1String("back")    ? EditLayer::Back
                                                 : order == QLatin1String("front") ? EditLayer::Front
                                                                                   : EditLayer::Keep;
        return make<EditLayer>(wideIndex, pipNumber, rect, layerOrder);
    }
    case CommandType::DeleteLayer:
        return make<DeleteLayer>(wideIndex, pipNumber);
    case CommandType::Login:
        return make<Login>(readText(data, "account"), readText(data, "password"));
    case CommandType::Logout:
        return make<Logout>();
    case CommandType::ActivatePlaylistItem:
        return make<ActivatePlaylistItem>(wideIndex, pipNumber, widen(readInt(data, "id")));
    default:
        // The source kinds travel as "set_source" and never arrive by their own values; 36 names no command.
        return {};
    }
}

} // namespace

TransitionType stringToTransition(QString const& name)
{
    for (auto const& [type, typeName] : transitionNames()) {
        // The comparison is case-sensitive: "cut" matches, "Cut" does not and falls through to the
        // value past the table, for which transitionToString returns empty text.
        if (typeName == name)
            return type;
    }
    return static_cast<TransitionType>(static_cast<std::int32_t>(TransitionType::Cut) + 1);
}

QString transitionToString(TransitionType type)
{
    auto const found = transitionNames().find(type);
    return found == transitionNames().end() ? QString() : found->second;
}

Parser::Parser(core::Core* core, core::api::CommandProcessor* processor)
    : d(std::make_unique<Impl>(this, core, processor))
{
    // Results emitted on another thread reach the writer queued.
    qRegisterMetaType<QSharedPointer<core::api::results::GeneralResult>>();
}

// Defaulted here rather than in the header because the unique_ptr must see the complete Impl to
// delete it.
Parser::~Parser() = default;

void Parser::processCommand(QString const& request)
{
    d->processCommand(request);
}

void Parser::Impl::processCommand(QString const& request)
{
    // Declared outside the try block, which covers reading only: an exception thrown while the
    // command is connected or pushed is not swallowed as an unreadable request.
    QSharedPointer<BaseCommand> command;
    QString token;
    try {
        QByteArray const bytes = request.toUtf8();
        Json::Value root;
        // Default features: comments allowed, any root accepted, text after the first value not looked at.
        Json::Reader reader;
        if (!reader.parse(bytes.constData(), bytes.constData() + bytes.size(), root, false))
            return;
        // A root such as [1] or "text" parses without error but has no members, and looking one up
        // in it would throw.
        if (!root.isObject())
            return;
        CommandType const type = commandNameToType(readText(root, "command").toStdString());
        token = readText(root, "session_token");
        // The readers return their own copies of texts and numbers, so the command can outlive
        // root, which ends with this block.
        command = buildCommand(type, readObject(root, "data"));
    } catch (std::exception const&) {
        // Too deep a nesting or a member of a type that cannot be read: treated like unreadable text.
        return;
    }
    // Returning before the token is stored keeps the map to dispatched commands; an entry made for
    // a dropped request would have no result to match it.
    if (!command)
        return;

    // Stored and connected before the push, so that a result produced during the push is answered too.
    sessionTokens.insert(command->commandId(), token);
    // The connection takes no share in the command's ownership. Once this function returns, the
    // command lives only as long as someone else, such as the processor, holds the shared pointer.
    connect(command.data(), &BaseCommand::result, this, &Impl::processResult);
    if (processor)
        processor->pushCommand(command);
}

} // namespace core::api::json

#include "moc_parser.cpp"
#include "moc_parser_p.cpp"
