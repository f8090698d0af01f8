#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Messaging;
}

namespace ui::im {

// The "Add Existing User" form: one field for a user name ("Username#0000") or an e-mail address; a text with
// the shape of an e-mail address shows a second field for the contact's display name. Sends the add through the
// messaging facade and reports its progress to the dialog that shows it.
class AddExistingUserForm : public QWidget
{
    Q_OBJECT

public:
    // Without the facade the form sends nothing.
    explicit AddExistingUserForm(core::facade::Messaging* messaging);
    ~AddExistingUserForm() override;

    // Empties both fields and the error; a request under way stays under way.
    void reset();
    // Whether doLogic() would send a request now.
    bool isLogicEnabled() const;
    void doLogic();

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
    void focusInEvent(QFocusEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
