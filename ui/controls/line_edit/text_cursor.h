#pragma once

#include "ui/controls/line_edit/line_edit.h"

#include <memory>

class QKeyEvent;

// The caret of a line edit: a position from 0 to the length of the shown text. It knows only that length, not the
// text; the field keeps the length in step with every edit.
class ui::controls::LineEdit::TextCursor
{
public:
    TextCursor();
    ~TextCursor();
    TextCursor(TextCursor const&) = delete;
    TextCursor& operator=(TextCursor const&) = delete;

    int position() const;
    bool isStart() const;
    bool isEnd() const;

    // Clamped to 0 … length; ignored while locked.
    void setPosition(int position);
    // Moves by a signed step. True when the new position lies within the text; otherwise the position is clamped
    // to the nearer end and the answer is false. While locked nothing moves and the answer is false.
    bool moveTo(int step);
    // Leaves the position alone, which may then lie past the end until the next setPosition.
    void setLength(int length);
    // Home, End, Left and Right move the caret (any modifiers) and return true, also while locked, when nothing
    // moves. Every other key returns false. Selecting with Shift is the field's business.
    bool keyPress(QKeyEvent* event);

    void lock();
    void unlock();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};
