/*
 * Lays out one message's text and its time as a chat bubble, paints it, and turns mouse events
 * into link opening, drags and text selection. updateSize must run first to break the lines and
 * measure the bubble; draw then fixes where the text stands in the view, and the mouse handlers
 * test their points against that place. All text items share one selection: the handlers write
 * points and a mode into it, and draw works out the character range of each selected row and
 * stores it there. selected() reads that stored range, so it reflects the last paint.
 */
#include "ui/im/messages/text_message.h"

#include "libcore/im/message.h"
#include "ui/common/types/dpi.h"
#include "ui/im/messages/message_creator.h"
#include "ui/im/messages/message_delegate.h"
#include "ui/im/messages/message_helper.h"
#include "ui/im/outside_text.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QTimer>

#include <cmath>

namespace ui::im {

using common::types::DPIX;
using common::types::DPIY;

namespace {

QColor const linkColour("#008bd3");

// A range in characters of a message's laid-out text, with the two points it was worked out from;
// selectionRange reuses it while those points are unchanged.
struct SelectionRange
{
    int start = 0;
    int length = 0;
    QPoint startPoint;
    QPoint endPoint;
};

// The one selection of all text items, so that a drag can select across rows.
class TextSelection : public QObject
{
public:
    enum Mode
    {
        CharacterRange = 0,
        Word = 1,
        Line = 2,
        WholeText = 3,
        None = 4,
    };

    // Leaves released, doubleClickPending and anchorMessage alone: mouseButtonPress sets the
    // anchor and released before it calls this.
    void clear()
    {
        mode = None;
        startPoint = QPoint();
        endPoint = QPoint();
        ranges.clear();
    }

    // False from a selecting press or double-click until the release; mouseMove moves endPoint
    // only while it is false.
    bool released = true;
    // True for 500 ms after a double-click that selected a word, so that a third press is read as
    // a line click and not as the start of a text drag.
    bool doubleClickPending = false;
    int mode = CharacterRange;
    QPoint startPoint;
    QPoint endPoint;
    quintptr anchorMessage = 0;
    QMap<quintptr, SelectionRange> ranges;
};

TextSelection* sharedTextSelection()
{
    // Never deleted, so the items and the double-click timer can hold the plain pointer.
    static TextSelection* const selection = new TextSelection;
    return selection;
}

int manhattan(QPoint const& a, QPoint const& b)
{
    return (a - b).manhattanLength();
}

QTextCharFormat selectionFormat()
{
    static QTextCharFormat const format = [] {
        QColor colour("#2e70a5");
        colour.setAlphaF(0.5);
        QTextCharFormat f;
        f.setBackground(QBrush(colour, Qt::SolidPattern));
        return f;
    }();
    return format;
}

} // namespace

class TextMessage::Impl
{
public:
    TextMessage* owner = nullptr;
    MessageDelegate* delegate = nullptr;
    int sideMargin = 8;
    // computeSize sets it at 0,0 with the text's size; draw moves it to the text's place in the
    // view.
    QRect textRect;
    QSize size{-1, -1};
    QString text;
    // The text as laid out: no-break spaces on the empty lines, line feeds kept (the layout itself gets line
    // separators at their places, which it breaks at).
    QString prepared;
    QString timeText;
    QTextLayout layout;
    // -1 while the current message has not been laid out.
    int layoutWidth = -1;
    quintptr message = 0;
    TextSelection* selection = sharedTextSelection();
    QList<QPair<int, QString>> links;
    QTextLayout::FormatRange hoverLink;
    bool outgoing = false;
    // True when the time takes its own width right of the text, false when it sits in the free end
    // of the last line.
    bool timeBesideText = true;
    // 0 is the arrow, 1 the text beam, 2 the hand over a link.
    int cursorKind = 0;
    // Null unless a press on a link or on selected text is waiting to become a click or a drag.
    QPoint pressPoint;
    // 0 selects text, 1 is a press on a link, 2 a press on selected text.
    int pressAction = 0;
    QString pressedLink;
    QSize timeSize;

