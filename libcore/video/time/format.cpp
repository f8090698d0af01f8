/*
 * Turns a Format into a Qt date-time pattern and from there into display text, and carries it
 * through a QDataStream. The two stream operators must keep the same field order, since
 * registerFormatMetaType() hands them to Qt for streaming a Format held in a QVariant.
 */
#include "libcore/video/time/format.h"

#include <QDataStream>
#include <QDateTime>
#include <QLocale>

#include <mutex>

namespace core::video::time {

bool Format::operator==(Format const& other) const
{
    return period == other.period && showSeconds == other.showSeconds && dateRole == other.dateRole;
}

QDataStream& operator<<(QDataStream& stream, Format const& format)
{
    stream << static_cast<qint32>(format.period) << static_cast<qint32>(format.dateRole) << format.showSeconds;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, Format& format)
{
    qint32 period = 0;
    qint32 dateRole = 0;
    bool showSeconds = false;
    stream >> period >> dateRole >> showSeconds;
    // A short or broken stream must not leave a half-assigned value behind.
    if (stream.status() != QDataStream::Ok)
        return stream;
    // An unknown number is kept as it is: formatPattern() then adds no date for the role and no
    // am/pm mark for the period.
    format.period = static_cast<Period>(period);
    format.dateRole = static_cast<DateRole>(dateRole);
    format.showSeconds = showSeconds;
    return stream;
}

void registerFormatMetaType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<Format>("core::video::time::Format");
        qRegisterMetaType<Format>("video_time_format");
        qRegisterMetaTypeStreamOperators<Format>("video_time_format");
    });
}

QString formatPattern(Format const& format)
{
    // Letter case matters: "mm" is minutes, "MM" the month. Brackets are not pattern letters and
    // reach the text unchanged.
    QString pattern = QStringLiteral("[hh:mm");
    if (format.showSeconds)
        pattern += QStringLiteral(":ss");
    if (format.period == Period::HalfDay)
        pattern += QStringLiteral("ap");
    switch (format.dateRole) {
    case DateRole::DDMMYY:
        pattern += QStringLiteral(" dd/MM/yy");
        break;
    case DateRole::MMDDYY:
        pattern += QStringLiteral(" MM/dd/yy");
        break;
    case DateRole::DDMMYYYY:
        pattern += QStringLiteral(" dd/MM/yyyy");
        break;
    case DateRole::MMDDYYYY:
        pattern += QStringLiteral(" MM/dd/yyyy");
        break;
    default:
        break;
    }
    pattern += QLatin1Char(']');
    return pattern;
}

QString formatTime(Format const& format, QDateTime const& dateTime)
{
    QString const pattern = formatPattern(format);
    // The "ap" in the pattern is what switches "hh" to twelve hours: 15:04 without seconds or date
    // becomes "[03:04pm]". The fixed locale keeps the mark independent of the user's language.
    if (format.period == Period::HalfDay)
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(dateTime, pattern);
    return dateTime.toString(pattern);
}

} // namespace core::video::time
