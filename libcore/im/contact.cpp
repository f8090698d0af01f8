#include "libcore/im/contact.h"

namespace core::im {

Contact::Contact(int id, QString const& name) : m_id(id), m_name(name) {}

Contact::~Contact() = default;

void Contact::setName(QString const& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void Contact::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    emit onlineChanged(online);
}

} // namespace core::im
