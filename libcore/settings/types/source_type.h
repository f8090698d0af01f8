#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <vector>

// The kinds of video source a layer can show. Playlist files store the kind's number and the video settings keep
// per-kind switches under keys made from the kind's name, so neither numbers nor names ever change.
namespace core::video::source::info {

enum class Type : std::int32_t
{
    None = 0,
    Blank = 1,
    Camera = 2,
    Image = 3,
    Movie = 4,
    FullScreen = 5,
    Screen = 6,
    CustomArea = 7,
    CursorArea = 8,
    Application = 9,
    Game = 10,
    IpCamera = 11,
    // 12 was never given to a kind.
    Youtube = 13,
    PocketStage = 14,
    WebSource = 15,
    RtmpSource = 16,
    VideoCall = 17,
    NDI = 18,
    Presentation = 19,
    Pdf = 20,
};

// All kinds, in value order.
inline constexpr Type kAllTypes[] = {
    Type::None,       Type::Blank,     Type::Camera,     Type::Image,        Type::Movie,
    Type::FullScreen, Type::Screen,    Type::CustomArea, Type::CursorArea,   Type::Application,
    Type::Game,       Type::IpCamera,  Type::Youtube,    Type::PocketStage,  Type::WebSource,
    Type::RtmpSource, Type::VideoCall, Type::NDI,        Type::Presentation, Type::Pdf,
};

// The same kinds as a vector.
std::vector<Type> allTypes();

// The enumerator's name; an empty string for 12 and any value outside the enumeration.
QString typeName(Type type);

// Whether a source of the kind may be cropped at all; a descriptor of such a kind need not keep a rectangle of its
// own (IP cameras, phones and calls keep it in their back-end).
bool canSourceBeCropped(Type type);

// Registers Type for queued signals; called by every descriptor, so receivers need not do it.
void registerTypeMetaType();

} // namespace core::video::source::info

Q_DECLARE_METATYPE(core::video::source::info::Type)
