#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

namespace core::facade {
class Messaging;
}

namespace ui::im {

// Renames a contact, or, loaded without one, adds a contact by user name or e-mail with a display name. It shows
// the errors of its own request only, and closes with Accepted when the contact list reports the change or the
// new contact. Made once and loaded before every showing.
class EditContactDialog : public ui::common::DialogWidget
{
public:
    // Without the facade nothing is loaded or sent.
    explicit EditContactDialog(core::facade::Messaging* messaging);
    ~EditContactDialog() override;

    // Prepares for the contact with that id, or for adding with -1; an unknown id rejects the dialog.
    void loadContact(int contactId);

    // How long a request may stay without an outcome before the dialog gives up on it.
    void setAnswerDeadline(int milliseconds);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
