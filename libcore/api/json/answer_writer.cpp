#include "libcore/api/command_type.h"
#include "libcore/api/commands/application_commands.h"
#include "libcore/api/commands/base_command.h"
#include "libcore/api/commands/layer_commands.h"
#include "libcore/api/commands/preset_commands.h"
#include "libcore/api/commands/source_commands.h"
#include "libcore/api/json/parser.h"
#include "libcore/api/json/parser_p.h"
#include "libcore/api/json/source_names.h"
#include "libcore/api/results/results.h"
#include "libcore/misc/colors.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/pip/pip.h"
#include "libcore/video/source/info/info.h"

#include <json/json.h>

#include <cstdint>
#include <exception>

namespace core::api::json {

namespace {

using commands::BaseCommand;

std::string toStd(QString const& text)
{
    return text.toStdString();
}

// The echo's numbers are the low 32 bits of the commands' 64-bit values: an index of -1 comes back as 4294967295.
Json::Value low32(std::uint64_t value)
{
    return Json::Value(static_cast<Json::UInt>(static_cast<std::uint32_t>(value)));
}

std::string resolutionName(core::video::resolution::Type type)
{
    try {
        return toStd(core::video::resolution::name(type));
    } catch (std::exception const&) {
        return {};
    }
}

// Width and height from the edges, in 64 bits so that a rectangle built from extreme values cannot overflow.
Json::Value extent(int first, int last)
{
    return Json::Value(static_cast<Json::Int>(static_cast<std::int64_t>(last) - first + 1));
}

void writeRect(Json::Value& object, QRect const& rect)
{
    object["x"] = Json::Int(rect.left());
    object["y"] = Json::Int(rect.top());
    object["width"] = extent(rect.left(), rect.right());
    object["height"] = extent(rect.top(), rect.bottom());
}

template <class Command> void writeIndexAndPip(Json::Value& data, Command const& command)
{
    data["index"] = low32(command.index());
    data["pip_number"] = low32(command.pipNumber());
}

template <class Command> void writeSourceEcho(Json::Value& data, Command const& command, char const* type)
{
    writeIndexAndPip(data, command);
    data["type"] = type;
}

// The command's arguments, so that the client can tell which request an answer belongs to.
void writeEcho(Json::Value& data, BaseCommand const& command)
{
    using namespace commands;
    switch (command.commandType()) {
    case CommandType::MakePresetActive:
        if (auto const* c = dynamic_cast<MakePresetActive const*>(&command)) {
            data["index"] = low32(c->index());
            data["effect_type"] = c->effectType() == MakePresetActive::Transition ? "trans" : "cut";
        }
        break;
    case CommandType::ClearPreset:
        if (auto const* c = dynamic_cast<ClearPreset const*>(&command))
            writeIndexAndPip(data, *c);
        break;
    case CommandType::SetFlip:
        if (auto const* c = dynamic_cast<SetFlip const*>(&command)) {
            writeIndexAndPip(data, *c);
            data["type"] = c->flipType() != SetFlip::Vertically ? "horizontally" : "vertically";
        }
        break;
    case CommandType::SetRotate:
        if (auto const* c = dynamic_cast<SetRotate const*>(&command)) {
            writeIndexAndPip(data, *c);
            data["type"] = c->rotateType() != SetRotate::Left ? "right" : "left";
        }
        break;
    case CommandType::GetPresetState:
        if (auto const* c = dynamic_cast<GetPresetState const*>(&command))
            data["index"] = low32(c->index());
        break;
    case CommandType::SetWebcamSource:
        if (auto const* c = dynamic_cast<SetWebcamSource const*>(&command)) {
            writeSourceEcho(data, *c, "webcam");
            data["config"]["name"] = toStd(c->webcamName());
        }
        break;
    case CommandType::SetIpcamSource:
        // The password is never sent back.
        if (auto const* c = dynamic_cast<SetIpcamSource const*>(&command)) {
            writeSourceEcho(data, *c, "ipcam");
            data["config"]["name"] = toStd(c->ipcamName());
            data["config"]["url"] = toStd(c->url());
            data["config"]["login"] = toStd(c->login());
        }
        break;
    case CommandType::SetMediafileSource:
        if (auto const* c = dynamic_cast<SetMediafileSource const*>(&command)) {
            writeSourceEcho(data, *c, "mediafile");
            data["config"]["path"] = toStd(c->path());
        }
        break;
    case CommandType::SetFullscreenSource:
        if (auto const* c = dynamic_cast<SetFullscreenSource const*>(&command)) {
            writeSourceEcho(data, *c, "desktop");
            data["config"]["area"] = "fullscreen";
        }
        break;
    case CommandType::SetCursorAreaSource:
        if (auto const* c = dynamic_cast<SetCursorAreaSource const*>(&command)) {
            writeSourceEcho(data, *c, "desktop");
            data["config"]["area"] = "cursor_area";
        }
        break;
    case CommandType::SetApplicationSource:
        if (auto const* c = dynamic_cast<SetApplicationSource const*>(&command)) {
            writeSourceEcho(data, *c, "desktop");
            data["config"]["area"] = "application";
            data["config"]["name"] = toStd(c->applicationCaption());
        }
        break;
    case CommandType::SetYoutubeSource:
        if (auto const* c = dynamic_cast<SetYoutubeSource const*>(&command)) {
            // Its index is a signed 32-bit number; widened with its sign like the others before the low 32 bits.
            data["index"] = low32(static_cast<std::uint64_t>(static_cast<std::int64_t>(c->index())));
            data["pip_number"] = low32(c->pipNumber());
            data["type"] = "youtube";
            data["config"]["url"] = toStd(c->url());
        }
        break;
    case CommandType::SetBlankImageSource:
        if (auto const* c = dynamic_cast<SetBlankImageSource const*>(&command)) {
            writeSourceEcho(data, *c, "blank_image");
            data["config"]["color"] = toStd(core::misc::colorName(c->color()));
        }
        break;
    case CommandType::SetTransitionType:
        if (auto const* c = dynamic_cast<SetTransitionType const*>(&command)) {
            data["type"] = toStd(transitionToString(c->transitionType()));
            data["duration"] = Json::Int64(c->duration().count());
        }
        break;
    case CommandType::SetVideoResolution:
        if (auto const* c = dynamic_cast<SetVideoResolution const*>(&command))
            data["resolution"] = resolutionName(c->resolution());
        break;
    case CommandType::SaveImage:
        if (auto const* c = dynamic_cast<SaveImage const*>(&command)) {
            data["index"] = low32(c->index());
            data["path"] = toStd(c->path());
        }
        break;
    case CommandType::HideOrShowUi:
        if (auto const* c = dynamic_cast<HideOrShowUi const*>(&command))
            data["is_hidden"] = c->isHidden();
        break;
    case CommandType::EditPreset:
        if (auto const* c = dynamic_cast<EditPreset const*>(&command)) {
            data["index"] = low32(c->index());
            data["name"] = toStd(c->name());
            data["type"] = toStd(core::video::pip::pipTypeToQString(c->type()));
        }
        break;
    case CommandType::DeletePreset:
        if (auto const* c = dynamic_cast<DeletePreset const*>(&command))
            data["index"] = low32(c->index());
        break;
    case CommandType::EditLayer:
        if (auto const* c = dynamic_cast<EditLayer const*>(&command)) {
            writeIndexAndPip(data, *c);
            writeRect(data, c->rect());
            if (c->order() == EditLayer::Back)
                data["order"] = "back";
            else if (c->order() == EditLayer::Front)
                data["order"] = "front";
        }
        break;
    case CommandType::DeleteLayer:
        if (auto const* c = dynamic_cast<DeleteLayer const*>(&command))
            data["pip_number"] = low32(c->pipNumber());
        break;
    case CommandType::Login:
        // The password is never sent back.
        if (auto const* c = dynamic_cast<Login const*>(&command))
            data["account"] = toStd(c->account());
        break;
    case CommandType::ActivatePlaylistItem:
        if (auto const* c = dynamic_cast<ActivatePlaylistItem const*>(&command)) {
            writeIndexAndPip(data, *c);
            data["id"] = low32(c->id());
        }
        break;
    default:
        break;
    }
}

Json::Value sourceObject(core::video::source::info::Info const& source)
{
    Json::Value object(Json::objectValue);
    object["type"] = sourceTypeApiName(source.type());
    Json::Value config = sourceConfig(source);
    if (!config.isNull())
        object["config"] = std::move(config);
    return object;
}

void writePresetState(Json::Value& data, results::PresetState const& state)
{
    data["index"] = Json::Int(state.index());
    data["name"] = toStd(state.name());
    data["live"] = Json::Int(state.isLive() ? 1 : 0);
    data["pip_mode"] = toStd(core::video::pip::pipTypeToQString(state.pipType()));
    for (auto const& layer : state.layerInfos()) {
        Json::Value object(Json::objectValue);
        object["pip_number"] = Json::Int(layer.number);
        writeRect(object, layer.geometry);
        for (auto const& source : layer.sources) {
            if (source)
                object["sources"].append(sourceObject(*source));
        }
        data["layers"].append(object);
    }
}

// A result of a class other than the command's own adds nothing: the echo alone goes out.
void writeResultData(Json::Value& data, CommandType type, results::GeneralResult const& result)
{
    using namespace results;
    switch (type) {
    case CommandType::GetPresetState:
        if (auto const* r = dynamic_cast<PresetState const*>(&result))
            writePresetState(data, *r);
        break;
    case CommandType::GetAuthorizationState:
        if (auto const* r = dynamic_cast<AuthorizationState const*>(&result))
            data["state"] = r->status() == 0 ? "authorized" : "unauthorized";
        break;
    case CommandType::SaveImage:
        if (auto const* r = dynamic_cast<SavedImage const*>(&result)) {
            data["index"] = Json::Int(r->index());
            data["path"] = toStd(r->path());
        }
        break;
    case CommandType::GetAvailableWebcams:
        if (auto const* r = dynamic_cast<AvailableWebcams const*>(&result)) {
            for (auto const& name : r->getAvailableCameras()) {
                Json::Value camera(Json::objectValue);
                camera["name"] = toStd(name);
                data["cameras"].append(camera);
            }
        }
        break;
    case CommandType::GetApplicationSources:
        if (auto const* r = dynamic_cast<ApplicationSources const*>(&result)) {
            for (auto const& name : r->getApplicationSources()) {
                Json::Value application(Json::objectValue);
                application["name"] = toStd(name);
                data["applications"].append(application);
            }
        }
        break;
    case CommandType::GetUiState:
        if (auto const* r = dynamic_cast<UiState const*>(&result))
            data["is_hidden"] = r->isHidden();
        break;
    case CommandType::GetVideoResolutions:
        if (auto const* r = dynamic_cast<VideoResolutions const*>(&result)) {
            for (auto const type : r->resolutions()) {
                Json::Value resolution(Json::objectValue);
                resolution["resolution"] = resolutionName(type);
                data["resolutions"].append(resolution);
            }
        }
        break;
    case CommandType::GetCurrentResolution:
        if (auto const* r = dynamic_cast<CurrentResolution const*>(&result))
            data["resolution"] = resolutionName(r->getCurrentResolution());
        break;
    case CommandType::GetCurrentPreset:
        if (auto const* r = dynamic_cast<LivePreset const*>(&result))
            data["index"] = low32(static_cast<std::uint64_t>(r->livePreset()));
        break;
    default:
        break;
    }
}

} // namespace

void Parser::Impl::processResult(QSharedPointer<core::api::results::GeneralResult> const& result)
{
    if (!result)
        return;
    QSharedPointer<BaseCommand> const command = result->command();
    if (!command)
        return;
    // No entry: a command of another parser, or a second result of one already answered.
    auto const found = sessionTokens.constFind(command->commandId());
    if (found == sessionTokens.constEnd())
        return;
    QString const token = found.value();
    sessionTokens.remove(command->commandId());

    QString text;
    try {
        Json::Value answer(Json::objectValue);
        answer["command"] = commandTypeToName(command->commandType());
        Json::Value data(Json::objectValue);
        writeEcho(data, *command);
        answer["session_token"] = toStd(token);
        if (result->isOk()) {
            answer["status"] = "success";
            writeResultData(data, command->commandType(), *result);
        } else {
            answer["status"] = "failed";
            answer["error_message"] = toStd(result->error());
        }
        if (!data.empty())
            answer["data"] = std::move(data);
        text = QString::fromStdString(answer.toStyledString());
    } catch (std::exception const&) {
        // Nothing here reads outside JSON; this only keeps an exception from leaving the slot.
        return;
    }
    emit parser->returnedResult(text);
}

} // namespace core::api::json
