/*
 * Keeps the two ends of a selection in the order they were set and sorts them only when read, so a
 * selection can grow to either side of its start.
 */
#include "ui/controls/line_edit/text_selector.h"

#include <algorithm>

namespace ui::controls {

struct LineEdit::TextSelector::Data
{
    int beginPos = -1;
    int endPos = -1;
    int length = 0;

    int clamped(int value) const { return std::clamp(value, 0, std::max(length, 0)); }
};

LineEdit::TextSelector::TextSelector() : d(std::make_unique<Data>()) {}

LineEdit::TextSelector::~TextSelector() = default;

void LineEdit::TextSelector::begin(int position)
{
    d->beginPos = d->clamped(position);
}

void LineEdit::TextSelector::end(int position)
{
    d->endPos = d->clamped(position);
}

int LineEdit::TextSelector::left() const
{
    return std::min(d->beginPos, d->endPos);
}

int LineEdit::TextSelector::right() const
{
    return std::max(d->beginPos, d->endPos);
}

void LineEdit::TextSelector::clear()
{
    d->beginPos = -1;
    d->endPos = -1;
}

bool LineEdit::TextSelector::isSelected() const
{
    // begin(5) and end(2) give 2 to 5; with one end unset, left() is -1 and nothing is selected.
    return left() >= 0 && left() < right();
}

void LineEdit::TextSelector::setLength(int length)
{
    d->length = length;
}

} // namespace ui::controls
