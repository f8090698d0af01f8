/*
 * Turns leaving the field into a request to check its text. Focus-in compares the text with the
 * one seen at the previous focus-in and drops the checked mark if they differ; focus-out reads
 * both to decide whether to show the spinner and emit textUpdated. The owner answers through
 * textCheckedResult, which sets the mark.
 */
#include "ui/im/widgets/im_line_edit.h"

#include "ui/common/color_table.h"
#include "ui/helpers/dpi.h"
#include "ui/im/widgets/load_animation.h"

#include <QPointer>

namespace ui::im {

class ImLineEdit::Impl : public QObject
{
public:
    explicit Impl(ImLineEdit* edit) : edit(edit) {}

    ImLineEdit* edit;
    ui::common::ColorTable background{QColor(0xff, 0xff, 0xff, 0), QColor(0xff, 0xff, 0xff, 0),
                                      QColor(0xff, 0xff, 0xff, 0), QColor(0xff, 0xff, 0xff, 0)};
    bool spinnerEnabled = false;
    // Owned by the field once placed in it.
    QPointer<LoadAnimation> spinner;
    // The text as it stood at the last focus-in, not at the last announcement.
    QString lastText;
    bool checked = false;
};

ImLineEdit::ImLineEdit(QWidget* parent) : ui::controls::LineEdit(parent), d(std::make_unique<Impl>(this))
{
    setFixedHeight(ui::helpers::considerDpiY(30));
    setBackgroundColors(d->background);
}

ImLineEdit::~ImLineEdit() = default;

void ImLineEdit::setAnimationEnabled(bool enabled)
{
    d->spinnerEnabled = enabled;
    // Built once, at the first switch-on; switching off hides it and keeps it for the next time.
    if (enabled && !d->spinner) {
        d->spinner = new LoadAnimation(QColor(0x38, 0xbe, 0xf4), this);
        setPostfixWidget(d->spinner);
        // An explicit hide keeps Qt from showing the spinner together with the field.
        d->spinner->hide();
    } else if (!enabled && d->spinner) {
        d->spinner->hide();
    }
}

bool ImLineEdit::animationEnabled() const
{
    return d->spinnerEnabled;
}

LoadAnimation* ImLineEdit::spinner() const
{
    return d->spinner;
}

void ImLineEdit::textCheckedResult(bool)
{
    d->checked = true;
}

void ImLineEdit::focusInEvent(QFocusEvent* event)
{
    QString const current = text();
    if (current != d->lastText) {
        d->lastText = current;
        d->checked = false;
    }
    if (d->spinnerEnabled && d->spinner)
        d->spinner->hide();
    ui::controls::LineEdit::focusInEvent(event);
}

void ImLineEdit::focusOutEvent(QFocusEvent* event)
{
    QString const current = text();
    if (d->spinnerEnabled && !current.isEmpty() && !(current == d->lastText && d->checked)) {
        // Shown before the signal, so that a directly connected slot that hides the spinner has
        // the last word.
        if (d->spinner)
            d->spinner->show();
        emit textUpdated(current);
    }
    ui::controls::LineEdit::focusOutEvent(event);
}

void ImLineEdit::showEvent(QShowEvent* event)
{
    if (d->spinner)
        d->spinner->setVisible(d->spinnerEnabled && !text().isEmpty());
    ui::controls::LineEdit::showEvent(event);
}

} // namespace ui::im

#include "moc_im_line_edit.cpp"
