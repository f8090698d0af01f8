#pragma once

#include <QWidget>

namespace core::facade {
class Messaging;
}

namespace ui::im {

class ContactRequest;

// What the add-contact dialog sees of its two forms (AddExistingUserForm, InviteUserForm): whether the form could
// send now, sending, and the progress of the add request under way.
class AddContactForm : public QWidget
{
    Q_OBJECT

public:
    ~AddContactForm() override;

    // Empties the fields and the error; a request under way stays under way.
    virtual void reset() = 0;
    // Whether doLogic() would send a request now.
    virtual bool isLogicEnabled() const = 0;
    virtual void doLogic() = 0;

    // How long a request may stay without an outcome before the form gives up on it.
    void setAnswerDeadline(int milliseconds);

signals:
    void logicEnabledChanged();
    // A request was sent while none was under way.
    void started();
    // The request under way ended, before completed() or the error.
    void finished();
    // The contact is in the contact list.
    void completed();

protected:
    // Without the facade the form sends nothing.
    explicit AddContactForm(core::facade::Messaging* messaging);

    // The form's add request; its started, finished and completed are the form's.
    ContactRequest* request() const { return m_request; }

private:
    ContactRequest* const m_request;
};

} // namespace ui::im
