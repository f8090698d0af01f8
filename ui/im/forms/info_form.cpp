/*
 * Lets the signed-in user correct the account's details and holds the form disabled while an
 * update is under way. The fields are filled from the facade's own contact; a submit compares them
 * with it and either confirms at once or sends the update and sets busy. From then on the facade's
 * signals drive the form: an error reply reopens it with messages under the fields, while a change
 * of the own contact, or a contact list read after acceptance, ends the wait and confirms. Return
 * steps through the fields and submits from the last one.
 */
#include "ui/im/forms/info_form.h"

#include "core/facade/messaging.h"
#include "libcore/im/contact.h"
#include "libcore/im/my_contact.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/im/forms/form_rules.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <array>

namespace ui::im {

namespace {

// One field of the form over the server's error for it.
class FieldEdit : public QWidget
{
public:
    explicit FieldEdit(QWidget* parent)
        : QWidget(parent), edit(new ui::controls::LineEdit(this)), error(new ui::controls::PlainText(this))
    {
        edit->setFocusPolicy(Qt::StrongFocus);
        edit->setMinimumHeight(30_dpy);
        error->setTextColor(QColor(QStringLiteral("#F64C49")));
        error->setFont(ui::fonts::regularPx(11_dpy));
        error->setAlignment(Qt::AlignLeft);
        error->setWordWrap(true);
        error->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        error->hide();
        auto* const layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(edit);
        layout->addWidget(error);
        // An error belongs to the text the server judged, so the first change to that text takes
        // it away.
        connect(edit, &ui::controls::LineEdit::textChanged, this, [this] { setError(QString()); });
    }

    // An empty message clears the error: the line is hidden and the edit loses its error state.
    // The edit's text is left alone, so showing an error does not set off the textChanged handler
    // that would clear it again.
    void setError(QString const& message)
    {
        error->setText(shownServerMessage(message));
        error->setVisible(!message.isEmpty());
        edit->setError(!message.isEmpty());
    }

    QString text() const { return edit->text(); }

    ui::controls::LineEdit* const edit;
    ui::controls::PlainText* const error;
};

} // namespace

class InfoForm::Impl : public ui::WidgetImplBase
{
public:
    // Runs while the owner is still being constructed and its d is not yet set, so nothing called
    // from here may go through the owner's methods that use d.
    Impl(InfoForm* owner, core::facade::Messaging* facade)
        : q(owner), messaging(facade), information(new ui::controls::PlainText(owner)), email(new FieldEdit(owner)),
          firstName(new FieldEdit(owner)), lastName(new FieldEdit(owner)), username(new FieldEdit(owner))
    {
        email->setObjectName(QStringLiteral("email"));
        firstName->setObjectName(QStringLiteral("first name"));
        lastName->setObjectName(QStringLiteral("last name"));
        username->setObjectName(QStringLiteral("username"));
        information->setWordWrap(true);
        information->setFont(ui::fonts::regularPx(12_dpy));

        auto* const layout = new QVBoxLayout(q);
        layout->setContentsMargins(0, 6_dpy, 0, 19_dpy);
        layout->setSpacing(8_dpy);
        layout->addWidget(information);
        // The layout puts its own spacing of 8 between the text and the first field, so 16 more
        // makes a gap of 24.
        layout->addSpacing(int(24_dpy) - int(8_dpy));
        for (FieldEdit* const row : rows()) {
            layout->addWidget(row);
            // The field would take Return itself (it lets the focus go): the form's own steps come first.
            row->edit->installEventFilter(this);
            connect(row->edit, &ui::controls::LineEdit::textChanged, this, [this] { emit q->logicEnabledChanged(); });
        }
        retranslateUI();
        updateTheme();
        if (!messaging)
            return;
        connect(messaging, &core::facade::Messaging::myContactChanged, this, [this] { onMyContactChanged(); });
        connect(messaging, &core::facade::Messaging::accountInfoUpdated, this,
                [this](core::facade::AccountInfoReply const& reply) { onCommandFinished(reply); });
        connect(messaging, &core::facade::Messaging::operationFinished, this,
                [this](core::im::ContactOperation operation) { onOperationFinished(operation); });
        core::im::MyContact const& mine = messaging->myContact();
        // Filling the fields fires textChanged and with it logicEnabledChanged, but nobody outside
        // can be connected to the owner this early. Whoever creates the form has to ask
        // isLogicEnabled() once for the starting state.
        email->edit->setText(mine.contact()->email());
        firstName->edit->setText(mine.firstName());
        lastName->edit->setText(mine.lastName());
        username->edit->setText(usernameBase(mine.contact()->username()));
    }

    // Top to bottom as laid out; onReturn() walks the fields in the same order.
    std::array<FieldEdit*, 4> rows() const { return {email, firstName, lastName, username}; }

    void retranslateUI() override
    {
        information->setText(
            QCoreApplication::translate("ImWindow", "Please update your contact information to start messaging."));
        email->edit->setPlaceholderText(QCoreApplication::translate("AboutDialog", "E-mail"));
        firstName->edit->setPlaceholderText(QCoreApplication::translate("SignUpDialog", "First name"));
        lastName->edit->setPlaceholderText(QCoreApplication::translate("SignUpDialog", "Last name"));
        username->edit->setPlaceholderText(QCoreApplication::translate("ImWindow", "Username"));
    }

    void updateTheme() override { information->setTextColor(readableOnDialog(QColor(QStringLiteral("#404040")))); }

    bool isLogicEnabled() const
    {
        return !busy && hasEmailShape(email->text()) && !firstName->text().isEmpty() && !lastName->text().isEmpty() &&
               !username->text().isEmpty();
    }

