#include "libcore/misc/colors.h"

namespace core::misc {

QVector<NamedColor> const& embedColors()
{
    static QVector<NamedColor> const colors = {
        {QColor(0, 0, 0), QStringLiteral("Black")},        {QColor(109, 2, 19), QStringLiteral("Maroon")},
        {QColor(69, 110, 13), QStringLiteral("Green")},    {QColor(139, 146, 18), QStringLiteral("Olive")},
        {QColor(30, 60, 120), QStringLiteral("Navy")},     {QColor(96, 45, 118), QStringLiteral("Purple")},
        {QColor(65, 137, 132), QStringLiteral("Teal")},    {QColor(128, 128, 128), QStringLiteral("Grey")},
        {QColor(192, 192, 192), QStringLiteral("Silver")}, {QColor(159, 12, 24), QStringLiteral("Red")},
        {QColor(85, 161, 26), QStringLiteral("Lime")},     {QColor(231, 199, 0), QStringLiteral("Yellow")},
        {QColor(43, 155, 216), QStringLiteral("Blue")},    {QColor(195, 80, 187), QStringLiteral("Fuchsia")},
        {QColor(129, 227, 241), QStringLiteral("Aqua")},   {QColor(255, 255, 255), QStringLiteral("White")},
    };
    return colors;
}

QString colorName(QColor const& color)
{
    for (NamedColor const& entry : embedColors()) {
        if (entry.first == color)
            return entry.second;
    }
    return color.name();
}

QColor colorByName(QString const& name)
{
    for (NamedColor const& entry : embedColors()) {
        if (entry.second == name)
            return entry.first;
    }
    return QColor();
}

} // namespace core::misc
