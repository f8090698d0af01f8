#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

class QDataStream;
class QDateTime;

namespace core::video::time {

// Hour system of the clock; numbering shared with the preset files and the clock tool panel.
enum class Period : int32_t
{
    HalfDay = 0, // twelve-hour with an am/pm mark
    FullDay = 1, // twenty-four-hour
};

// Which date follows the time, and in which order.
enum class DateRole : int32_t
{
    None = 0,
    DDMMYY = 1,
    MMDDYY = 2,
    DDMMYYYY = 3,
    MMDDYYYY = 4,
};

// What the clock shows. A plain value: copied freely between threads.
struct Format
{
    Period period = Period::HalfDay;
    bool showSeconds = false;
    DateRole dateRole = DateRole::None;

    bool operator==(Format const& other) const;
    bool operator!=(Format const& other) const { return !(*this == other); }
};

// Stream layout: period (int32), date role (int32), seconds flag (bool), which is not the field order.
QDataStream& operator<<(QDataStream& stream, Format const& format);
// Assigns nothing unless all three values were read.
QDataStream& operator>>(QDataStream& stream, Format& format);

// Registers the type under its full name and under the alias "video_time_format", with the stream operators for
// the alias, so the settings store can keep a Format in a QVariant. Safe to call any number of times.
void registerFormatMetaType();

// The Qt date-time pattern of a format, brackets included, e.g. "[hh:mm:ssap dd/MM/yy]".
QString formatPattern(Format const& format);

// The clock's display text at `dateTime`: twelve-hour texts use the en_US locale so "hh" gives 01 to 12 and "ap"
// gives am/pm; any other period uses the date-time's own conversion (00 to 23).
QString formatTime(Format const& format, QDateTime const& dateTime);

} // namespace core::video::time

Q_DECLARE_METATYPE(core::video::time::Format)
