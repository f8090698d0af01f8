#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Messaging;
}

namespace ui::im {

// The "Invite User" form: an e-mail field and a display-name field. Sends the add for that address through the
// messaging facade and reports its progress to the dialog that shows it, as AddExistingUserForm does.
class InviteUserForm : public QWidget
{
    Q_OBJECT

public:
    // Without the facade the form sends nothing.
    explicit InviteUserForm(core::facade::Messaging* messaging);
    ~InviteUserForm() override;

    // Empties both fields and the error; a request under way stays under way.
    void reset();
    bool isLogicEnabled() const;
    void doLogic();

    // How long a request may stay without an outcome before the form gives up on it.
    void setAnswerDeadline(int milliseconds);

signals:
    void logicEnabledChanged();
    void started();
    void finished();
    void completed();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
