/*
 * Turns a row of the contact model into a picture. paint reads the contact, its unread count and
 * its last message through the model's roles, fills a ContactRenderInfo from them and hands that
 * to the renderer, which does the drawing. Without a message, the second line tells how the
 * contact request stands. Painting and sizing share the avatar-only flag, so a row is drawn for
 * the same mode it was measured in.
 */
#include "ui/im/contacts/contact_item_delegate.h"

#include "libcore/im/contact.h"
#include "libcore/im/message.h"
#include "ui/common/types/dpi.h"
#include "ui/im/contacts/contact_model_adapter.h"
#include "ui/im/contacts/contact_renderer.h"
#include "ui/im/messages/message_helper.h"

#include <QCoreApplication>
#include <QPainter>

namespace ui::im {

using core::im::Contact;
using core::im::ContactStatus;
using ui::common::types::DPIX;
using ui::common::types::DPIY;

namespace {

// The status dot of a contact: green while a linked contact or one that asked is online, grey while a request
// is open or was declined.
int contactDotStatus(Contact const& contact)
{
    // 0 means no dot, 1 the green one and 2 the grey one; a linked contact that is offline
    // therefore shows none.
    switch (contact.status()) {
    case core::im::ContactPendingIn:
    case core::im::ContactLinked:
        return contact.isOnline() ? 1 : 0;
    case core::im::ContactPendingOut:
    case core::im::ContactDeclined:
        return 2;
    default:
        return 0;
    }
}

// Where the contact's request stands, shown in place of a last message.
QString requestStateText(ContactStatus status)
{
    switch (status) {
    case core::im::ContactPendingIn:
        return QCoreApplication::translate("ImWindow", "New Contact Requested");
    case core::im::ContactPendingOut:
        return QCoreApplication::translate("ImWindow", "Contact Request Sent");
    case core::im::ContactLinked:
        return QCoreApplication::translate("ImWindow", "Contact Request Approved");
    case core::im::ContactDeclined:
        return QCoreApplication::translate("ImWindow", "Contact Request Declined");
    case core::im::ContactBanned:
        return QCoreApplication::translate("ImWindow", "Contact Blocked");
    default:
        return {};
    }
}

} // namespace

ContactItemDelegate::ContactItemDelegate()
    : m_renderer(std::make_unique<ContactRenderer>()), m_margins(DPIX(10), DPIY(8), DPIX(10), DPIY(8))
{}

ContactItemDelegate::~ContactItemDelegate() = default;

void ContactItemDelegate::setAvatarOnly(bool avatarOnly)
{
    m_avatarOnly = avatarOnly;
    // The row width differs between the modes, so the view has to measure its rows again.
    emit sizeHintChanged(QModelIndex());
}

bool ContactItemDelegate::isAvatarOnly() const
{
    return m_avatarOnly;
}

QSize ContactItemDelegate::sizeHint(bool avatarOnly) const
{
    QSize const content = m_renderer->sizeHint(avatarOnly);
    // A full row is 42 + 8 + 170 wide with 10 on either side, which makes the 240; its height is
    // 42 + 8 + 8 = 58.
    return QSize(content.width() + m_margins.left() + m_margins.right(),
                 content.height() + m_margins.top() + m_margins.bottom());
}

QSize ContactItemDelegate::sizeHint() const
{
    return sizeHint(m_avatarOnly);
}

QSize ContactItemDelegate::sizeHint(QStyleOptionViewItem const&, QModelIndex const&) const
{
    return sizeHint();
}

void ContactItemDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    auto const contact = index.data(ContactModelAdapter::ContactRole).value<std::shared_ptr<Contact>>();
    // The model gives an empty value when the facade no longer knows the row's contact; such a row
    // stays blank.
    if (!contact)
        return;

    ContactRenderInfo info;
    info.contactId = contact->id();
    info.name = contact->name();
    info.avatarOnly = m_avatarOnly;
    info.margins = m_margins;
    info.selected = option.state.testFlag(QStyle::State_Selected);
    info.status = contactDotStatus(*contact);
    info.newContactRequest = contact->status() == core::im::ContactPendingIn;
    info.unreadCount = index.data(ContactModelAdapter::UnreadCountRole).toInt();
    info.kind = 0;

    auto const message = index.data(ContactModelAdapter::LastMessageRole).value<std::shared_ptr<core::im::Message>>();
    if (message) {
        // Any sender other than the contact is taken for the signed-in user.
        if (message->senderUserId() != contact->userId())
            info.messagePrefix = QCoreApplication::translate("ImWindow", "You: ");
        info.message = helper::messageText(message);
        // Local time, because the renderer caches its texts for local times and compares the day
        // with the local clock.
        info.messageTime = message->time().toLocalTime();
    } else {
        info.messagePrefix = requestStateText(contact->status());
    }

    // Set in both cases, so that the opacity of a row painted earlier does not carry over to this
    // one.
    painter->setOpacity(option.state.testFlag(QStyle::State_Enabled) ? 1.0 : 0.7);
    m_renderer->render(*painter, option.rect, info);
}

} // namespace ui::im
