#pragma once

#include <QString>

#include <cstdint>

// The kinds of video source a layer can show. The video settings keep per-kind switches under keys made from the
// kind's name, so the names are part of the settings file and never change.
namespace core::video::source::info {

enum class Type : std::int32_t
{
    None = 0,
    Blank,
    Camera,
    Image,
    Movie,
    FullScreen,
    Screen,
    CustomArea,
    CursorArea,
    Application,
    Game,
    IpCamera,
    Youtube,
    PocketStage,
    WebSource,
    RtmpSource,
    VideoCall,
    NDI,
    Presentation,
    Pdf,
};

// All kinds, in value order.
inline constexpr Type kAllTypes[] = {
    Type::None,       Type::Blank,     Type::Camera,     Type::Image,        Type::Movie,
    Type::FullScreen, Type::Screen,    Type::CustomArea, Type::CursorArea,   Type::Application,
    Type::Game,       Type::IpCamera,  Type::Youtube,    Type::PocketStage,  Type::WebSource,
    Type::RtmpSource, Type::VideoCall, Type::NDI,        Type::Presentation, Type::Pdf,
};

// An empty string for a value outside the enumeration.
inline QString typeName(Type type)
{
    static char const* const names[] = {"None",       "Blank",     "Camera",     "Image",        "Movie",
                                        "FullScreen", "Screen",    "CustomArea", "CursorArea",   "Application",
                                        "Game",       "IpCamera",  "Youtube",    "PocketStage",  "WebSource",
                                        "RtmpSource", "VideoCall", "NDI",        "Presentation", "Pdf"};
    auto const index = static_cast<std::int32_t>(type);
    if (index < 0 || index >= static_cast<std::int32_t>(sizeof(names) / sizeof(names[0])))
        return QString();
    return QString::fromLatin1(names[index]);
}

} // namespace core::video::source::info
