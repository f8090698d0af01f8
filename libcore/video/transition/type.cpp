/*
 * Gives the transition types their names, their listing order and their stored form. One table
 * serves name(), typeByName() and typeList(), while validateType() and the reading operator check
 * numbers against the count of types instead.
 */
#include "libcore/video/transition/type.h"

#include <QDataStream>
#include <QString>
#include <QVector>

#include <stdexcept>
#include <utility>

namespace core::video::transition {

namespace {

// The range checks rely on the enum running from 0 to 17 without gaps. A type added there needs
// this count raised, or it reads back as Crossfade, and a row in the table, or name() throws for
// it.
constexpr int typeCount = 18;

using NameTable = QVector<std::pair<Type, QString>>;

// Built on first use and kept for the life of the process.
NameTable const& nameTable()
{
    // The order of the rows is the order typeList() returns; moving a row leaves the stored
    // numbers as they are.
    static NameTable const table{
        {Type::Cut, QStringLiteral("Cut")},
        {Type::Random, QStringLiteral("Random")},
        {Type::Crossfade, QStringLiteral("Crossfade")},
        {Type::ThroughBlack, QStringLiteral("ThroughBlack")},
        {Type::ThroughWhite, QStringLiteral("ThroughWhite")},
        {Type::FlowHorizontal, QStringLiteral("FlowHorizontal")},
        {Type::FlowVertical, QStringLiteral("FlowVertical")},
        {Type::WipeHorizontal, QStringLiteral("WipeHorizontal")},
        {Type::WipeVertical, QStringLiteral("WipeVertical")},
        {Type::PopupTopLeft, QStringLiteral("PopupTopLeft")},
        {Type::PopupTopRight, QStringLiteral("PopupTopRight")},
        {Type::PopupBottomLeft, QStringLiteral("PopupBottomLeft")},
        {Type::PopupBottomRight, QStringLiteral("PopupBottomRight")},
        {Type::PopupCenter, QStringLiteral("PopupCenter")},
        {Type::SplitOutHorizontal, QStringLiteral("SplitOutHorizontal")},
        {Type::SplitOutVertical, QStringLiteral("SplitOutVertical")},
        {Type::SplitInHorizontal, QStringLiteral("SplitInHorizontal")},
        {Type::SplitInVertical, QStringLiteral("SplitInVertical")},
    };
    return table;
}

bool isKnown(std::int32_t value)
{
    return value >= 0 && value < typeCount;
}

} // namespace

QString name(Type type)
{
    for (auto const& entry : nameTable()) {
        if (entry.first == type) {
            return entry.second;
        }
    }
    throw std::logic_error("Invalid video transition type.");
}

Type typeByName(QString const& name)
{
    for (auto const& entry : nameTable()) {
        if (entry.second == name) {
            return entry.first;
        }
    }
    return Type::Cut;
}

QVector<Type> typeList()
{
    QVector<Type> types;
    types.reserve(nameTable().size());
    for (auto const& entry : nameTable()) {
        types.append(entry.first);
    }
    return types;
}

Type validateType(Type type)
{
    // As unsigned, a negative value turns into a huge one (-1 becomes 4294967295), so a single
    // comparison rejects both ends of the range.
    return static_cast<std::uint32_t>(type) < std::uint32_t(typeCount) ? type : Type::Crossfade;
}

QDataStream& operator<<(QDataStream& stream, Type type)
{
    // The cast picks the stream's own integer operator; without it this operator would call
    // itself.
    return stream << static_cast<qint32>(type);
}

QDataStream& operator>>(QDataStream& stream, Type& type)
{
    // A read that fails leaves 0 here, which is Crossfade; the stream's status still reports the
    // failure.
    qint32 value = 0;
    stream >> value;
    type = isKnown(value) ? static_cast<Type>(value) : Type::Crossfade;
    return stream;
}

} // namespace core::video::transition