    Impl()
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.setFont(textMessageFont());
        layout.setCacheEnabled(true);
        hoverLink.start = 0;
        hoverLink.length = 0;
        hoverLink.format.setFontUnderline(true);
        hoverLink.format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        hoverLink.format.setUnderlineColor(linkColour);
    }

    static QString capped(QString const& text) { return cutText(text, maxLaidOutLength); }

    QString prepareText() const
    {
        QString copy = text;
        int inserted = 0;
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('\n') && text.at(i + 1) == QLatin1Char('\n')) {
                ++inserted;
                // Each earlier insertion has shifted the copy by one, hence i + inserted. For
                // "a\n\nb" the match is at i = 1, inserted becomes 1 and the space goes in at 2,
                // between the two line feeds.
                copy.insert(i + inserted, QChar(0x00a0));
            }
        }
        return copy;
    }

    void layoutText()
    {
        prepared = prepareText();
        QString shown = prepared;
        // One character replaces one character, so positions in the layout, in prepared and in the
        // link list stay interchangeable; the hit tests and the selection depend on that.
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        layout.setText(shown);

        links = linksInText(prepared);
        QVector<QTextLayout::FormatRange> formats;
        for (auto const& [start, link] : links) {
            QTextLayout::FormatRange range;
            range.start = start;
            range.length = link.size();
            range.format.setForeground(QBrush(linkColour, Qt::SolidPattern));
            formats.append(range);
        }
        layout.setFormats(formats);

        // Text takes at most three quarters of the given width: 400 gives lines of 300.
        qreal const lineWidth = layoutWidth * 0.75;
        int y = 0;
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, y));
            y = int(line.height() + y);
        }
        layout.endLayout();
    }

    void computeSize()
    {
        qreal widest = 0;
        for (int i = 0; i < layout.lineCount(); ++i)
            widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
        int const w = int(widest);
        int const h = int(layout.boundingRect().height());
        textRect = QRect(0, 0, w, h);

        static QFontMetrics const metrics(timeMessageFont());
        timeSize = QSize(metrics.horizontalAdvance(timeText), metrics.height());

        QMargins const timeMargins = timeLabelMargins();
        int extra = 0;
        // The time fits into the last line when that line leaves more than the time's width plus
        // its left margin. With a text 200 wide, a margin of 7 and a time 30 wide, a last line of
        // 120 leaves 80, more than 37, and adds no width; a last line of 170 leaves 30, and the
        // bubble widens by 7 + 30 + 13 = 50. A single line is itself the widest and leaves no
        // room.
        if (layout.lineCount() >= 2 &&
            w - layout.lineAt(layout.lineCount() - 1).naturalTextWidth() > timeMargins.left() + timeSize.width()) {
            timeBesideText = false;
        } else {
            timeBesideText = true;
            extra = timeMargins.left() + timeSize.width() + timeMargins.right();
        }
        QMargins const block = textBlockMargins();
        size = QSize(w + extra + block.left() + block.right(), block.top() + h + block.bottom());
    }

    int lineAt(QPoint const& point, QPoint const& origin) const
    {
        for (int i = 0; i < layout.lineCount(); ++i) {
            QTextLine const line = layout.lineAt(i);
            // The rectangle is as wide as the layout could be, so a point right of a short line
            // still finds that line.
            QRectF const rect(line.position() + origin, QSizeF(layout.maximumWidth(), line.height()));
            if (rect.contains(point))
                return i;
        }
        return -1;
    }

    int hitTest(QPoint const& point, QPoint const& origin) const
    {
        int const index = lineAt(point, origin);
        if (index < 0)
            return -1;
        QTextLine const line = layout.lineAt(index);
        int const start = line.textStart();
        int const length = line.textLength();
        qreal const dx = point.x() - origin.x();
        qreal const full = line.cursorToX(start + length);
        if (dx >= full)
            return start + length;
        int best = start;
        qreal bestDistance = full;
        // The nearest edge between characters wins: with edges at 0, 10 and 20 and dx = 13 the
        // distances are 13, 3 and 7, so the result is start + 1.
        for (int k = 0; k <= length; ++k) {
            qreal const distance = std::abs(line.cursorToX(start + k) - dx);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = start + k;
            }
        }
        return best;
    }

    // A point off the lines (in the bubble's margins) counts as the text's start when above or left of it, else
    // as its end, so that a drag that leaves the text keeps what it selected.
    int clampedHit(QPoint const& point, QPoint const& origin) const
    {
        int const position = hitTest(point, origin);
        if (position >= 0)
            return position;
        if (point.y() < origin.y())
            return 0;
        if (point.y() < origin.y() + textRect.height() && point.x() < origin.x())
            return 0;
        return prepared.size();
    }

    bool linkAt(QPoint const& point)
    {
        if (links.isEmpty())
            return false;
        hoverLink.start = 0;
        hoverLink.length = 0;
        int const position = hitTest(point, textRect.topLeft());
        if (position < 0)
            return false;
        for (auto const& [start, link] : links) {
            // Both ends count: over the right half of the link's last character the nearest edge
            // is start + link.size().
            if (start <= position && start + link.size() >= position) {
                hoverLink.start = start;
                hoverLink.length = link.size();
                cursorKind = 2;
                return true;
            }
        }
        return false;
    }

    // The range of the shared selection in this message, computed against the text's place in this paint.
    bool selectionRange(QPoint const& origin, QTextLayout::FormatRange& range)
    {
        TextSelection* const s = selection;
        // A press alone leaves endPoint null, so a plain click selects nothing.
        if (s->mode == TextSelection::CharacterRange && (s->startPoint.isNull() || s->endPoint.isNull()))
            return false;
        if (s->mode == TextSelection::None)
            return false;
        auto const kept = s->ranges.constFind(message);
        // The points are in view coordinates. Once the rows scroll they no longer lie over the
        // same characters, so a range worked out for the same points is reused instead of being
        // measured again. Line is left out because a third click changes the mode from Word
        // without moving the points, and the kept range would still be the word.
        if (kept != s->ranges.constEnd() && kept->startPoint == s->startPoint && kept->endPoint == s->endPoint &&
            s->mode != TextSelection::Line) {
            range.start = kept->start;
            range.length = kept->length;
            range.format = selectionFormat();
            return true;
        }
        int start = 0;
        int length = 0;
        switch (s->mode) {
        case TextSelection::CharacterRange: {
            int const a = clampedHit(s->startPoint, origin);
            int const b = clampedHit(s->endPoint, origin);
            start = std::min(a, b);
            length = std::abs(a - b);
            break;
        }
        case TextSelection::Word: {
            int const a = clampedHit(s->startPoint, origin);
            int const b = clampedHit(s->endPoint, origin);
            // With "one two, six" and both points at position 5, lo is the space at 3 and hi the
            // comma at 7: start 4, length 3, "two". With no separator before, lo is -1 and the
            // word starts at 0.
            int const lo = lastIndexOfSeparators(prepared, std::max(0, std::min(a, b)));
            int hi = indexOfSeparators(prepared, std::max(0, std::max(a, b)));
            if (hi < 0)
                hi = prepared.size();
            start = lo + 1;
            // A click on a separator gives lo = hi, which would make the length -1.
            length = std::max(0, hi - lo - 1);
            break;
        }
        case TextSelection::Line: {
            int const first = lineAt(s->startPoint, origin);
            int const last = lineAt(s->endPoint, origin);
            if (first >= 0 && last >= 0) {
                QTextLine const a = layout.lineAt(std::min(first, last));
                QTextLine const b = layout.lineAt(std::max(first, last));
                start = a.textStart();
                length = b.textStart() + b.textLength() - start;
            }
            break;
        }
        case TextSelection::WholeText:
            start = 0;
            length = prepared.size();
            break;
        default:
            break;
        }
        // Replaces any earlier range of this message, even with an empty one, so selected()
        // follows what is painted.
        s->ranges.insert(message, SelectionRange{start, length, s->startPoint, s->endPoint});
        range.start = start;
        range.length = length;
        range.format = selectionFormat();
        return true;
    }

    void clearRowSelection() const
    {
        if (delegate)
            delegate->resetItemsSelection();
    }
};

