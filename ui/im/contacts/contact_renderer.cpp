/*
 * Draws a contact row from a ContactRenderInfo, without looking at the model. render places the
 * avatar at the left and the text in the space that remains; the avatar is painted in both modes,
 * and the kind picks what goes into the text. Names and messages are cut to a bounded length and
 * elided to the width they get. Filled shapes and time texts are kept in caches that const methods
 * change, so one renderer must not be used from two threads at once. The functions for initials,
 * colours, times and badge texts keep no state.
 */
#include "ui/im/contacts/contact_renderer.h"

#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/types/dpi.h"
#include "ui/fonts.h"
#include "ui/im/contacts/contact_images.h"
#include "ui/im/contacts/ellipsed_text_renderer.h"

#include <QCache>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace ui::im {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

namespace {

struct AvatarColors
{
    QColor background;
    QColor initials;
};

// The number of entries has to match the 7 in colorIndex, whose result is used as an index here.
std::array<AvatarColors, 7> const& avatarColors()
{
    static std::array<AvatarColors, 7> const colors{{
        {QColor(QStringLiteral("#EEEEFE")), QColor(QStringLiteral("#5677FC"))},
        {QColor(QStringLiteral("#FEEEFE")), QColor(QStringLiteral("#E34545"))},
        {QColor(QStringLiteral("#FBEFCA")), QColor(QStringLiteral("#F5B800"))},
        {QColor(QStringLiteral("#F1E6FB")), QColor(QStringLiteral("#9013FE"))},
        {QColor(QStringLiteral("#ECFFEA")), QColor(QStringLiteral("#5DCC52"))},
        {QColor(QStringLiteral("#FFEBF3")), QColor(QStringLiteral("#F47FAB"))},
        {QColor(QStringLiteral("#DDFFFF")), QColor(QStringLiteral("#49CCCC"))},
    }};
    return colors;
}

// A word character as the name is split: a letter, number, combining mark or underscore.
bool isInitialsWordChar(QChar c)
{
    // Half of a surrogate pair is none of these, so a character outside the basic plane separates
    // pieces, and taking one QChar of a piece cannot split a pair.
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

// Splits the name into runs of word characters: "Anna-Maria (2)" gives Anna, Maria and 2. No piece
// is empty, which the code reading a piece's first character relies on.
QStringList initialsPieces(QString const& name)
{
    QStringList pieces;
    int start = -1;
    // One step past the end counts as a separator and so closes a piece that reaches the end of
    // the name.
    for (int i = 0; i <= name.size(); ++i) {
        bool const word = i < name.size() && isInitialsWordChar(name.at(i));
        if (word && start < 0)
            start = i;
        else if (!word && start >= 0) {
            pieces.append(name.mid(start, i - start));
            start = -1;
        }
    }
    return pieces;
}

bool startsWithCategory(QString const& piece, std::initializer_list<QChar::Category> categories)
{
    QChar::Category const first = piece.at(0).category();
    return std::find(categories.begin(), categories.end(), first) != categories.end();
}

// The first piece after `from` that starts with one of the categories, or -1.
int firstPieceStartingWith(QStringList const& pieces, int from, std::initializer_list<QChar::Category> categories)
{
    // The search includes `from` itself, so a caller looking for a second piece passes the first
    // one's position plus 1.
    for (int i = from; i < pieces.size(); ++i)
        if (startsWithCategory(pieces.at(i), categories))
            return i;
    return -1;
}

bool isLetterOrDigitForInitials(QChar c)
{
    if (c.unicode() < 0x80)
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    return c.isLetterOrNumber();
}

// Texts far longer than any row shows are cut before they are laid out, so that a huge message or name costs no
// more than a long one; the cut keeps more characters than a row can show, and its end is marked as an elision.
constexpr int kLongestShownText = 2048;

QString cutForRow(QString const& text, bool* cut)
{
    *cut = text.size() > kLongestShownText;
    if (!*cut)
        return text;
    int end = kLongestShownText;
    // The last kept unit would be the first half of a pair whose second half is cut off.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

// The text elided at the right to the width; a text that was cut shows its elision mark even where the kept part
// would fit.
QString elidedForRow(QString const& shown, bool cut, QFontMetrics const& metrics, int width)
{
    QString const elided = metrics.elidedText(shown, Qt::ElideRight, width);
    if (!cut || elided != shown)
        return elided;
    // Elided once more with the mark added, as the mark itself may not fit into the width.
    return metrics.elidedText(shown + QChar(0x2026), Qt::ElideRight, width);
}

// The mark of an open request, drawn once at its natural size. Without the program's icon store (a painter made
// before the interface is up) the avatars go without it rather than fail.
QPixmap newContactMark()
{
    try {
        ui::common::SvgIcon const icon(QStringLiteral(":images/im/contact/new-contact-icon"));
        QSize const size = icon.recomendedSize();
        if (size.width() <= 0 || size.height() <= 0)
            return {};
        QPixmap mark(size);
        mark.fill(Qt::transparent);
        QPainter painter(&mark);
        icon.draw(&painter, QRect(QPoint(0, 0), size));
        return mark;
    } catch (std::exception const&) {
        return {};
    }
}

} // namespace

namespace contact_rendering {

// Takes up to two initials from different pieces and prefers capitals. "anna Maria Bell" passes
// over anna and gives MB, "Anna 2" gives A2 and "john smith" gives JS. A capital is paired with a
// later capital or else with a later number, but not with a small letter, so "Anna smith" gives
// just A.
QString initials(QString const& name)
{
    if (name.isEmpty())
        return {};
    QStringList const pieces = initialsPieces(name);
    if (pieces.isEmpty())
        return {};

    QString a;
    QString b;
    int const upper = firstPieceStartingWith(pieces, 0, {QChar::Letter_Uppercase, QChar::Letter_Titlecase});
    int const lower =
        upper < 0 ? firstPieceStartingWith(pieces, 0, {QChar::Letter_Lowercase, QChar::Letter_Other}) : -1;
    if (upper >= 0) {
        a = pieces.at(upper).left(1);
        // A titlecase character, such as the digraph of D and z with caron, can already show two
        // letters and is used alone.
        if (pieces.at(upper).at(0).category() == QChar::Letter_Titlecase)
            return a.toUpper();
        int next = firstPieceStartingWith(pieces, upper + 1, {QChar::Letter_Uppercase});
        if (next < 0)
            next = firstPieceStartingWith(pieces, upper + 1,
                                          {QChar::Number_DecimalDigit, QChar::Number_Letter, QChar::Number_Other});
        if (next >= 0)
            b = pieces.at(next).left(1);
    } else if (lower >= 0) {
        a = pieces.at(lower).left(1);
        int const next = firstPieceStartingWith(pieces, lower + 1, {QChar::Letter_Lowercase, QChar::Letter_Other});
        if (next >= 0)
            b = pieces.at(next).left(1);
    } else {
        // Reached when no piece starts with a capital, small or caseless letter, as with "12 34".
        // The first letter or digit inside a piece counts, and the second initial comes from a
        // later piece: 1 and 3 here.
        int aPiece = -1;
        for (int i = 0; i < pieces.size() && b.isEmpty(); ++i) {
            for (QChar const c : pieces.at(i)) {
                if (!isLetterOrDigitForInitials(c))
                    continue;
                if (aPiece < 0) {
                    a = c;
                    aPiece = i;
                    break;
                }
                if (i > aPiece) {
                    b = c;
                    break;
                }
            }
        }
        // Pieces without any letter or digit, such as lone underscores, lend their first
        // characters as they are.
        if (aPiece < 0) {
            a = pieces.at(0).left(1);
            if (pieces.size() > 1)
                b = pieces.at(1).left(1);
        }
    }
    return (a + b).toUpper();
}

int colorIndex(int contactId)
{
    // The unsigned type keeps the remainder within 0 to 6 for a negative id too, where a signed
    // remainder could be negative: 10 gives 3 and -1 gives 1.
    return int(quint64(qint64(contactId)) % 7u);
}

QString timeText(QDateTime const& time, QDateTime const& now)
{
    if (!time.isValid())
        return {};
    // Counts calendar days and not spans of 24 hours: a message of 23:50 is one day old at 00:10.
    // A date later than today's gives less than zero and is shown like today.
    qint64 const days = time.daysTo(now);
    if (days <= 0)
        return QLocale::system().toString(time.time(), QLocale::ShortFormat);
    // Seven days back the weekday has today's name again, so from there on the date is shown.
    if (days > 6)
        return QLocale::system().toString(time.date(), QLocale::ShortFormat);
    return time.toString(QStringLiteral("ddd"));
}

QString rowBadgeText(int count)
{
    return count < 10000 ? QString::number(count) : QStringLiteral("9999+");
}

QString avatarBadgeText(int count)
{
    // Shorter than the limit of a full row, as this badge lies on the avatar: 99 stays, 100
    // becomes 99+.
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

} // namespace contact_rendering

// Holds the measures, fonts and caches of one renderer. The measures are taken once, at
// construction, and so keep the scaling that held then.
class ContactRenderer::Impl
{
public:
    Impl()
        : avatarSize(DPIX(42), DPIY(42)), avatarGap(DPIX(8)), textWidth(DPIX(170)), dotSize(DPIX(10), DPIY(10)),
          ringX(DPIX(2)), ringY(DPIY(2)), badgeCutX(DPIX(2)), badgeCutY(DPIY(2)),
          initialsFont(ui::fonts::boldPx(DPIY(16))), nameFont(ui::fonts::mediumPx(DPIY(14))), nameLineHeight(DPIY(19)),
          smallGap(DPIX(2)), timeFont(ui::fonts::mediumPx(DPIY(12))), timeTop(DPIY(2)),
          messageFont(ui::fonts::mediumPx(DPIY(14))), messageLineHeight(DPIY(19)), messageBottomInset(DPIY(2)),
          whitespace(QStringLiteral("\\s+"))
    {
        // The resources come first, since the mark is loaded from them.
        registerContactImages();
        newContact = newContactMark();
    }

    // The row's time text. The clock is read at most once a second and the texts are kept for the day: asking the
    // system for the time zone and the locale costs more than the rest of a row.
    QString timeTextOf(QDateTime const& time) const;
    // The avatar's filled circle, with the ring around the dot cut out or not, and the dots, as pictures made once
    // each: a list repaints its rows often, and antialiased paths cost more than pictures.
    QPixmap avatarGround(int colorIndex, bool ringCut, qreal pixelRatio) const;
    // A shape filled in a colour on a transparent picture of that size, made once per key and pixel ratio.
    QPixmap picture(QString const& key, QSize const& size, qreal pixelRatio, std::function<QPainterPath()> const& shape,
                    QColor const& color) const;
    QPixmap statusDot(int status, qreal pixelRatio) const;
    // The avatar with its initials, mark and dot, cut around the avatar-only badge, and the badge.
    void paintAvatar(QPainter& painter, QRect const& avatar, ContactRenderInfo const& info) const;
    void paintFullRow(QPainter& painter, QRect const& text, ContactRenderInfo const& info) const;
    void paintNameOnly(QPainter& painter, QRect const& text, ContactRenderInfo const& info) const;
    void drawName(QPainter& painter, QRect const& rect, QString const& name, Qt::Alignment alignment) const;
    // One text of the second line; returns its drawn width.
    int drawLineText(QPainter& painter, QRect const& rect, QString const& text, QColor const& color) const;

    EllipsedTextRenderer badge;
    QPixmap newContact;
    QSize const avatarSize;
    int const avatarGap;
    // Goes into the size hint alone; when painting, the text takes what the row's rectangle
    // leaves.
    int const textWidth;
    QSize const dotSize;
    int const ringX;
    int const ringY;
    int const badgeCutX;
    int const badgeCutY;
    QFont const initialsFont;
    QFont const nameFont;
    int const nameLineHeight;
    // Keeps the name off the time and the message off the badge.
    int const smallGap;
    QFont const timeFont;
    int const timeTop;
    QFont const messageFont;
    int const messageLineHeight;
    int const messageBottomInset;
    QRegularExpression const whitespace;
    // Time since `now` was read; invalid until the first reading.
    mutable QElapsedTimer nowAge;
    mutable QDateTime now;
    // The time texts of local times, by local date and time of day, valid on textsDate.
    mutable QHash<qint64, QString> timeTexts;
    mutable QDate textsDate;
    // The avatar grounds and dots by their look and pixel ratio.
    mutable QCache<QString, QPixmap> pictures{64};
};

// Draws through a text option that keeps Qt's default wrapping, clipped to the rectangle.
static void drawOptionText(QPainter& painter, QRect const& rect, QString const& text, Qt::Alignment alignment)
{
    if (text.isEmpty() || rect.isEmpty())
        return;
    painter.save();
    // Narrows the clip instead of replacing it, so that the gap paintAvatar cuts for the badge
    // holds for the initials too.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(QRectF(rect), text, QTextOption(alignment));
    painter.restore();
}

QString ContactRenderer::Impl::timeTextOf(QDateTime const& time) const
{
    if (!time.isValid())
        return {};
    if (!nowAge.isValid() || nowAge.elapsed() >= 1000) {
        now = QDateTime::currentDateTime();
        nowAge.start();
    }
    // The cache key holds no zone, so times given in UTC or another zone would mix with local
    // ones; they are worked out anew on each call.
    if (time.timeSpec() != Qt::LocalTime)
        return contact_rendering::timeText(time, now);
    // A text depends on today's date, since what reads as a time today becomes a weekday tomorrow.
    // The size limit keeps the cache from growing without end within one day.
    if (now.date() != textsDate || timeTexts.size() >= 4096) {
        timeTexts.clear();
        textsDate = now.date();
    }
    qint64 const key = time.date().toJulianDay() * 86400000 + time.time().msecsSinceStartOfDay();
    auto found = timeTexts.constFind(key);
    if (found == timeTexts.constEnd())
        found = timeTexts.insert(key, contact_rendering::timeText(time, now));
    return found.value();
}

// Size, shape and colour are not part of the lookup, so a key must stand for exactly one
// combination of them. The result is a copy, because the cache may delete its own picture at a
// later insertion.
QPixmap ContactRenderer::Impl::picture(QString const& key, QSize const& size, qreal pixelRatio,
                                       std::function<QPainterPath()> const& shape, QColor const& color) const
{
    QString const fullKey = key + QLatin1Char('|') + QString::number(pixelRatio);
    if (QPixmap const* const cached = pictures.object(fullKey))
        return *cached;
    // Counted in device pixels: 42 by 42 at a ratio of 2 is made as 84 by 84. With the ratio set
    // on the picture, the shape is still given in logical units.
    QPixmap made(size * pixelRatio);
    made.setDevicePixelRatio(pixelRatio);
    made.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is copied.
        QPainter painter(&made);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape(), color);
    }
    // The cache owns this copy. Seven colours with and without the ring plus two dots make 16
    // pictures per pixel ratio, so the limit of 64 has room for four ratios.
    pictures.insert(fullKey, new QPixmap(made));
    return made;
}

QPixmap ContactRenderer::Impl::avatarGround(int colorIndex, bool ringCut, qreal pixelRatio) const
{
    return picture(
        QStringLiteral("ground|%1|%2").arg(colorIndex).arg(ringCut ? 1 : 0), avatarSize, pixelRatio,
        [&] {
            QRect const avatar(QPoint(0, 0), avatarSize);
            QPainterPath shape;
            shape.addEllipse(QRectF(avatar));
            if (!ringCut)
                return shape;
            QPainterPath ring;
            // QRect::right() is left + width - 1, hence the + 1. For an avatar of 42, a dot of 10
            // and a ring of 2, the circle starts at 30 and -2 and measures 14, which leaves 2
            // around the dot drawn at 32 and 0.
            ring.addEllipse(QRectF(avatar.right() - dotSize.width() - ringX + 1, avatar.top() - ringY,
                                   dotSize.width() + 2 * ringX, dotSize.height() + 2 * ringY));
            return shape.subtracted(ring);
        },
        avatarColors().at(size_t(colorIndex)).background);
}

QPixmap ContactRenderer::Impl::statusDot(int status, qreal pixelRatio) const
{
    return picture(
        QStringLiteral("dot|%1").arg(status), dotSize, pixelRatio,
        [&] {
            QPainterPath dot;
            dot.addEllipse(QRectF(QPointF(0, 0), QSizeF(dotSize)));
            return dot;
        },
        QColor(status == 1 ? QStringLiteral("#00ce48") : QStringLiteral("#8FA7B0")));
}

void ContactRenderer::Impl::paintAvatar(QPainter& painter, QRect const& avatar, ContactRenderInfo const& info) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QRect badgeRect;
    QString badgeText;
    if (info.avatarOnly && info.unreadCount > 0) {
        badgeText = contact_rendering::avatarBadgeText(info.unreadCount);
        QSize const size = badge.sizeHint(badgeText);
        badgeRect =
            QRect(avatar.right() - size.width() + 1, avatar.bottom() - size.height() + 1, size.width(), size.height());
        // The avatar's rectangle, added next, overlaps the widened badge shape, and under
        // QPainterPath's default odd-even rule the overlap falls outside the clip. The avatar is
        // thus painted with a gap where the badge will sit.
        QPainterPath clip = badge.ellipsePath(badgeRect.adjusted(-badgeCutX, -badgeCutY, badgeCutX, badgeCutY));
        clip.addRect(QRectF(avatar));
        painter.setClipPath(clip, Qt::ReplaceClip);
    }

