#pragma once

// The messaging window's content laid out as its main widget lays it out, from the widgets that exist: on the left
// the contact bar over the contact list (the contact model sorted by last activity, newest first, in a list as tall
// as its rows inside a scrolled area); on the right the top panel, the conversation pane and the send box. The
// wiring is the main widget's: picking a contact opens its chat (the top panel and the pane get it, the pane its
// stored messages), the send box shows for a linked contact and hands what it sends to the facade's sendText, and
// each change of the messaging status refreshes the top panel and the pane's empty-list notice.

#include "core/facade/messaging.h"
#include "libcore/im/contact.h"
#include "ui/common/types/dpi.h"
#include "ui/im/chat/chat_area.h"
#include "ui/im/chat/send_text_message.h"
#include "ui/im/contact_book/contact_bar.h"
#include "ui/im/contacts/contact_list_view.h"
#include "ui/im/contacts/contact_model_adapter.h"
#include "ui/im/top_panel/top_panel_widget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace im_test {

class MessagingLayout : public QWidget
{
public:
    explicit MessagingLayout(core::facade::Messaging* messaging) : m_messaging(messaging)
    {
        using ui::common::types::DPIX;
        using ui::common::types::DPIY;
        m_adapter.setMessaging(messaging);
        m_sorted.setSourceModel(&m_adapter);
        m_sorted.setSortRole(ui::im::ContactModelAdapter::LastActivityRole);
        m_sorted.setDynamicSortFilter(true);
        m_sorted.sort(0, Qt::DescendingOrder);

        bar = new ui::im::ContactBar(this);
        bar->setFixedHeight(DPIY(54));
        list = new ui::im::ContactListView;
        list->setModel(&m_sorted);
        listArea = new QScrollArea(this);
        listArea->setWidgetResizable(true);
        listArea->setFrameShape(QFrame::NoFrame);
        listArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        listArea->setWidget(list);
        listArea->setFixedWidth(list->sizeHint().width());

        topPanel = new ui::im::TopPanelWidget(messaging, this);
        topPanel->setFixedHeight(DPIY(54));
        chat = new ui::im::ChatArea(messaging, this);
        sendBox = new ui::im::SendTextMessage(this);
        sendBox->setMinimumHeight(DPIY(48));
        sendBox->hide();

        auto* const left = new QVBoxLayout;
        left->setContentsMargins(0, 0, 0, 0);
        left->setSpacing(DPIY(1));
        left->addWidget(bar);
        left->addWidget(listArea, 1);
        auto* const column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DPIY(1));
        column->addWidget(topPanel);
        column->addWidget(chat, 1);
        column->addWidget(sendBox);
        auto* const grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setColumnMinimumWidth(0, DPIX(320));
        grid->setRowMinimumHeight(0, DPIY(518));
        grid->addLayout(column, 0, 0);
        auto* const row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(DPIX(1));
        row->addLayout(left, 0);
        row->addLayout(grid, 1);

        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](QModelIndex const& current) {
            setContact(
                current.data(ui::im::ContactModelAdapter::ContactRole).value<std::shared_ptr<core::im::Contact>>());
        });
        connect(sendBox, &ui::im::SendTextMessage::messageSended, this, [this](QString const& text) {
            if (m_contact && m_messaging)
                m_messaging->sendText(m_contact->channel(), text);
        });
        if (messaging) {
            connect(messaging, &core::facade::Messaging::statusChanged, this, &MessagingLayout::onStatusChanged);
            connect(messaging, &core::facade::Messaging::contactListChanged, this,
                    [this] { chat->setEmptyContactlistNotification(m_messaging->contactIds().isEmpty()); });
        }
        onStatusChanged();
    }

    // The list goes before the model it shows.
    ~MessagingLayout() override { delete listArea->takeWidget(); }

    // The rows of the contact list as they are sorted now: the contact ids, top first.
    QList<int> listedIds() const
    {
        QList<int> ids;
        for (int row = 0; row < m_sorted.rowCount(); ++row)
            ids << m_sorted.index(row, 0).data(ui::im::ContactModelAdapter::ContactIdRole).toInt();
        return ids;
    }

    // Where the contact's row is in the list view, in the view's coordinates; empty when it is not listed.
    QRect rowOf(int contactId) const
    {
        for (int row = 0; row < m_sorted.rowCount(); ++row) {
            QModelIndex const index = m_sorted.index(row, 0);
            if (index.data(ui::im::ContactModelAdapter::ContactIdRole).toInt() == contactId)
                return list->visualRect(index);
        }
        return {};
    }

    std::shared_ptr<core::im::Contact> contact() const { return m_contact; }

    ui::im::ContactBar* bar = nullptr;
    ui::im::ContactListView* list = nullptr;
    QScrollArea* listArea = nullptr;
    ui::im::TopPanelWidget* topPanel = nullptr;
    ui::im::ChatArea* chat = nullptr;
    ui::im::SendTextMessage* sendBox = nullptr;

private:
    void setContact(std::shared_ptr<core::im::Contact> const& next)
    {
        if (next == m_contact)
            return;
        if (m_contact)
            disconnect(m_contact.get(), nullptr, this, nullptr);
        m_contact = next;
        topPanel->setContact(next);
        chat->clear();
        chat->setContact(next);
        if (next) {
            if (m_messaging)
                chat->addRangeMessageBack(m_messaging->cachedMessages(next->channel()));
            connect(next.get(), &core::im::Contact::statusChanged, this, &MessagingLayout::updateSendBox);
        }
        updateSendBox();
        chat->scrollToBottom();
    }

    void updateSendBox() { sendBox->setVisible(m_contact && m_contact->status() == core::im::ContactLinked); }

    void onStatusChanged()
    {
        chat->setEmptyContactlistNotification(m_messaging && m_messaging->contactIds().isEmpty());
        bar->setEnabled(m_messaging && m_messaging->status() == 1);
        topPanel->updateContent();
    }

    core::facade::Messaging* const m_messaging;
    ui::im::ContactModelAdapter m_adapter;
    QSortFilterProxyModel m_sorted;
    std::shared_ptr<core::im::Contact> m_contact;
};

} // namespace im_test
