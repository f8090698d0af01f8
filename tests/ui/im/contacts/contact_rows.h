#pragma once

// Contacts, messages and rows made by hand, as the contact model hands them to its views, for the tests of the
// views and the delegate that need no engine.

#include "libcore/im/contact.h"
#include "libcore/im/message.h"
#include "ui/im/contacts/contact_model_adapter.h"

#include <QDateTime>
#include <QStandardItem>

#include <memory>

namespace contact_rows {

// User id "u<id>", channel "chat-<id>".
inline std::shared_ptr<core::im::Contact> makeContact(int id, QString const& name, core::im::ContactStatus status,
                                                      bool online)
{
    auto contact = std::make_shared<core::im::Contact>(id, name);
    contact->setUserId(QStringLiteral("u%1").arg(id));
    contact->setChannel(QStringLiteral("chat-%1").arg(id));
    contact->setStatus(status);
    contact->setOnline(online);
    return contact;
}

inline std::shared_ptr<core::im::Message> makeMessage(QString const& text, QString const& senderUserId,
                                                      QDateTime const& time)
{
    auto message = std::make_shared<core::im::Message>();
    message->setText(text);
    message->setSenderUserId(senderUserId);
    message->setTime(time.toUTC());
    return message;
}

// A row with the contact model's roles.
inline QStandardItem* contactItem(std::shared_ptr<core::im::Contact> const& contact,
                                  std::shared_ptr<core::im::Message> const& last = {}, int unread = 0)
{
    using ui::im::ContactModelAdapter;
    auto* const item = new QStandardItem(contact->name());
    item->setData(contact->id(), ContactModelAdapter::ContactIdRole);
    item->setData(QVariant::fromValue(contact), ContactModelAdapter::ContactRole);
    if (last)
        item->setData(QVariant::fromValue(last), ContactModelAdapter::LastMessageRole);
    item->setData(unread, ContactModelAdapter::UnreadCountRole);
    return item;
}

} // namespace contact_rows
