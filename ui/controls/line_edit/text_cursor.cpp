/*
 * Holds a line edit's caret index and turns key presses and steps into moves of it. Each move is
 * clamped against the length last given to setLength, so a new length must be set before the caret
 * is placed in a new text. The lock stops setPosition and moveTo, but not setLength.
 */
#include "ui/controls/line_edit/text_cursor.h"

#include <QKeyEvent>
#include <QObject>

#include <algorithm>

namespace ui::controls {

class LineEdit::TextCursor::Impl : public QObject
{
public:
    int position = 0;
    int length = 0;
    bool locked = false;

    // std::clamp needs a lower bound no greater than the upper one, so a negative length counts as
    // 0.
    int clamped(int value) const { return std::clamp(value, 0, std::max(length, 0)); }
};

LineEdit::TextCursor::TextCursor() : d(std::make_unique<Impl>()) {}

LineEdit::TextCursor::~TextCursor() = default;

int LineEdit::TextCursor::position() const
{
    return d->position;
}

bool LineEdit::TextCursor::isStart() const
{
    return d->position == 0;
}

bool LineEdit::TextCursor::isEnd() const
{
    return d->position == d->length;
}

void LineEdit::TextCursor::setPosition(int position)
{
    if (d->locked)
        return;
    d->position = d->clamped(position);
}

bool LineEdit::TextCursor::moveTo(int step)
{
    if (d->locked)
        return false;
    // From position 4 of 5, a step of 3 asks for 7, stops at 5 and returns false.
    int const moved = d->position + step;
    d->position = d->clamped(moved);
    return d->position == moved;
}

void LineEdit::TextCursor::setLength(int length)
{
    d->length = length;
}

bool LineEdit::TextCursor::keyPress(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Home:
        setPosition(0);
        return true;
    case Qt::Key_End:
        setPosition(d->length);
        return true;
    case Qt::Key_Left:
        setPosition(d->position - 1);
        return true;
    case Qt::Key_Right:
        setPosition(d->position + 1);
        return true;
    default:
        return false;
    }
}

void LineEdit::TextCursor::lock()
{
    d->locked = true;
}

void LineEdit::TextCursor::unlock()
{
    d->locked = false;
}

} // namespace ui::controls
