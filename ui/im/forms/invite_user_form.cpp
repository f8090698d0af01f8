/*
 * Collects an address and a name and passes them on as an add request, with one error line below
 * both fields. Impl builds on AddFormParts for the edits, the error row and the sending, and
 * listens to the ContactRequest it shares with the form's base. Typing clears the error and
 * announces that the submit state may have changed; a failed request brings the error back at the
 * e-mail field.
 */
#include "ui/im/forms/invite_user_form.h"

#include "ui/common/types/dpi.h"
#include "ui/im/forms/add_form_parts.h"
#include "ui/im/forms/contact_request.h"
#include "ui/im/forms/form_rules.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QVBoxLayout>

namespace ui::im {

class InviteUserForm::Impl : public AddFormParts
{
public:
    // The form's AddContactForm base is constructed before d, so owner->request() can be asked
    // here. The request is used without a null check.
    explicit Impl(InviteUserForm* owner)
        : AddFormParts(owner, owner->request()), q(owner), emailEdit(createEdit()), nameEdit(createEdit())
    {
        emailEdit->setObjectName(QStringLiteral("email"));
        nameEdit->setObjectName(QStringLiteral("name"));
        connect(emailEdit, &ImLineEdit::textChanged, this, [this] { onLineEditTextChanged(); });
        connect(nameEdit, &ImLineEdit::textChanged, this, [this] { onLineEditTextChanged(); });

        auto* const layout = new QVBoxLayout(q);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(emailEdit);
        layout->addSpacing(8_dpy);
        layout->addWidget(nameEdit);
        layout->addWidget(errorRow);

        // Failures are shown at the e-mail field whatever their cause; the name field is not
        // marked.
        connect(request, &ContactRequest::failed, this,
                [this](QString const& message) { showError(emailEdit, message); });

        retranslateUI();
    }

    void retranslateUI() override
    {
        emailEdit->setPlaceholderText(QCoreApplication::translate("AboutDialog", "E-mail"));
        nameEdit->setPlaceholderText(QCoreApplication::translate("Mix", "Name"));
    }

    void resetError() { AddFormParts::resetError({emailEdit, nameEdit}); }

    void onLineEditTextChanged()
    {
        resetError();
        emit q->logicEnabledChanged();
    }

    bool isLogicEnabled() const
    {
        // A pending request blocks a second submit until it has ended.
        return !request->isPending() && hasEmailShape(emailEdit->text()) && !nameEdit->text().isEmpty();
    }

    void doLogic()
    {
        if (!isLogicEnabled())
            return;
        resetError();
        QString const email = emailEdit->text();
        sendAdd(QString(), email, nameEdit->text(), email);
    }

    InviteUserForm* const q;
    ImLineEdit* const emailEdit;
    ImLineEdit* const nameEdit;
};

InviteUserForm::InviteUserForm(core::facade::Messaging* messaging)
    : AddContactForm(messaging), d(std::make_unique<Impl>(this))
{}

InviteUserForm::~InviteUserForm() = default;

void InviteUserForm::reset()
{
    d->emailEdit->clear();
    d->nameEdit->clear();
    // Clearing fields that are already empty changes no text, so the error is reset explicitly
    // instead of relying on textChanged.
    d->resetError();
}

bool InviteUserForm::isLogicEnabled() const
{
    return d->isLogicEnabled();
}

void InviteUserForm::doLogic()
{
    d->doLogic();
}

void InviteUserForm::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Focus given to the form itself is handed to the e-mail field, with the cursor behind any
    // text already there so that typing continues it.
    d->emailEdit->moveCursorToEnd();
    d->emailEdit->setFocus(Qt::OtherFocusReason);
}

} // namespace ui::im

#include "moc_invite_user_form.cpp"
