/*
 * Supplies the text rules for chat items: where words and links begin and end, what a call record
 * reads as, and which fonts and margins a bubble uses. The functions keep no state between calls
 * beyond the patterns and the DPI-scaled values, which are built once. Links are handled in two
 * steps: linksInText finds them with their offsets, and linkUrl later turns one of them into an
 * address that can be opened, or into an empty URL.
 */
#include "ui/im/messages/message_helper.h"

#include "libcore/im/message.h"
#include "ui/common/types/dpi.h"
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace ui::im {

namespace {

// Built when the program starts, as the items that use them expect them ready.
QRegularExpression const separatorPattern(QStringLiteral("[?!.;,:\\s]"));
// The last character class has no full stop, comma or colon, so punctuation that ends a sentence
// stays outside the link. The www form ends with the letters of its third label.
QRegularExpression const linkPattern(
    QStringLiteral("(http|ftp|https|ftps)(://)([\\w_-]*(?:(?:[\\w_-]+)+))([\\w.,@?^=%&:/~+#-]*[\\w@?^=%&/~+#-])?"
                   "|www\\.[\\w]+\\.[a-zA-Z]+"));

} // namespace

bool hasSeparators(QString const& text)
{
    return text.contains(separatorPattern);
}

// A match at the position from itself counts. A negative from would count from the end of the
// text, so TextMessage clamps it to 0 first.
int lastIndexOfSeparators(QString const& text, int from)
{
    return text.lastIndexOf(separatorPattern, from);
}

int indexOfSeparators(QString const& text, int from)
{
    return text.indexOf(separatorPattern, from);
}

QList<QPair<int, QString>> linksInText(QString const& text)
{
    QList<QPair<int, QString>> links;
    // Every link holds one of these; most messages hold neither, and the pattern is dear to run.
    if (!text.contains(QLatin1String("://")) && !text.contains(QLatin1String("www.")))
        return links;
    QRegularExpressionMatchIterator it = linkPattern.globalMatch(text);
    while (it.hasNext()) {
        QRegularExpressionMatch const match = it.next();
        // The offset counts QString characters of the given text, so it holds only for that exact
        // string.
        links.append({match.capturedStart(0), match.captured(0)});
    }
    return links;
}

QUrl linkUrl(QString const& link)
{
    // A "www." link has no scheme: as it stands it would be a relative path.
    QString const address = link.startsWith(QLatin1String("www.")) ? QStringLiteral("http://") + link : link;
    QUrl const url(address, QUrl::TolerantMode);
    static QStringList const schemes{"http", "https", "ftp", "ftps"};
    if (!url.isValid() || !schemes.contains(url.scheme()) || url.host().isEmpty())
        return {};
    return url;
}

QMargins timeLabelMargins()
{
    // Scaled on the first call and kept for the rest of the run.
    static QMargins const margins(common::types::DPIX(7), 0, common::types::DPIX(13), common::types::DPIY(4));
    return margins;
}

QMargins textBlockMargins()
{
    static QMargins const margins(common::types::DPIX(13), common::types::DPIY(7), common::types::DPIX(7),
                                  common::types::DPIY(7));
    return margins;
}

QFont textMessageFont()
{
    static QFont const font = ui::fonts::regularPx(common::types::DPIY(14));
    return font;
}

QFont timeMessageFont()
{
    static QFont const font = ui::fonts::regularPx(common::types::DPIY(12));
    return font;
}

QFont datePresenterFont()
{
    static QFont const font = ui::fonts::regularPx(common::types::DPIY(12));
    return font;
}

QString utcToLocal(QDateTime const& time, QString const& format, QLocale const& locale)
{
    return locale.toString(time.toTimeSpec(Qt::LocalTime), format);
}

namespace helper {

QString videoCallMessage(core::im::MessageCallInfo::Status status, bool outgoing)
{
    switch (status) {
    case core::im::MessageCallInfo::Ended:
        // The context is part of the translation key: changing "IncomingCall" to match the others
        // would look up a different entry.
        return outgoing ? QCoreApplication::translate("ImWindow", "Outgoing call")
                        : QCoreApplication::translate("IncomingCall", "Incoming call");
    case core::im::MessageCallInfo::Rejected:
        return QCoreApplication::translate("ImWindow", "Declined call");
    case core::im::MessageCallInfo::NoReply:
        return outgoing ? QCoreApplication::translate("ImWindow", "No Answer")
                        : QCoreApplication::translate("ImWindow", "Missed call");
    default:
        return {};
    }
}

QString messageText(std::shared_ptr<core::im::Message> const& message)
{
    if (!message)
        return {};
    core::im::MessageExtensions const& extensions = message->extensions();
    // firstKey needs a non-empty map, so the emptiness test has to come first.
    if (extensions.isEmpty() || extensions.firstKey() != core::im::IMessageExtension::CallInfo)
        return message->text();
    auto const call = std::dynamic_pointer_cast<core::im::MessageCallInfo>(extensions.first());
    if (!call)
        return message->text();
    return videoCallMessage(call->status(), message->isOutgoing());
}

QString callDurationText(unsigned int seconds)
{
    // Plain arithmetic rather than a time of day, which would start again from 0 after 24 hours.
    unsigned int const h = seconds / 3600;
    // 3725 seconds leave 125 after the whole hour, giving 2 minutes here and 5 seconds below: "1 h
    // 2 m 5 s".
    unsigned int const m = seconds % 3600 / 60;
    unsigned int const s = seconds % 60;
    // Once there are hours, zero minutes are still written: 3605 gives "1 h 0 m 5 s".
    if (h > 0)
        return QCoreApplication::translate("ImWindow", "%1 h %2 m %3 s").arg(h).arg(m).arg(s);
    if (m > 0)
        return QCoreApplication::translate("ImWindow", "%1 m %2 s").arg(m).arg(s);
    return QCoreApplication::translate("ImWindow", "%1 seconds").arg(s);
}

} // namespace helper

} // namespace ui::im
