#pragma once

#include <QDataStream>
#include <QMetaType>

namespace ui::tools {

// Names a tool widget of the tool panels in one byte, so that the favourites and the panels' saved layouts can
// refer to it; noWidget is what an item without a fixed tool widget carries. The numbers are stored: never renumber.
enum class WidgetId : quint8
{
    textTool = 10,
    drawTool = 11,
    // The clock, the timer and the stopwatch.
    timeTool = 14,
    // The lower-third titles.
    titleTool = 16,
    noWidget = 255,
};

// Stored as one signed byte, the form the panels' saved layouts hold.
inline QDataStream& operator<<(QDataStream& stream, WidgetId id)
{
    return stream << static_cast<qint8>(static_cast<quint8>(id));
}

inline QDataStream& operator>>(QDataStream& stream, WidgetId& id)
{
    qint8 value = 0;
    stream >> value;
    id = static_cast<WidgetId>(static_cast<quint8>(value));
    return stream;
}

} // namespace ui::tools

Q_DECLARE_METATYPE(ui::tools::WidgetId)

namespace ui::tools {

// For queued connections and QVariant streams carrying the id; safe to call any number of times.
inline int registerWidgetIdMetaType()
{
    static int const type = [] {
        int const id = qRegisterMetaType<WidgetId>("ui::tools::WidgetId");
        qRegisterMetaTypeStreamOperators<WidgetId>("ui::tools::WidgetId");
        return id;
    }();
    return type;
}

} // namespace ui::tools