    QPaintDevice const* const device = painter.device();
    qreal const pixelRatio = device ? device->devicePixelRatioF() : 1.0;
    int const colorIndex = contact_rendering::colorIndex(info.contactId);
    painter.drawPixmap(avatar.topLeft(), avatarGround(colorIndex, info.status != 0, pixelRatio));

    painter.setFont(initialsFont);
    painter.setPen(avatarColors().at(size_t(colorIndex)).initials);
    drawOptionText(painter, avatar, contact_rendering::initials(info.name), Qt::AlignCenter);

    if (info.newContactRequest && !newContact.isNull())
        painter.drawPixmap(avatar.left() + avatar.width() / 2 - newContact.width() / 2,
                           avatar.bottom() - newContact.height() + 1, newContact);

    if (info.status == 1 || info.status == 2)
        painter.drawPixmap(avatar.right() - dotSize.width() + 1, avatar.top(), statusDot(info.status, pixelRatio));

    // The badge sits where the clip has its hole, so clipping must end before it is drawn.
    painter.setClipping(false);
    if (!badgeRect.isNull())
        badge.render(painter, badgeRect, badgeText);
}

void ContactRenderer::Impl::drawName(QPainter& painter, QRect const& rect, QString const& name,
                                     Qt::Alignment alignment) const
{
    // A wide time text can leave no width for the name.
    if (!rect.isValid())
        return;
    painter.setFont(nameFont);
    painter.setPen(QColor(QStringLiteral("#222222")));
    bool cut = false;
    QString const shown = cutForRow(name, &cut);
    drawOptionText(painter, rect, elidedForRow(shown, cut, QFontMetrics(nameFont), rect.width()), alignment);
}

