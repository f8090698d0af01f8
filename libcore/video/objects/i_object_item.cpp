/*
 * Maps an object's kind to the word stored for it, with "text" serving both its own kind and
 * numbers outside the enum.
 */
#include "libcore/video/objects/i_object_item.h"

namespace core::video {

QString objectTypeName(IObjectItem::Type type)
{
    switch (type) {
    case IObjectItem::Type::Time:
        return QStringLiteral("time");
    case IObjectItem::Type::EffectStack:
        return QStringLiteral("effectStack");
    case IObjectItem::Type::Draw:
        return QStringLiteral("draw");
    case IObjectItem::Type::Title:
        return QStringLiteral("title");
    // Leaves the switch to share the fallback return below.
    case IObjectItem::Type::Text:
        break;
    }
    return QStringLiteral("text");
}

} // namespace core::video

#include "moc_i_object_item.cpp"
