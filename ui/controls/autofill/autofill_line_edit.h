#pragma once

#include "ui/controls/line_edit/line_edit.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace ui::controls {

class AutofillLineEditPopup;

// A text field with a completion list: while it has the focus and holds some text, the given strings that pass
// the filter against the text are listed under it, in the order given. The user takes one with the mouse, or
// highlights one with Up and Down and takes it with Return; its text then replaces the field's.
class AutofillLineEdit : public LineEdit
{
    Q_OBJECT

public:
    // Whether an entry's text (first) goes with the typed text (second).
    using Filter = std::function<bool(QString const&, QString const&)>;

    AutofillLineEdit();
    ~AutofillLineEdit() override;

    void setAutofillItems(QStringList const& items);
    // An empty filter stands for the default one.
    void setFilter(Filter filter);

    // The entry's text starts with the typed text, whatever the case.
    static bool defaultFilter(QString const& itemText, QString const& typedText);

    // The drop-down, for those who need to look at it.
    AutofillLineEditPopup* popup() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void textChangedEvent() override;

    // After an entry's text was put into the field; empty here, for subclasses.
    virtual void onItemSAccepted(QString const& text);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
