#pragma once

#include "ui/im/forms/add_contact_form.h"

#include <memory>

namespace ui::im {

// The "Add Existing User" form: one field for a user name ("Username#0000") or an e-mail address; a text with
// the shape of an e-mail address shows a second field for the contact's display name. Sends the add through the
// messaging facade.
class AddExistingUserForm : public AddContactForm
{
    Q_OBJECT

public:
    explicit AddExistingUserForm(core::facade::Messaging* messaging);
    ~AddExistingUserForm() override;

    void reset() override;
    bool isLogicEnabled() const override;
    void doLogic() override;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
