#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

namespace core::facade {
class Messaging;
}

namespace ui::im {

// Makes sure the signed-in account has an e-mail address, first and last name and user name (InfoForm), and a
// verified address (VerifyEmailForm), before messaging starts; switches between the two steps and closes with
// Accepted once the address is verified. Made for one showing.
class RequiredInfoDialog : public ui::common::DialogWidget
{
public:
    // Without the facade the info step shows empty fields and sends nothing.
    explicit RequiredInfoDialog(core::facade::Messaging* messaging);
    ~RequiredInfoDialog() override;

    // The smallest size the layout accepts with the step shown.
    QSize sizeForPresenter() const override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
