#pragma once

#include <QMetaType>

namespace core::im {

// What a finished or failed contact operation was.
enum class ContactOperation : int
{
    None = -1, // a word the messaging core does not know
    Add = 0,
    Approve = 1,
    Ban = 2,
    Change = 3,
    Decline = 4,
    Delete = 5,
    Unban = 6,
    ContactList = 7, // the contact-list request
};

// How the contact list changed.
enum class ContactEvent : int
{
    Initial = 0, // a contact of the first list after the list was empty
    Added = 1,
    Removed = 2,
    Changed = 3,
    Cleared = 4, // the whole list was emptied; the contact pointer is empty
};

} // namespace core::im

Q_DECLARE_METATYPE(core::im::ContactOperation)
Q_DECLARE_METATYPE(core::im::ContactEvent)
