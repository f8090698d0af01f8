#pragma once

#include "ui/controls/simple_colored_widget.h"

#include <memory>

namespace core::facade {
class Messaging;
}

namespace core::im {
class Contact;
}

namespace ui::im {

class ContactModelAdapter;

// The messaging window's list of the user's contacts, the most recently active first, with at most one selected
// contact (whose chat the window opens). It is a scrolled list view over a sort model on the shared contact model;
// the order is worked out again whenever a conversation's last message or the contact list changes. While the
// messaging connection is down the list is shown but disabled. It can be narrowed to the avatars alone.
//
// The adapter is not owned (the window's main widget owns it and keeps it alive longer than the list). A list
// made without a facade never sorts again by itself and stays disabled.
//
// UI thread only.
class ContactList : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    ContactList(core::facade::Messaging* messaging, ContactModelAdapter* adapter, QWidget* parent = nullptr);
    ~ContactList() override;

    // Selects the contact's row; an empty pointer or a contact the model does not hold clears the selection.
    void setSelectedContact(std::shared_ptr<core::im::Contact> const& contact);
    // The selected contact, or an empty pointer.
    std::shared_ptr<core::im::Contact> selectedContact() const;
    // Scrolls so that the selected row is at the top; nothing without a selection.
    void scrollToSelectedContact() const;

    // The width of the list in full rows, against which the window decides on the avatar-only mode.
    int avatarOnlyWidthHint() const;
    // Minimised is the avatar-only form.
    bool isMinimizedMode() const;
    void setMinimizedMode(bool minimized);

signals:
    // The selection changed: the newly selected contact, or an empty pointer when nothing is selected any more
    // (also when the model is reset under the list).
    void selectedContactChanged(std::shared_ptr<core::im::Contact> const& contact);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
