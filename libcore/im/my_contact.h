#pragma once

#include "libcore/im/contact.h"

#include <QString>

#include <memory>

namespace core::im {

// The signed-in user's own contact. The messaging core keeps one for its whole life and updates its contact in
// place at sign-in and sign-out (contact id -1 while signed out), so that whoever holds the contact follows.
class MyContact
{
public:
    // A new own contact with a contact record of its own.
    MyContact();
    explicit MyContact(std::shared_ptr<Contact> contact);

    std::shared_ptr<Contact> const& contact() const { return m_contact; }

    QString firstName() const { return m_firstName; }
    QString lastName() const { return m_lastName; }
    // Stores both and makes the contact's name "first last"; the space only when both are there, so a single
    // part is the whole name.
    void setNames(QString const& firstName, QString const& lastName);

    // The account's email address has been confirmed.
    bool hasConfirmedEmail() const { return m_confirmedEmail; }
    void setConfirmedEmail(bool confirmed) { m_confirmedEmail = confirmed; }

private:
    std::shared_ptr<Contact> m_contact;
    QString m_firstName;
    QString m_lastName;
    bool m_confirmedEmail = false;
};

} // namespace core::im
