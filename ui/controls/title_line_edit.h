#pragma once

#include "ui/controls/line_edit/line_edit.h"

namespace ui::controls {

// An editable title: a borderless field that reads like a label until the pointer is over it or it has the focus,
// when a dashed underline fades in. Return, Enter or losing the focus end the edit; an emptied title comes back,
// a changed one is reported.
class TitleLineEdit : public LineEdit
{
    Q_OBJECT

public:
    explicit TitleLineEdit(QWidget* parent = nullptr);
    ~TitleLineEdit() override;

signals:
    // The user changed the title to a text that is not empty.
    void titleTextChanged(QString const& newText);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::controls
