#pragma once

#include "ui/controls/line_edit/line_edit.h"

#include <memory>

namespace ui::im {

class LoadAnimation;

// The line edit of the contact forms and dialogs: a transparent field 30 points high. With the check spinner on,
// leaving the field with a text that has not been checked yet shows the spinner and announces the text, so that
// the owner can check it and report back.
class ImLineEdit : public ui::controls::LineEdit
{
    Q_OBJECT

public:
    explicit ImLineEdit(QWidget* parent);
    ~ImLineEdit() override;

    void setAnimationEnabled(bool enabled);
    bool animationEnabled() const;
    // The spinner, once it has been switched on the first time; null before.
    LoadAnimation* spinner() const;

public slots:
    // The current text has been checked (whatever the outcome): leaving the field with it again announces nothing
    // until the text changes at a later focus-in.
    void textCheckedResult(bool result);

signals:
    // On leaving the field with the spinner on and a non-empty text not yet checked.
    void textUpdated(QString text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
