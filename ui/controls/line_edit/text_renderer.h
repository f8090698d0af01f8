#pragma once

#include "ui/controls/line_edit/line_edit.h"

#include <QWidget>

namespace ui::common {
class State;
}

// Draws a line edit's shown text (or its placeholder) scrolled so that the caret stays in view, the blinking caret
// while the field has the focus, and the selection, in colours that follow the field's state.
class ui::controls::LineEdit::TextRenderer : public QWidget
{
public:
    // A child of the field; cursor and selector stay the field's.
    TextRenderer(LineEdit* lineEdit, TextCursor* cursor, TextSelector* selector);
    ~TextRenderer() override;

    void setText(QString const& text);
    void setTextColors(ui::common::ColorTable const& colors);
    ui::common::ColorTable textColors() const;
    void setPlaceholderTextColors(ui::common::ColorTable const& colors);
    void setState(ui::common::State const& state);
    // Shown from the next state change or blink half.
    void setCursorColor(QColor const& color);
    // Both are used from the next paint.
    void setPlaceholderRender(bool placeholder);
    void enableInsertMode(bool insertMode);
    void setReadonly(bool readonly);
    Qt::AlignmentFlag textAlignment() const;
    void setTextAlignment(Qt::AlignmentFlag alignment);
    // The x at which the first character is drawn: negative while the text is scrolled left.
    int offset() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};
