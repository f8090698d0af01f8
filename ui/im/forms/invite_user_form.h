#pragma once

#include "ui/im/forms/add_contact_form.h"

#include <memory>

namespace ui::im {

// The "Invite User" form: an e-mail field and a display-name field. Sends the add for that address through the
// messaging facade.
class InviteUserForm : public AddContactForm
{
    Q_OBJECT

public:
    explicit InviteUserForm(core::facade::Messaging* messaging);
    ~InviteUserForm() override;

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
