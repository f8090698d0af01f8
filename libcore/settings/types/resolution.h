#pragma once

#include <QSize>
#include <QString>
#include <QVector>

#include <cstdint>

// The output resolutions the user picks from. The numbers are stored in settings and sent over the remote-control
// API, so they never change; new sizes get new numbers at the end.
namespace core::video::resolution {

enum class Type : std::int32_t
{
    P120 = 1,
    P144 = 2,
    P180 = 3,
    P240 = 4,
    P288 = 5,
    P384 = 6,
    P360 = 7,
    P480 = 8,
    P600 = 9,
    P768 = 10,
    P720 = 11,
    P960 = 12,
    P1200 = 13,
    P1080 = 14,
    P1440 = 15,
    P2160_4K = 16,
    P480Vertical = 17,
    P720Vertical = 18,
    P1350Vertical = 19,
    P1080Vertical = 20,
    P1440_2K = 21,
};

// Throw std::invalid_argument for a value outside the table.
QString name(Type type);
QSize size(Type type);
bool isDefault(Type type);

// The first type in value order with exactly that size; std::invalid_argument when there is none.
Type type(QSize const& size);
// Exact, case-sensitive; the default type when no name matches.
Type nameToType(QString const& name);
// The default type for a number outside the table, so stored values can always be used.
Type intToType(int value);
int typeToInt(Type type);

// All types in ascending value order.
QVector<Type> types();
Type defaultType();
// The default type can never be switched off.
bool isAlwaysEnabled(Type type);

} // namespace core::video::resolution
