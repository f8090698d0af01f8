#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

namespace core::facade {
class Messaging;
}

namespace ui::im {

// Adds a contact: the tabs "Add Existing User" (AddExistingUserForm) and "Invite User" (InviteUserForm), with a
// close button, Cancel and an apply button whose text follows the tab. While a request is under way the whole
// dialog is disabled; it closes with Accepted once the contact is in the contact list. Made once and shown again
// after reset().
class AddContactDialog : public ui::common::DialogWidget
{
public:
    // Without the facade the forms send nothing.
    explicit AddContactDialog(core::facade::Messaging* messaging);
    ~AddContactDialog() override;

    // Empties both forms; the tab stays.
    void reset();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