TextMessage::TextMessage(MessageDelegate* delegate) : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->delegate = delegate;
}

TextMessage::~TextMessage() = default;

void TextMessage::clearSelection()
{
    sharedTextSelection()->clear();
}

bool TextMessage::lineClickPending()
{
    return sharedTextSelection()->doubleClickPending;
}

void TextMessage::updateSize(std::shared_ptr<core::im::Message> const& message, int width)
{
    if (!message)
        return;
    QString const time = utcToLocal(message->time(), QStringLiteral("hh:mm"), QLocale::system());
    quintptr const key = MessageCreator::keyOf(message.get());
    // Text and direction are read only when the key changes; for the same message a new width lays
    // out again and a new time only remeasures.
    if (key != d->message) {
        d->outgoing = message->isOutgoing();
        d->timeText = time;
        d->message = key;
        d->text = Impl::capped(message->text());
        // With -1 kept here, a later call with a real width lays the text out even though the key
        // then matches.
        d->layoutWidth = -1;
        if (width != -1) {
            d->layoutWidth = width;
            d->layoutText();
            d->computeSize();
        }
    } else if (width != d->layoutWidth) {
        d->layoutWidth = width;
        d->layoutText();
        d->computeSize();
    }
    if (d->timeText != time) {
        d->timeText = time;
        if (d->layoutWidth != -1)
            d->computeSize();
    }
}