int ContactRenderer::Impl::drawLineText(QPainter& painter, QRect const& rect, QString const& text,
                                        QColor const& color) const
{
    if (text.isEmpty() || rect.width() <= 0)
        return 0;
    bool cut = false;
    // Cut before the white space is collapsed, so the expression runs over at most
    // kLongestShownText characters. Line breaks become spaces, which keeps the text on one line.
    QString const single = cutForRow(text, &cut).replace(whitespace, QStringLiteral(" "));
    QString const shown = elidedForRow(single, cut, QFontMetrics(messageFont), rect.width());
    QRect const line(rect.left(), rect.bottom() - messageLineHeight + 1, rect.width(), messageLineHeight);
    painter.setPen(color);
    QRectF drawn;
    // Qt reports the rectangle the text took up, which lets paintFullRow place the message behind
    // the prefix.
    painter.drawText(QRectF(line), int(Qt::AlignLeft | Qt::AlignVCenter), shown, &drawn);
    return int(drawn.width());
}

// Works inward from the right edge: the time is placed first and shortens the name, then the badge
// shortens the second line, and the message gets what the prefix leaves.
void ContactRenderer::Impl::paintFullRow(QPainter& painter, QRect const& text, ContactRenderInfo const& info) const
{
    QString const time = timeTextOf(info.messageTime);
    int usedTimeWidth = 0;
    if (!time.isEmpty()) {
        int const width = QFontMetrics(timeFont).horizontalAdvance(time);
        QRect timeRect(QPoint(std::max(text.left(), text.right() + 1 - width), text.top() + timeTop),
                       QPoint(text.right(), text.bottom()));
        painter.setFont(timeFont);
        painter.setPen(QColor(QStringLiteral("#808080")));
        drawOptionText(painter, timeRect, time, Qt::AlignRight | Qt::AlignTop);
        usedTimeWidth = text.right() + 1 - timeRect.left();
    }

    // With a text area of 170, a time of 40 and a gap of 2, the name gets 128.
    QRect const nameRect = text.adjusted(0, 0, -(usedTimeWidth + smallGap), 0);
    drawName(painter, QRect(nameRect.left(), nameRect.top(), nameRect.width(), nameLineHeight), info.name,
             Qt::AlignLeft | Qt::AlignVCenter);

    int badgeWidth = -1;
    if (info.unreadCount > 0) {
        QString const badgeText = contact_rendering::rowBadgeText(info.unreadCount);
        QSize const size = badge.sizeHint(badgeText);
        badge.render(
            painter,
            QRect(text.right() - size.width() + 1, text.bottom() - size.height() + 1, size.width(), size.height()),
            badgeText);
        badgeWidth = size.width();
    }

    QRect line = text.adjusted(0, 0, 0, -messageBottomInset);
    if (badgeWidth >= 0)
        line.setRight(line.right() - badgeWidth - smallGap);
    painter.setFont(messageFont);
    int start = line.left();
    if (!info.messagePrefix.isEmpty()) {
        int const prefix = drawLineText(painter, line, info.messagePrefix, QColor(QStringLiteral("#38bef4")));
        start += prefix + QFontMetrics(messageFont).horizontalAdvance(QLatin1Char(' '));
    }
    // If the prefix has used up the line, this rectangle has no width and drawLineText draws
    // nothing.
    drawLineText(painter, QRect(QPoint(start, line.top()), QPoint(line.right(), line.bottom())), info.message,
                 QColor(QStringLiteral("#808080")));
}

