#include "ui/im/forms/add_existing_user_form.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/im/forms/add_form_parts.h"
#include "ui/im/forms/contact_request.h"
#include "ui/im/forms/form_rules.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QVBoxLayout>

namespace ui::im {

namespace {
enum InputMode
{
    UsernameMode = 0,
    EmailMode = 1,
    NotEvaluated = 2,
};
} // namespace

class AddExistingUserForm::Impl : public AddFormParts
{
public:
    explicit Impl(AddExistingUserForm* owner)
        : AddFormParts(owner, owner->request()), q(owner), identifierEdit(createEdit()), nameRow(new QWidget(owner)),
          nameEdit(createEdit())
    {
        identifierEdit->setObjectName(QStringLiteral("identifier"));
        nameEdit->setObjectName(QStringLiteral("name"));
        connect(identifierEdit, &ImLineEdit::textChanged, this, [this] { onLineEditTextChanged(); });
        connect(nameEdit, &ImLineEdit::textChanged, this, [this] { onLineEditTextChanged(); });

        auto* const nameLayout = new QVBoxLayout(nameRow);
        nameLayout->setContentsMargins(0, 0, 0, 0);
        nameLayout->setSpacing(0);
        nameLayout->addSpacing(8_dpy);
        nameLayout->addWidget(nameEdit);

        auto* const layout = new QVBoxLayout(q);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(identifierEdit);
        layout->addWidget(nameRow);
        layout->addWidget(errorRow);

        connect(request, &ContactRequest::failed, this,
                [this](QString const& message) { showError(identifierEdit, message); });

        retranslateUI();
        updateMode();
    }

    void retranslateUI() override
    {
        identifierEdit->setPlaceholderText(QCoreApplication::translate("ImWindow", "Username#0000 or Email"));
        nameEdit->setPlaceholderText(QCoreApplication::translate("Mix", "Name"));
    }

    void resetError() { AddFormParts::resetError({identifierEdit, nameEdit}); }

    void updateMode()
    {
        int const newMode = hasEmailShape(identifierEdit->text()) ? EmailMode : UsernameMode;
        if (newMode == mode)
            return;
        nameRow->setVisible(newMode == EmailMode);
        mode = newMode;
    }

    void onLineEditTextChanged()
    {
        resetError();
        updateMode();
        emit q->logicEnabledChanged();
    }

    bool isLogicEnabled() const
    {
        if (request->isPending())
            return false;
        switch (mode) {
        case UsernameMode:
            return !identifierEdit->text().isEmpty();
        case EmailMode:
            return hasEmailShape(identifierEdit->text()) && !nameEdit->text().isEmpty();
        default:
            return false;
        }
    }

    void doLogic()
    {
        if (!isLogicEnabled())
            return;
        resetError();
        updateMode();
        QString const identifier = identifierEdit->text();
        if (mode == EmailMode)
            sendAdd(QString(), identifier, nameEdit->text(), identifier);
        else
            sendAdd(identifier, QString(), QString(), identifier);
    }

    AddExistingUserForm* const q;
    ImLineEdit* const identifierEdit;
    QWidget* const nameRow;
    ImLineEdit* const nameEdit;
    int mode = NotEvaluated;
};

AddExistingUserForm::AddExistingUserForm(core::facade::Messaging* messaging)
    : AddContactForm(messaging), d(std::make_unique<Impl>(this))
{}

AddExistingUserForm::~AddExistingUserForm() = default;

void AddExistingUserForm::reset()
{
    d->identifierEdit->clear();
    d->nameEdit->clear();
    d->resetError();
    d->updateMode();
}

bool AddExistingUserForm::isLogicEnabled() const
{
    return d->isLogicEnabled();
}

void AddExistingUserForm::doLogic()
{
    d->doLogic();
}

void AddExistingUserForm::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    d->identifierEdit->moveCursorToEnd();
    d->identifierEdit->setFocus(Qt::OtherFocusReason);
}

} // namespace ui::im

#include "moc_add_existing_user_form.cpp"
