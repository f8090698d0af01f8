#include "libcore/settings/types/source_type.h"

#include <iterator>

namespace core::video::source::info {

std::vector<Type> allTypes()
{
    return std::vector<Type>(std::begin(kAllTypes), std::end(kAllTypes));
}

QString typeName(Type type)
{
    switch (type) {
    case Type::None:
        return QStringLiteral("None");
    case Type::Blank:
        return QStringLiteral("Blank");
    case Type::Camera:
        return QStringLiteral("Camera");
    case Type::Image:
        return QStringLiteral("Image");
    case Type::Movie:
        return QStringLiteral("Movie");
    case Type::FullScreen:
        return QStringLiteral("FullScreen");
    case Type::Screen:
        return QStringLiteral("Screen");
    case Type::CustomArea:
        return QStringLiteral("CustomArea");
    case Type::CursorArea:
        return QStringLiteral("CursorArea");
    case Type::Application:
        return QStringLiteral("Application");
    case Type::Game:
        return QStringLiteral("Game");
    case Type::IpCamera:
        return QStringLiteral("IpCamera");
    case Type::Youtube:
        return QStringLiteral("Youtube");
    case Type::PocketStage:
        return QStringLiteral("PocketStage");
    case Type::WebSource:
        return QStringLiteral("WebSource");
    case Type::RtmpSource:
        return QStringLiteral("RtmpSource");
    case Type::VideoCall:
        return QStringLiteral("VideoCall");
    case Type::NDI:
        return QStringLiteral("NDI");
    case Type::Presentation:
        return QStringLiteral("Presentation");
    case Type::Pdf:
        return QStringLiteral("Pdf");
    }
    return QString();
}

bool canSourceBeCropped(Type type)
{
    switch (type) {
    case Type::None:
    case Type::Blank:
    case Type::CursorArea:
    case Type::Presentation:
    case Type::Pdf:
        return false;
    default:
        return true;
    }
}

void registerTypeMetaType()
{
    static int const id = qRegisterMetaType<Type>("core::video::source::info::Type");
    Q_UNUSED(id);
}

} // namespace core::video::source::info