void TextMessage::draw(QPainter* painter, QStyleOptionViewItem const& option)
{
    QRect const row = option.rect;
    QSize const bubbleSize = d->size.isValid() ? d->size : QSize(0, 0);
    // In a row 400 wide starting at 0, an outgoing bubble of 150 starts at 400 - 150 - 8 = 242.
    int const left =
        d->outgoing ? row.left() + row.width() - bubbleSize.width() - d->sideMargin : row.left() + d->sideMargin;
    QRect const bubble(QPoint(left, row.top()), bubbleSize);
    drawPopup(painter, d->outgoing, bubble);

    QMargins const block = textBlockMargins();
    QPoint const origin = bubble.topLeft() + QPoint(block.left(), block.top());
    d->textRect.moveTopLeft(origin);

    QVector<QTextLayout::FormatRange> ranges;
    if (option.state & QStyle::State_Selected) {
        QTextLayout::FormatRange range;
        // Also stores the range that selected() returns, even when it is empty and nothing is
        // added here.
        if (d->selectionRange(origin, range) && range.length > 0)
            ranges.append(range);
    }
    if (d->hoverLink.length > 0)
        ranges.append(d->hoverLink);

    painter->save();
    // The bubbles keep their light colours under every theme, so the text keeps a dark one.
    painter->setPen(QColor("#000000"));
    d->layout.draw(painter, origin, ranges);
    painter->restore();

    QRect timeRect;
    if (d->timeBesideText) {
        QMargins const margins = timeLabelMargins();
        timeRect = QRect(QPoint(bubble.x() + bubble.width() - margins.right() - d->timeSize.width(),
                                bubble.y() + bubble.height() - d->timeSize.height() - margins.bottom()),
                         d->timeSize);
    } else {
        timeRect = QRect(QPoint(d->textRect.x() + d->textRect.width() - d->timeSize.width(),
                                d->textRect.y() + d->textRect.height() - d->timeSize.height()),
                         d->timeSize);
    }
    drawTime(painter, d->outgoing, timeRect, d->timeText, timeMessageFont());
}

QSize TextMessage::size() const
{
    return d->size;
}