    // Sends nothing when the details are unchanged. Otherwise the wait begins only if the facade
    // takes the request; when it returns false the form stays enabled and can be submitted again.
    void doLogic()
    {
        if (!isLogicEnabled() || !messaging)
            return;
        for (FieldEdit* const row : rows())
            row->setError(QString());
        QString const newEmail = email->text().trimmed();
        QString const newFirstName = firstName->text().trimmed();
        QString const newLastName = lastName->text().trimmed();
        QString newUsername = username->text().trimmed();

        core::im::MyContact const& mine = messaging->myContact();
        // With "ann#1234" on the account the field shows "ann". Left as it is, "ann#1234" is sent
        // again; a typed "bob" goes out as "bob".
        QString const fullUsername = mine.contact()->username();
        QString const base = usernameBase(fullUsername);
        if (newEmail.compare(mine.contact()->email(), Qt::CaseInsensitive) == 0 && newFirstName == mine.firstName() &&
            newLastName == mine.lastName() && newUsername == base) {
            emit q->infoConfirmed();
            return;
        }
        // An untouched user name keeps its suffix.
        if (newUsername == base)
            newUsername = fullUsername;
        if (!messaging->updateAccountInfo(newFirstName, newLastName, newEmail, newUsername))
            return;
        // busy was false on entry, so finding it set here means a submit that ran inside the call
        // has already begun the wait. Going on would reset the accepted flag of that wait.
        if (busy)
            return;
        accepted = false;
        setBusy(true);
    }

    // Disabling the form disables its fields with it. The signal comes last, so a listener that
    // asks isLogicEnabled() sees the new state.
    void setBusy(bool value)
    {
        busy = value;
        q->setEnabled(!busy);
        emit q->logicEnabledChanged();
    }

    void onCommandFinished(core::facade::AccountInfoReply const& reply)
    {
        // The form completes when the account reports its new details: the accepted update has the contact list read
        // again.
        if (busy && reply.error == 0)
            accepted = true;
        // Replies are ignored when this form is not waiting, and a successful one leaves it
        // waiting for the new details. Past this point the update has failed.
        if (!busy || reply.error == 0)
            return;
        // Each field gets its own message; an empty one leaves that field without an error.
        email->setError(reply.emailError);
        firstName->setError(reply.firstNameError);
        lastName->setError(reply.lastNameError);
        username->setError(reply.usernameError);
        setBusy(false);
    }

    void onMyContactChanged()
    {
        // The own contact may change for reasons unrelated to this form; without a wait under way
        // that must not confirm anything.
        if (!busy)
            return;
        accepted = false;
        setBusy(false);
        // Emitted after the wait has ended, so a handler finds the form enabled and able to submit
        // again.
        emit q->infoConfirmed();
    }

    // The list read after an accepted update also ends the wait when it brought no change of the own contact (the
    // service kept the details in a form the core already holds): otherwise the form would stay disabled for good.
    void onOperationFinished(core::im::ContactOperation operation)
    {
        // A list read that ends before the update was accepted says nothing about the new details,
        // so accepted is required too. If the own contact changed first, busy is already false and
        // the form does not confirm twice.
        if (operation != core::im::ContactOperation::ContactList || !busy || !accepted)
            return;
        onMyContactChanged();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Presses of Return are consumed here even with a modifier, so Shift+Return neither acts
        // nor reaches the field. Other events go on to the edit unchanged.
        if (!isReturnKeyPress(*event))
            return QObject::eventFilter(watched, event);
        onKey(static_cast<QKeyEvent const&>(*event));
        return true;
    }

    // Return or Enter without a modifier moves on; any other key that reaches the form does nothing.
    void onKey(QKeyEvent const& event)
    {
        bool const enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
        if (enter && event.modifiers() == Qt::NoModifier)
            onReturn();
    }

    void onReturn()
    {
        QWidget* const focused = QApplication::focusWidget();
        auto focus = [](FieldEdit* row) { row->edit->setFocus(Qt::OtherFocusReason); };
        // A field that is not filled properly keeps the focus, so Return does not skip over it.
        if (focused == email->edit) {
            if (hasEmailShape(email->text()))
                focus(firstName);
        } else if (focused == firstName->edit) {
            if (!firstName->text().isEmpty())
                focus(lastName);
        } else if (focused == lastName->edit) {
            if (!lastName->text().isEmpty())
                focus(username);
        } else if (!username->text().isEmpty()) {
            // Also reached when the focus is on none of the first three fields. doLogic() checks
            // the whole form again, so an earlier field emptied in the meantime still stops the
            // submit.
            doLogic();
        }
    }

    InfoForm* const q;
    core::facade::Messaging* const messaging;
    ui::controls::PlainText* const information;
    FieldEdit* const email;
    FieldEdit* const firstName;
    FieldEdit* const lastName;
    FieldEdit* const username;
    bool busy = false;
    // The service accepted the update being waited for.
    bool accepted = false;
};

InfoForm::InfoForm(core::facade::Messaging* messaging) : d(std::make_unique<Impl>(this, messaging)) {}

// Defined here because the unique_ptr needs the complete Impl to delete it. Impl goes first,
// taking its connections and event filter along; the fields, children of the form, follow with the
// QWidget base.
InfoForm::~InfoForm() = default;

bool InfoForm::isLogicEnabled() const
{
    return d->isLogicEnabled();
}

void InfoForm::doLogic()
{
    d->doLogic();
}

void InfoForm::keyPressEvent(QKeyEvent* event)
{
    // Every key that reaches the form stops here; only Return and Enter without a modifier act.
    event->accept();
    d->onKey(*event);
}

} // namespace ui::im

#include "moc_info_form.cpp"