void ContactRenderer::Impl::paintNameOnly(QPainter& painter, QRect const& text, ContactRenderInfo const& info) const
{
    drawName(painter, text.adjusted(0, 0, -smallGap, 0), info.name, Qt::AlignLeft | Qt::AlignVCenter);
}

ContactRenderer::ContactRenderer() : d(std::make_unique<Impl>()) {}

ContactRenderer::~ContactRenderer() = default;

void ContactRenderer::render(QPainter& painter, QRect const& rect, ContactRenderInfo const& info) const
{
    // Brackets the changes to pen, font, clip and hints, so the caller's painter comes back as it
    // was.
    painter.save();
    if (info.selected) {
        QColor selection(QStringLiteral("#54c4ed"));
        selection.setAlphaF(0.25);
        painter.fillRect(rect, selection);
    }
    QMargins const& m = info.margins;
    QRect const avatar(QPoint(rect.left() + m.left(), rect.top() + m.top()), d->avatarSize);
    QRect text(QPoint(avatar.left() + d->avatarSize.width() + d->avatarGap, rect.top() + m.top()),
               QPoint(rect.right() - m.right(), rect.bottom() - m.bottom()));
    // In an avatar-only row of 62 the text would run from 60 to 51, a width of -8; putting the
    // right edge at 59 makes it an empty rectangle.
    if (text.width() <= 0)
        text.setRight(text.left() - 1);

    d->paintAvatar(painter, avatar, info);
    if (!info.avatarOnly) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Any other kind shows the avatar without text.
        if (info.kind == 0)
            d->paintFullRow(painter, text, info);
        else if (info.kind == 1)
            d->paintNameOnly(painter, text, info);
    }
    painter.restore();
}

QSize ContactRenderer::sizeHint(bool avatarOnly) const
{
    if (avatarOnly)
        return d->avatarSize;
    return QSize(d->avatarSize.width() + d->avatarGap + d->textWidth, d->avatarSize.height());
}

} // namespace ui::im