QCursor TextMessage::cursor() const
{
    switch (d->cursorKind) {
    case 2:
        return QCursor(Qt::PointingHandCursor);
    case 1:
        return QCursor(Qt::IBeamCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

QString TextMessage::selected() const
{
    // A message not painted as selected since the last clear has no range and gives an empty text.
    auto const found = d->selection->ranges.constFind(d->message);
    if (found == d->selection->ranges.constEnd())
        return {};
    return d->prepared.mid(found->start, found->length);
}

QString TextMessage::laidOutText() const
{
    return d->prepared;
}

bool TextMessage::timeBesideText() const
{
    return d->timeBesideText;
}

void TextMessage::mouseButtonPress(QMouseEvent* event)
{
    QPoint const point = event->pos();
    bool const onLink = d->linkAt(point);
    TextSelection* const s = d->selection;

    auto const kept = s->ranges.constFind(d->message);
    // Selected text goes before a link, so pressing inside a selected link drags the selection.
    // The comparison below is strict: a press at either end of the range does not count as a press
    // on it.
    if (kept != s->ranges.constEnd() && !s->doubleClickPending) {
        int const position = d->hitTest(point, d->textRect.topLeft());
        if (position > kept->start && position < kept->start + kept->length) {
            d->pressAction = 2;
            d->pressPoint = point;
            return;
        }
    }
    if (onLink) {
        d->pressAction = 1;
        d->pressPoint = point;
        d->pressedLink = d->prepared.mid(d->hoverLink.start, d->hoverLink.length);
        return;
    }
    d->pressAction = 0;
    d->clearRowSelection();
    s->anchorMessage = d->message;
    s->released = false;
    // A press at the very point of the double-click is the third click and widens the word to its
    // line; otherwise a new selection starts with a null endPoint.
    if (s->mode == TextSelection::Word && point == s->endPoint) {
        s->mode = TextSelection::Line;
    } else {
        s->clear();
        s->startPoint = point;
        s->mode = TextSelection::CharacterRange;
    }
}

void TextMessage::mouseMove(QMouseEvent* event)
{
    QPoint const point = event->pos();
    // Set before linkAt, which raises it to 2 over a link.
    d->cursorKind = d->textRect.contains(point) ? 1 : 0;
    d->linkAt(point);

    if (!d->pressPoint.isNull() && manhattan(d->pressPoint, point) >= QApplication::startDragDistance()) {
        int const action = d->pressAction;
        // Cleared before the delegate is called, so one press starts one drag at most.
        d->pressPoint = QPoint();
        if (d->delegate) {
            if (action == 1)
                d->delegate->startDraggedLink(d->pressedLink);
            else if (action == 2)
                d->delegate->startDraggedSelectedText();
        }
        return;
    }

    TextSelection* const s = d->selection;
    if (!s->released) {
        s->endPoint = point;
        if (d->message != s->anchorMessage)
            s->mode = TextSelection::WholeText;
    }
}

void TextMessage::mouseButtonDblClick(QMouseEvent* event)
{
    TextSelection* const s = d->selection;
    if (s->mode == TextSelection::Line)
        return;
    s->released = false;
    s->clear();
    // Text without separators is one word, so it is selected whole and needs no third click.
    if (hasSeparators(d->prepared)) {
        s->mode = TextSelection::Word;
        s->startPoint = event->pos();
        s->endPoint = event->pos();
        s->doubleClickPending = true;
        QTimer::singleShot(500, s, [s] { s->doubleClickPending = false; });
    } else {
        s->mode = TextSelection::WholeText;
    }
}

void TextMessage::mouseButtonRelease(QMouseEvent* event)
{
    QPoint const point = event->pos();
    if (!d->pressPoint.isNull() && manhattan(d->pressPoint, point) < QApplication::startDragDistance()) {
        if (d->pressAction == 1) {
            QUrl const url = linkUrl(d->pressedLink);
            if (!url.isEmpty()) {
                QDesktopServices::openUrl(url);
                d->hoverLink.start = 0;
                d->hoverLink.length = 0;
            }
            d->pressedLink.clear();
        } else if (d->pressAction == 2) {
            d->selection->clear();
        }
        d->pressAction = 0;
        d->clearRowSelection();
        d->pressPoint = QPoint();
    }
    // The selection is shared, so a release over another text row also ends the drag.
    d->selection->released = true;
}

} // namespace ui::im
