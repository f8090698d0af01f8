#pragma once

// The plain values by which the Objects facade shows and changes a time object: its clock, timer and stopwatch.

#include <QMetaType>

namespace core::facade {

// The three members of a time object.
enum class TimeMember
{
    Clock,
    Timer,
    Stopwatch,
};

// What changed on a member, for Objects::timeMemberChanged.
enum class TimeChange
{
    // Switched on or off.
    On,
    Skin,
    Color,
    // The clock's format.
    Format,
    // The counted seconds of the timer or the stopwatch.
    Seconds,
    // The timer or the stopwatch started or stopped.
    Running,
};

// What the clock shows besides hours and minutes. The numbers of the date order are those the engine keeps.
struct ClockFormat
{
    bool twentyFourHour = false;
    bool showSeconds = false;
    // 0 no date, 1 DD/MM/YY, 2 MM/DD/YY, 3 DD/MM/YYYY, 4 MM/DD/YYYY.
    int dateOrder = 0;

    bool operator==(ClockFormat const& other) const
    {
        return twentyFourHour == other.twentyFourHour && showSeconds == other.showSeconds &&
               dateOrder == other.dateOrder;
    }
    bool operator!=(ClockFormat const& other) const { return !(*this == other); }
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::TimeMember)
Q_DECLARE_METATYPE(core::facade::TimeChange)
