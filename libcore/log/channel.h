#pragma once

#include <array>
#include <cstddef>

namespace vz::log {

// The areas of the program a log record can come from, one per engine area. A record names its channel in the
// log file with the spelling channelName() gives, so that one area's records are found with one search. Only a
// declared channel can be logged under: VZ_LOG and VZ_LOG_AT take nothing else, not even a string.
enum class Channel
{
    App,           // start and end, the single-instance guard, the user's folders, machine facts, metrics
    Log,           // the logger itself
    Qt,            // Qt's own warnings and errors, routed into the log by the program's message handler
    Platform,      // what the platform layer reports: the environment, desktop notifications
    Audio,         // sound devices, the mix, the audio output
    Video,         // the composition, render threads, scenes and boxes, frame pools, snapshots
    Gl,            // OpenGL contexts, functions, shaders, textures and transitions
    Vulkan,        // the Vulkan back-end behind the render type "Metal": devices, shaders, pipelines, transfers
    MetalCommands, // command buffers of that back-end that ended with an error
    Camera,        // local cameras and their decoding
    IpCamera,      // network cameras: discovery, RTSP and HTTP streams
    Ndi,           // the NDI runtime, finder and receivers
    Media,         // movie, picture and PDF readers, decoders and encoders, the YouTube source
    Effects,       // video effects and their packs, face tracking, chroma keying, virtual backgrounds
    Titles,        // titles and lower thirds
    Playlist,      // sources and playlists, presentations
    Settings,      // settings groups and their stores, SQLite
    Data,          // import and export of user data, packages and templates, what an earlier version left
    WebApi,        // the web service: its commands, sessions, messages and notifications
    Network,       // HTTP transfers, downloads, WebSocket connections
    Update,        // the check for a newer version
    Streaming,     // RTMP broadcasts
    Recording,     // recordings and GIFs
    VirtualCamera, // the virtual-camera driver, its extension and device
    Ui,            // the interface: widgets, themes, icons, presets, shortcuts
};

// The spelling of a channel in the log file: lower case, words joined by '-' (but "metal_commands").
constexpr char const* channelName(Channel channel)
{
    switch (channel) {
    case Channel::App:
        return "app";
    case Channel::Log:
        return "log";
    case Channel::Qt:
        return "qt";
    case Channel::Platform:
        return "platform";
    case Channel::Audio:
        return "audio";
    case Channel::Video:
        return "video";
    case Channel::Gl:
        return "gl";
    case Channel::Vulkan:
        return "vulkan";
    case Channel::MetalCommands:
        // The name the failed command buffers have always been searched by.
        return "metal_commands";
    case Channel::Camera:
        return "camera";
    case Channel::IpCamera:
        return "ip-camera";
    case Channel::Ndi:
        return "ndi";
    case Channel::Media:
        return "media";
    case Channel::Effects:
        return "effects";
    case Channel::Titles:
        return "titles";
    case Channel::Playlist:
        return "playlist";
    case Channel::Settings:
        return "settings";
    case Channel::Data:
        return "data";
    case Channel::WebApi:
        return "web-api";
    case Channel::Network:
        return "network";
    case Channel::Update:
        return "update";
    case Channel::Streaming:
        return "streaming";
    case Channel::Recording:
        return "recording";
    case Channel::VirtualCamera:
        return "virtual-camera";
    case Channel::Ui:
        return "ui";
    }
    // Only a value cast from outside the list gets here.
    return "";
}

// Every declared channel, in declaration order.
inline constexpr std::array<Channel, 25> allChannels = {
    Channel::App,      Channel::Log,       Channel::Qt,        Channel::Platform,      Channel::Audio,
    Channel::Video,    Channel::Gl,        Channel::Vulkan,    Channel::MetalCommands, Channel::Camera,
    Channel::IpCamera, Channel::Ndi,       Channel::Media,     Channel::Effects,       Channel::Titles,
    Channel::Playlist, Channel::Settings,  Channel::Data,      Channel::WebApi,        Channel::Network,
    Channel::Update,   Channel::Streaming, Channel::Recording, Channel::VirtualCamera, Channel::Ui,
};

namespace detail {
constexpr bool listedInOrder()
{
    for (std::size_t i = 0; i < allChannels.size(); ++i) {
        if (static_cast<std::size_t>(allChannels[i]) != i)
            return false;
    }
    return true;
}
} // namespace detail
static_assert(detail::listedInOrder(), "allChannels lists every channel once, in declaration order");

} // namespace vz::log
