/*
 * Builds a row of up to two buttons and keeps their captions in step with the translation. The
 * constructor creates the buttons named in the flags, turns their clicks into the row's own
 * signals and writes the first captions; a language change runs the same caption code again. A
 * flag per button, set once a caller's text differs from the shown one, takes that button out of
 * later translations. The accessors throw for a button that was not built, while applyTexts()
 * skips it.
 */
#include "ui/common/dialog_buttons.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>

#include <stdexcept>

namespace ui::common {

using ui::controls::FlatButton;

struct DialogButtons::Impl
{
    QFlags<Type> types;
    // Stays null when the constructor's flags lack Ok; a built button is a child of the row, which
    // deletes it.
    FlatButton* ok = nullptr;
    FlatButton* cancel = nullptr;
    bool okTextChanged = false;
    bool cancelTextChanged = false;

    FlatButton* okButton() const
    {
        if (!ok)
            throw std::runtime_error("No Ok button");
        return ok;
    }

    FlatButton* cancelButton() const
    {
        if (!cancel)
            throw std::runtime_error("No Cancel button");
        return cancel;
    }

    void applyTexts()
    {
        if (ok && !okTextChanged)
            setText(ok, QCoreApplication::translate("Mix", "OK"));
        if (cancel && !cancelTextChanged)
            setText(cancel, QCoreApplication::translate("Mix", "Cancel"));
    }

    static void setText(FlatButton* button, QString const& text)
    {
        button->setText(text);
        button->setToolTip(text);
    }

    static FlatButton* makeButton(QWidget* parent, FlatButton::Style style)
    {
        auto* const button = new FlatButton(parent, style);
        button->setFixedHeight(32_dpy);
        button->setMinimumWidth(84_dpx);
        return button;
    }

    // A caption the caller set stays; setting the translated text again keeps the button translatable.
    static void changeText(FlatButton* button, bool& changed, QString const& text)
    {
        // For example, "Save" over "OK" sets the flag, and a language change then leaves "Save"
        // alone. Nothing clears the flag: going back to "OK" later does not bring the translation
        // back.
        if (button->text() == text)
            return;
        changed = true;
        setText(button, text);
    }
};

DialogButtons::DialogButtons(QWidget* parent, QFlags<Type> buttons) : QWidget(parent), d(std::make_unique<Impl>())
{
    d->types = buttons;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16_dpx);
    if (buttons.testFlag(Ok)) {
        d->ok = Impl::makeButton(this, FlatButton::Accent);
        connect(d->ok, &FlatButton::clicked, this, [this] { emit okButtonClicked(); });
        layout->addWidget(d->ok);
    }
    if (buttons.testFlag(Cancel)) {
        d->cancel = Impl::makeButton(this, FlatButton::Second);
        connect(d->cancel, &FlatButton::clicked, this, [this] { emit cancelButtonClicked(); });
        layout->addWidget(d->cancel);
    }
    d->applyTexts();
    // The row is not on screen yet; Qt remembers the request and applies it once the window is
    // active.
    if (d->ok)
        d->ok->setFocus(Qt::OtherFocusReason);
}

DialogButtons::~DialogButtons() = default;

void DialogButtons::changeOkButtonText(QString const& text)
{
    Impl::changeText(d->okButton(), d->okTextChanged, text);
}

void DialogButtons::changeCancelButtonText(QString const& text)
{
    Impl::changeText(d->cancelButton(), d->cancelTextChanged, text);
}

void DialogButtons::setOkButtonEnabled(bool enabled)
{
    d->okButton()->setEnabled(enabled);
}

bool DialogButtons::isOkButtonEnabled() const
{
    return d->okButton()->isEnabled();
}

void DialogButtons::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->applyTexts();
    QWidget::changeEvent(event);
}

} // namespace ui::common

#include "moc_dialog_buttons.cpp"
