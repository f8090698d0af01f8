#include "ui/im/dialogs/edit_contact_dialog.h"

#include "core/facade/messaging.h"
#include "libcore/im/contact.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/im/forms/contact_request.h"
#include "ui/im/forms/form_rules.h"
#include "ui/im/widgets/im_line_edit.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace ui::im {

namespace {

// Whether the text splits into exactly two non-empty parts at the separator, blanks at both ends left out.
bool twoPartsAt(QString const& text, QChar separator)
{
    return text.trimmed().split(separator, Qt::SkipEmptyParts).size() == 2;
}

} // namespace

class EditContactDialog::Impl : public ui::WidgetImplBase
{
public:
    Impl(EditContactDialog* owner, core::facade::Messaging* facade)
        : dialog(owner), messaging(facade),
          addRequest(new ContactRequest(facade, core::im::ContactOperation::Add, this)),
          changeRequest(new ContactRequest(facade, core::im::ContactOperation::Change, this))
    {
        for (ContactRequest* const request : {addRequest, changeRequest}) {
            connect(request, &ContactRequest::completed, this, [this] { dialog->accept(); });
            connect(request, &ContactRequest::failed, this, [this](QString const& message) { showError(message); });
        }
        createWidgets();

        auto* const buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(0);
        buttons->addWidget(cancelButton);
        buttons->addSpacing(10_dpx);
        buttons->addWidget(okButton);

        auto* const layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(20_dpx, 16_dpy, 20_dpx, 20_dpy);
        layout->setSpacing(0);
        layout->addWidget(title, 0, Qt::AlignLeft);
        layout->addSpacing(16_dpy);
        layout->addWidget(identifierEdit);
        layout->addSpacing(10_dpy);
        layout->addWidget(nameEdit);
        layout->addSpacing(5_dpy);
        layout->addWidget(errorText);
        layout->addSpacing(15_dpy);
        layout->addLayout(buttons);

        resetError();
        retranslateUI();
        updateTheme();
        // The fields would take Return themselves (they let the focus go): the dialog's own handling comes first.
        for (QObject* const watched : std::initializer_list<QObject*>{dialog, identifierEdit, nameEdit})
            watched->installEventFilter(this);
    }

    ~Impl() override
    {
        for (QObject* const watched : std::initializer_list<QObject*>{dialog, identifierEdit, nameEdit})
            watched->removeEventFilter(this);
    }

    void createWidgets()
    {
        title = new ui::controls::PlainText;
        title->setFont(ui::fonts::mediumPx(14_dpy));
        for (ImLineEdit** const edit : {&identifierEdit, &nameEdit}) {
            *edit = new ImLineEdit(dialog);
            (*edit)->setFocusPolicy(Qt::StrongFocus);
            connect(*edit, &ImLineEdit::textChanged, this, [this] { onLineEditTextChanged(); });
        }
        identifierEdit->setObjectName(QStringLiteral("identifier"));
        nameEdit->setObjectName(QStringLiteral("name"));
        errorText = createFormErrorText(dialog);
        errorText->setObjectName(QStringLiteral("error"));
        cancelButton = ui::controls::createCancelButton(QString());
        okButton = ui::controls::createActionButton(QString());
        for (ui::controls::FlatButton* const button : {cancelButton, okButton}) {
            button->setFixedSize(110_dpx, 30_dpy);
            button->setRoundedRadius(6_dpy, ui::controls::FlatButton::All);
        }
        connect(cancelButton, &ui::controls::BaseButton::clicked, this, [this] { dialog->reject(); });
        connect(okButton, &ui::controls::BaseButton::clicked, this, [this] { onOkClicked(); });
    }

    void updateTheme() override { title->setTextColor(readableOnDialog(QColor(QStringLiteral("#222222")))); }

    bool editMode() const { return contact != nullptr; }

    void resetError()
    {
        errorText->setText(QString());
        errorText->hide();
        identifierEdit->setError(false);
        nameEdit->setError(false);
    }

    void showError(QString const& message)
    {
        okButton->setEnabled(true);
        identifierEdit->setError(true);
        identifierEdit->setFocus(Qt::OtherFocusReason);
        errorText->setText(shownServerMessage(message));
        errorText->show();
    }

