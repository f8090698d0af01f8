/*
 * Holds the user's first and last name and writes them, joined, into the shared contact record.
 */
#include "libcore/im/my_contact.h"

#include <QStringList>

namespace core::im {

MyContact::MyContact() : m_contact(std::make_shared<Contact>()) {}

// A null argument gets a fresh record, so setNames can write through m_contact untested.
MyContact::MyContact(std::shared_ptr<Contact> contact)
    : m_contact(contact ? std::move(contact) : std::make_shared<Contact>())
{}

void MyContact::setNames(QString const& firstName, QString const& lastName)
{
    m_firstName = firstName;
    m_lastName = lastName;
    QStringList parts;
    if (!firstName.isEmpty())
        parts << firstName;
    if (!lastName.isEmpty())
        parts << lastName;
    m_contact->setName(parts.join(QLatin1Char(' ')));
}

} // namespace core::im
