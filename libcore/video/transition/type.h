#pragma once

#include <QMetaType>
#include <QtCore/qcontainerfwd.h>

#include <cstdint>

class QDataStream;
class QString;

namespace core::video::transition {

// How one picture turns into the next. The values are stored in settings and project files.
enum class Type : std::int32_t
{
    Crossfade = 0,
    ThroughBlack = 1,
    ThroughWhite = 2,
    FlowHorizontal = 3,
    FlowVertical = 4,
    WipeHorizontal = 5,
    WipeVertical = 6,
    PopupTopLeft = 7,
    PopupTopRight = 8,
    PopupBottomLeft = 9,
    PopupBottomRight = 10,
    PopupCenter = 11,
    SplitOutHorizontal = 12,
    SplitOutVertical = 13,
    SplitInHorizontal = 14,
    SplitInVertical = 15,
    Random = 16,
    Cut = 17,
};

// Throws std::logic_error for a value that is not a transition type.
QString name(Type type);
// Exact and case-sensitive; an unknown name gives Cut.
Type typeByName(QString const& name);
// All eighteen types in the order the user sees them: Cut and Random first.
QVector<Type> typeList();
// Crossfade for a value that is not a transition type, e.g. one read from an older or damaged store.
Type validateType(Type type);

// A 32-bit integer; reading a value that is not a transition type gives Crossfade.
QDataStream& operator<<(QDataStream& stream, Type type);
QDataStream& operator>>(QDataStream& stream, Type& type);

} // namespace core::video::transition

// Declared with the type, so that every file that sees it can put it in a QVariant or a queued signal.
Q_DECLARE_METATYPE(core::video::transition::Type)