    void retranslateUI() override
    {
        QString const save = QCoreApplication::translate("ImWindow", "Save changes");
        title->setText(editMode() ? save : QCoreApplication::translate("ImWindow", "Add New Contact"));
        okButton->setText(editMode() ? save : QCoreApplication::translate("ImWindow", "Add Contact"));
        identifierEdit->setPlaceholderText(QCoreApplication::translate("ImWindow", "Username#0000 or Email"));
        nameEdit->setPlaceholderText(QCoreApplication::translate("Mix", "Name"));
        cancelButton->setText(QCoreApplication::translate("Mix", "Cancel"));
    }

    void loadContact(int contactId)
    {
        // A request of an earlier showing that was cancelled must not close this one.
        addRequest->abandon();
        changeRequest->abandon();
        resetError();
        if (contactId == -1) {
            contact.reset();
            identifierEdit->setReadonly(false);
            identifierEdit->clear();
            nameEdit->clear();
        } else {
            contact = messaging ? messaging->contact(contactId) : nullptr;
            if (!contact) {
                dialog->reject();
            } else {
                identifierEdit->setReadonly(true);
                identifierEdit->setText(contact->username().isEmpty() ? contact->email() : contact->username());
                nameEdit->setText(contact->name());
            }
        }
        retranslateUI();
        onLineEditTextChanged();
    }

    void onLineEditTextChanged()
    {
        resetError();
        okButton->setEnabled(!identifierEdit->text().isEmpty() && !nameEdit->text().isEmpty());
    }

    void onOkClicked()
    {
        resetError();
        QString const name = nameEdit->text();
        QString const identifier = identifierEdit->text();
        if (editMode()) {
            if (name.isEmpty())
                return;
            okButton->setEnabled(false);
            int const id = contact->id();
            QString const username = contact->username();
            QString const email = contact->email();
            changeRequest->send(
                [&](core::facade::Messaging& facade) { facade.contactChange(id, username, email, name); },
                [id](core::im::ContactEvent event, core::im::Contact const& changed) {
                    return event == core::im::ContactEvent::Changed && changed.id() == id;
                });
            return;
        }
        if (name.isEmpty() || identifier.isEmpty())
            return;
        okButton->setEnabled(false);
        // A user name has its number sign between two parts; an e-mail address, failing that, its at sign.
        bool const email = !twoPartsAt(identifier, QLatin1Char('#')) && twoPartsAt(identifier, QLatin1Char('@'));
        addRequest->send(
            [&](core::facade::Messaging& facade) {
                facade.contactAdd(email ? QString() : identifier, email ? identifier : QString(), name);
            },
            [identifier](core::im::ContactEvent event, core::im::Contact const& added) {
                bool const arrived = event == core::im::ContactEvent::Initial || event == core::im::ContactEvent::Added;
                return arrived && (identifier == added.username() || identifier == added.email());
            });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* const key = static_cast<QKeyEvent*>(event);
        // A Space that reaches the dialog itself; in a field it is typed.
        if (key->key() == Qt::Key_Space && watched == dialog)
            return true;
        if (!isReturnKeyPress(*event))
            return false;
        if (!okButton->isEnabled())
            return true;
        if (editMode() && nameEdit->text() == contact->name())
            dialog->accept();
        else
            onOkClicked();
        return true;
    }

    EditContactDialog* const dialog;
    core::facade::Messaging* const messaging;
    ContactRequest* const addRequest;
    ContactRequest* const changeRequest;
    ui::controls::PlainText* title = nullptr;
    ImLineEdit* identifierEdit = nullptr;
    ImLineEdit* nameEdit = nullptr;
    ui::controls::PlainText* errorText = nullptr;
    ui::controls::FlatButton* cancelButton = nullptr;
    ui::controls::FlatButton* okButton = nullptr;
    std::shared_ptr<core::im::Contact> contact;
};

EditContactDialog::EditContactDialog(core::facade::Messaging* messaging)
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents())
{
    d = std::make_unique<Impl>(this, messaging);
}

EditContactDialog::~EditContactDialog() = default;

void EditContactDialog::loadContact(int contactId)
{
    d->loadContact(contactId);
}

void EditContactDialog::setAnswerDeadline(int milliseconds)
{
    d->addRequest->setAnswerDeadline(milliseconds);
    d->changeRequest->setAnswerDeadline(milliseconds);
}

void EditContactDialog::focusInEvent(QFocusEvent* event)
{
    DialogWidget::focusInEvent(event);
    ImLineEdit* const edit = d->editMode() ? d->nameEdit : d->identifierEdit;
    edit->moveCursorToEnd();
    edit->setFocus(Qt::OtherFocusReason);
}

} // namespace ui::im
