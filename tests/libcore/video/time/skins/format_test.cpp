/*
 * Checks the text that a Format gives for a moment in time, its default values, and the bytes it
 * is written to and read from in a QDataStream. The formats come from one helper that takes plain
 * integers, so a case can also use values that the enumerations do not name. The stream tests go
 * from the exact bytes, through input cut short, to a round trip inside a QVariant, which depends
 * on the type having been registered first.
 */
#include "libcore/video/time/format.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QVariant>

#include <gtest/gtest.h>

using core::video::time::DateRole;
using core::video::time::Format;
using core::video::time::formatTime;
using core::video::time::Period;

namespace format_test {

struct TextCase
{
    int period;
    bool showSeconds;
    int dateRole;
    QDateTime at;
    char const* expected;
};

QDateTime at(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// The casts check nothing, which lets a table row pass a period of 7 or a role of -1 straight
// through to the formatter.
Format makeFormat(int period, bool showSeconds, int dateRole)
{
    Format format;
    format.period = static_cast<Period>(period);
    format.showSeconds = showSeconds;
    format.dateRole = static_cast<DateRole>(dateRole);
    return format;
}

} // namespace format_test

using namespace format_test;

TEST(TimeFormat, DisplayTextAtGivenTimes)
{
    // 7 March tells the day-first roles from the month-first ones: role 3 gives 07/03/2024 and
    // role 4 gives 03/07/2024. Roles 1 and 2 are the same pair with a two-digit year.
    TextCase const cases[] = {
        {1, true, 3, at(2024, 3, 7, 14, 5, 9), "[14:05:09 07/03/2024]"},
        {0, false, 0, at(2024, 3, 7, 14, 5, 9), "[02:05pm]"},
        {0, false, 0, at(2024, 3, 7, 9, 30, 0), "[09:30am]"},
        {1, true, 0, at(2024, 3, 7, 23, 59, 59), "[23:59:59]"},
        // Midnight and noon on the twelve-hour clock.
        {0, true, 0, at(2024, 3, 7, 0, 0, 1), "[12:00:01am]"},
        {0, false, 0, at(2024, 3, 7, 12, 0, 0), "[12:00pm]"},
        {0, false, 1, at(2024, 12, 31, 8, 7, 0), "[08:07am 31/12/24]"},
        {1, false, 2, at(2024, 12, 31, 8, 7, 0), "[08:07 12/31/24]"},
        {1, false, 4, at(2024, 3, 7, 20, 7, 0), "[20:07 03/07/2024]"},
        // Roles outside the table add no date; periods other than 0 count as twenty-four-hour.
        {1, false, 5, at(2024, 3, 7, 20, 7, 0), "[20:07]"},
        {1, false, -1, at(2024, 3, 7, 20, 7, 0), "[20:07]"},
        {7, false, 0, at(2024, 3, 7, 20, 7, 0), "[20:07]"},
        {-3, true, 3, at(2024, 3, 7, 20, 7, 5), "[20:07:05 07/03/2024]"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(formatTime(makeFormat(c.period, c.showSeconds, c.dateRole), c.at).toStdString(), c.expected)
            << "period " << c.period << " seconds " << c.showSeconds << " role " << c.dateRole;
}

TEST(TimeFormat, DefaultsAreTwelveHoursWithoutSecondsOrDate)
{
    Format const format;
    EXPECT_EQ(format.period, Period::HalfDay);
    EXPECT_FALSE(format.showSeconds);
    EXPECT_EQ(format.dateRole, DateRole::None);
}

TEST(TimeFormat, StreamLayoutIsPeriodDateRoleSeconds)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << makeFormat(1, true, 4);
    }
    // QDataStream writes integers big-endian by default: four bytes for the period 1, four for the
    // role 4 and one for the flag, nine in all.
    EXPECT_EQ(bytes, QByteArray::fromHex("00000001"
                                         "00000004"
                                         "01"));

    Format back;
    QDataStream in(bytes);
    in >> back;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(back, makeFormat(1, true, 4));
}

TEST(TimeFormat, ShortStreamAssignsNothing)
{
    Format const original = makeFormat(1, true, 2);
    // Cuts the nine bytes at the field boundaries: nothing at all, the period alone, then period
    // and role without the flag. Each stored value differs from the original's (0 against 1, 3
    // against 2, false against true), so a field assigned before the failure was noticed would
    // show.
    for (int length : {0, 4, 8}) {
        QByteArray const bytes = QByteArray::fromHex("00000000"
                                                     "00000003"
                                                     "00")
                                     .left(length);
        Format read = original;
        QDataStream in(bytes);
        in >> read;
        EXPECT_NE(in.status(), QDataStream::Ok) << length;
        EXPECT_EQ(read, original) << length;
    }
}

TEST(TimeFormat, VariantStreamsThroughTheAlias)
{
    core::video::time::registerFormatMetaType();
    // A repeated registration must change nothing: the alias and the full name still lead to one
    // type id.
    core::video::time::registerFormatMetaType();
    int const aliasType = QMetaType::type("video_time_format");
    ASSERT_NE(aliasType, QMetaType::UnknownType);
    EXPECT_EQ(aliasType, qMetaTypeId<Format>());
    EXPECT_EQ(QMetaType::type("core::video::time::Format"), aliasType);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // A QVariant stores a user type by its name and looks that name up again when read, so
        // this works only after the registration above.
        out << QVariant::fromValue(makeFormat(0, true, 3));
    }
    QVariant back;
    QDataStream in(bytes);
    in >> back;
    ASSERT_EQ(in.status(), QDataStream::Ok);
    ASSERT_TRUE(back.canConvert<Format>());
    EXPECT_EQ(back.value<Format>(), makeFormat(0, true, 3));
}
