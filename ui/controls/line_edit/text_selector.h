#pragma once

#include "ui/controls/line_edit/line_edit.h"

#include <memory>

// The selected range of a line edit: two ends, −1 while unset, each clamped to the shown text's length when set.
class ui::controls::LineEdit::TextSelector
{
public:
    TextSelector();
    ~TextSelector();
    TextSelector(TextSelector const&) = delete;
    TextSelector& operator=(TextSelector const&) = delete;

    void begin(int position);
    void end(int position);
    int left() const;
    int right() const;
    void clear();
    // Both ends set and apart.
    bool isSelected() const;
    // The ends stay as they are.
    void setLength(int length);

private:
    struct Data;
    std::unique_ptr<Data> d;
};
