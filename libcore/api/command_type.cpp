#include "libcore/api/command_type.h"

#include <utility>

namespace core::api {

namespace {

using Entry = std::pair<CommandType, char const*>;

// In value order: the name lookup takes the first match, so "set_source" finds SetSource.
constexpr Entry kNames[] = {
    {CommandType::MakePresetActive, "make_preset_active"},
    {CommandType::ClearPreset, "clear_preset"},
    {CommandType::SetFlip, "set_flip"},
    {CommandType::SetRotate, "set_rotate"},
    {CommandType::GetPresetState, "get_preset_state"},
    {CommandType::GetAuthorizationState, "get_authorization_state"},
    {CommandType::SetSource, "set_source"},
    {CommandType::SetWebcamSource, "set_source"},
    {CommandType::SetIpcamSource, "set_source"},
    {CommandType::SetMediafileSource, "set_source"},
    {CommandType::SetFullscreenSource, "set_source"},
    {CommandType::SetCursorAreaSource, "set_source"},
    {CommandType::SetApplicationSource, "set_source"},
    {CommandType::SetYoutubeSource, "set_source"},
    {CommandType::SetBlankImageSource, "set_source"},
    {CommandType::SetTransitionType, "set_transition_type"},
    {CommandType::SetVideoResolution, "set_video_resolution"},
    {CommandType::SaveImage, "save_image"},
    {CommandType::GetAvailableWebcams, "get_available_webcams"},
    {CommandType::GetApplicationSources, "get_application_sources"},
    {CommandType::HideOrShowUi, "hide_or_show_ui"},
    {CommandType::GetUiState, "get_ui_state"},
    {CommandType::GetVideoResolutions, "get_video_resolutions"},
    {CommandType::GetCurrentResolution, "get_current_resolution"},
    {CommandType::GetCurrentPreset, "get_current_preset"},
    {CommandType::ExitApplication, "exit_application"},
    {CommandType::EditPreset, "edit_preset"},
    {CommandType::DeletePreset, "delete_preset"},
    {CommandType::EditLayer, "edit_layer"},
    {CommandType::DeleteLayer, "delete_layer"},
    {CommandType::Login, "login"},
    {CommandType::Logout, "logout"},
    {CommandType::ActivatePlaylistItem, "activate_playlist_item"},
};

} // namespace

std::string commandTypeToName(CommandType type)
{
    for (auto const& entry : kNames) {
        if (entry.first == type)
            return entry.second;
    }
    return {};
}

CommandType commandNameToType(std::string const& name)
{
    if (name.empty())
        return CommandType::Unknown;
    for (auto const& entry : kNames) {
        if (name == entry.second)
            return entry.first;
    }
    return CommandType::Unknown;
}

} // namespace core::api

#include "moc_i_data_channel.cpp"
