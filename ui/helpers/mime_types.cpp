/*
 * Gives drag sources and drop targets one spelling for each payload type, as data is found only
 * under the same string.
 */
#include "ui/helpers/mime_types.h"

namespace ui::mimetypes {

QString videoBoxID()
{
    return QStringLiteral("application/video-box-id");
}

QString effectHash()
{
    return QStringLiteral("application/video-effect-hash");
}

QString exportedLayerData()
{
    return QStringLiteral("application/video-layer-settings-data");
}

namespace im {

QString contactID()
{
    return QStringLiteral("application/x-contact-id");
}

} // namespace im

} // namespace ui::mimetypes
