#include "libcore/audio/helpers/m3u.h"

#include "libcore/misc/file_kinds.h"

#include <QRegularExpression>
#include <QString>

namespace core::audio {

namespace {

QString const kHeader = QStringLiteral("#EXTM3U");

// The entry that starts with `line`, taking the next line of the stream as its location when `line` is an
// information line.
QSharedPointer<source::Info> readEntry(QString const& line, QTextStream& stream)
{
    // Perl-style matching, so that the spaces after the comma go to the separator rather than into the title.
    static QRegularExpression const information(QStringLiteral("^#EXTINF\\s*:\\s*(\\-?\\d+)\\s*,\\s*(.+)"));
    QString location = line;
    QString title;
    QString durationText;
    QRegularExpressionMatch const match = information.match(line);
    if (match.hasMatch()) {
        durationText = match.captured(1);
        title = match.captured(2);
        location = stream.readLine();
    }

    if (misc::isAudioFile(location)) {
        bool isNumber = false;
        int const seconds = durationText.toInt(&isNumber, 10);
        // A negative number (players write -1 for "unknown") has no duration to hold; a number too big for an int
        // is not a number. Widening before the product keeps long durations from overflowing.
        unsigned long const durationMs = isNumber && seconds > 0 ? static_cast<unsigned long>(seconds) * 1000UL : 0UL;
        return QSharedPointer<source::FileInfo>::create(location, title, durationMs);
    }
    if (misc::isUrl(location)) {
        auto radio = QSharedPointer<source::RadioInfo>::create(location);
        radio->title = title;
        return radio;
    }
    return {};
}

} // namespace

namespace helpers {

void saveAsM3u(InfoList const& items, QTextStream& stream)
{
    stream << kHeader << Qt::endl;
    for (QSharedPointer<source::Info> const& item : items) {
        stream << item;
    }
}

InfoList loadM3u(QTextStream& stream)
{
    InfoList items;
    if (stream.atEnd()) {
        return items;
    }
    QString const first = stream.readLine();
    if (first != kHeader) {
        if (QSharedPointer<source::Info> item = readEntry(first, stream)) {
            items.push_back(item);
        }
    }
    while (!stream.atEnd()) {
        QSharedPointer<source::Info> item;
        stream >> item;
        if (item) {
            items.push_back(item);
        }
    }
    return items;
}

} // namespace helpers

namespace source {

QTextStream& operator<<(QTextStream& stream, QSharedPointer<Info> const& item)
{
    if (!item) {
        return stream;
    }
    QString duration;
    switch (item->type) {
    case Type::file: {
        auto const* file = dynamic_cast<FileInfo const*>(item.data());
        duration = QString::number(file ? file->duration / 1000UL : 0UL);
        break;
    }
    case Type::radio:
        duration = QStringLiteral("-1");
        break;
    case Type::no_source:
        return stream;
    }
    stream << QStringLiteral("#EXTINF:") << duration << ',' << item->title << Qt::endl;
    stream << item->location << Qt::endl;
    return stream;
}

QTextStream& operator>>(QTextStream& stream, QSharedPointer<Info>& item)
{
    if (QSharedPointer<Info> read = readEntry(stream.readLine(), stream)) {
        item = read;
    }
    return stream;
}

} // namespace source

} // namespace core::audio
