#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

namespace core::facade {
class Messaging;
}

namespace ui::im {

// The panel that the contact bar's menu button opens at the top-left corner of the messaging window: the signed-in
// user's avatar, name and user name on top (ContactMenuTopPanel) and two entries, "Contacts" and "Add new chat".
// An entry's click emits its signal and then accepts the panel; the owner opens the next dialog inside its slot,
// so that dialog shows over the still open panel, which closes once the dialog has closed. The top panel's close
// button rejects the panel. The owner builds it once and shows it modally as often as it likes.
//
// UI thread only.
class ContactMenu : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    ContactMenu(core::facade::Messaging* messaging, QWidget* parent = nullptr);
    ~ContactMenu() override;

signals:
    void requiredShowContactBook();
    void requiredAddNewChat();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
