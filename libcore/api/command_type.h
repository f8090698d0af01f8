#pragma once

#include <cstdint>
#include <string>

namespace core::api {

// What a remote-control request asks for. The numbers are the protocol's own; 6 to 14 all travel as
// "set_source", and the request's source kind picks one of 7 to 14.
enum class CommandType : std::int32_t
{
    MakePresetActive = 0,
    ClearPreset = 1,
    SetFlip = 2,
    SetRotate = 3,
    GetPresetState = 4,
    GetAuthorizationState = 5,
    SetSource = 6,
    SetWebcamSource = 7,
    SetIpcamSource = 8,
    SetMediafileSource = 9,
    SetFullscreenSource = 10,
    SetCursorAreaSource = 11,
    SetApplicationSource = 12,
    SetYoutubeSource = 13,
    SetBlankImageSource = 14,
    SetTransitionType = 15,
    SetVideoResolution = 16,
    SaveImage = 17,
    GetAvailableWebcams = 18,
    GetApplicationSources = 19,
    HideOrShowUi = 20,
    GetUiState = 21,
    GetVideoResolutions = 22,
    GetCurrentResolution = 23,
    GetCurrentPreset = 24,
    ExitApplication = 25,
    EditPreset = 26,
    DeletePreset = 27,
    EditLayer = 28,
    DeleteLayer = 29,
    Login = 30,
    Logout = 31,
    ActivatePlaylistItem = 35,
    Unknown = 36,
};

// The empty string for a value without a name (Unknown included).
std::string commandTypeToName(CommandType type);
// Exact and case-sensitive; Unknown when no name matches, SetSource for "set_source".
CommandType commandNameToType(std::string const& name);

} // namespace core::api
