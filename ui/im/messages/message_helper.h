#pragma once

#include "libcore/im/message_extension.h"

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QLocale>
#include <QMargins>
#include <QPair>
#include <QString>
#include <QUrl>

#include <memory>

namespace core::im {
class Message;
}

namespace ui::im {

// Whether the text holds one of ? ! . ; , : or white space.
bool hasSeparators(QString const& text);
// QString::lastIndexOf / indexOf of those characters from a position; -1 when there is none.
int lastIndexOfSeparators(QString const& text, int from);
int indexOfSeparators(QString const& text, int from);

// Every link of the text, in text order, with its start: http, https, ftp or ftps followed by "://" and host and
// path characters, or "www." with two more labels.
QList<QPair<int, QString>> linksInText(QString const& text);
// The address a link of linksInText opens: "http://" before a "www." link; an empty URL for anything that is not
// http, https, ftp or ftps after that.
QUrl linkUrl(QString const& link);

QMargins timeLabelMargins();
QMargins textBlockMargins();
QFont textMessageFont();
QFont timeMessageFont();
QFont datePresenterFont();

// The time in local time, formatted by the locale.
QString utcToLocal(QDateTime const& time, QString const& format, QLocale const& locale);

namespace helper {

// The translated text of a call record: "Outgoing call", "Incoming call", "Declined call", "No Answer", "Missed
// call"; empty for an unknown status.
QString videoCallMessage(core::im::MessageCallInfo::Status status, bool outgoing);
// The text to show for a message: its own text, or the call text when its first extension is a call record.
QString messageText(std::shared_ptr<core::im::Message> const& message);
// A call's length: "%1 seconds", "%1 m %2 s", "%1 h %2 m %3 s"; hours keep counting past a day.
QString callDurationText(unsigned int seconds);

} // namespace helper

} // namespace ui::im
