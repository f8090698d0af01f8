/*
 * Shows one contact's conversation and keeps the message rows, the banner, the overlays and the
 * state buttons in step with that contact. The public methods forward to an Impl, which holds the
 * current contact and the offline flag. Signals of the contact and of the facade end in Impl
 * methods that check channel and status before they touch the model or ask for anything. The
 * banner is derived in updateSpecialText() alone, so a change to the contact, its status or the
 * offline flag has to be followed by a call to it. A button click only sends a request; the pane
 * changes when the contact reports its new status.
 */
#include "ui/im/chat/chat_area.h"

#include "core/facade/messaging.h"
#include "ui/common/color_table.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/fonts.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/im/chat/chat_images.h"
#include "ui/im/chat/chat_model.h"
#include "ui/im/chat/chat_view.h"
#include "ui/im/outside_text.h"
#include "ui/im/widgets/come_out_text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace ui::im {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

constexpr int kOfflineNoticeMs = 5000;
// Longer names and addresses are cut short in the banner, which wraps its text and would grow without end.
constexpr int kBannerValueLength = 48;

// A value put into a sentence: cut short when long or wider than the room it gets (never between the halves of a
// character) and isolated from the sentence's direction, so that a name with direction marks cannot reorder the
// words around it.
QString chatBannerValue(QString const& value, QFontMetrics const& metrics, int room)
{
    // The length is in UTF-16 units: a value of 48 passes whole, one of 49 goes to cutText() with
    // a limit of 47.
    QString const shown = value.size() > kBannerValueLength ? cutText(value, kBannerValueLength - 1) : value;
    // Isolation comes last, so eliding cannot cut off what isolatedText() puts around the value.
    return isolatedText(metrics.elidedText(shown, Qt::ElideRight, room));
}

// A white label on a translucent dark rounded bubble.
class ChatTextPopup : public QWidget
{
public:
    explicit ChatTextPopup(QWidget* parent = nullptr) : QWidget(parent), label(new ui::controls::PlainText(this))
    {
        label->setTextColor(Qt::white);
        label->setFont(ui::fonts::mediumPx(int(DPIY(12))));
        auto* const layout = new QVBoxLayout(this);
        layout->setContentsMargins(int(DPIX(12)), int(DPIY(5)), int(DPIX(12)), int(DPIY(5)));
        layout->setSpacing(0);
        layout->addWidget(label, 1, Qt::AlignCenter);
    }
    ~ChatTextPopup() override = default;

    void setText(QString const& text) { label->setText(text); }
    QString text() const { return label->text(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ground(QStringLiteral("#3E484D"));
        ground.setAlphaF(0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        // The radii are in pixels, not in percent of the rectangle, so the corners keep their
        // shape when a longer text widens the bubble. Qt paints the child label after this, on top
        // of the ground.
        painter.drawRoundedRect(rect(), double(DPIX(15)), double(DPIY(15)), Qt::AbsoluteSize);
    }

private:
    ui::controls::PlainText* const label;
};

// Makes a flat button that keeps one text colour in all its states and changes only its
// background. It starts explicitly hidden, so showing the pane does not show it; showButtonsFor()
// decides when it appears.
ui::controls::FlatButton* chatActionButton(QWidget* owner, QColor const& textColour)
{
    auto* const button = new ui::controls::FlatButton(owner, ui::controls::FlatButton::Custom);
    button->setFixedHeight(int(DPIY(45)));
    button->setFont(ui::fonts::mediumPx(int(DPIY(14))));
    button->setEnabledBorder(false);
    button->setTextColors(ui::common::ColorTable(textColour, textColour, textColour, textColour));
    button->setBackgroundColors(
        ui::common::ColorTable(QColor(QStringLiteral("#FCFCFC")), QColor(QStringLiteral("#EDF6FA")),
                               QColor(QStringLiteral("#DEEAF0")), QColor(QStringLiteral("#FCFCFC"))));
    button->setRoundedRadius(0, ui::controls::FlatButton::All);
    button->hide();
    return button;
}

// Looks the text up at each call, which is what lets retranslateUI() pick up a new language.
// Without a translation in this context the source text comes back.
QString imText(char const* text)
{
    return QCoreApplication::translate("ImWindow", text);
}

} // namespace

// The state behind the pane. As a QObject it is the receiver of the contact's and the facade's
// signals. The widgets belong to the ChatArea's Qt tree and are deleted after this object, in the
// QWidget destructor, so the plain pointers hold for its whole life.
class ChatArea::Impl : public ui::WidgetImplBase
{
public:
    Impl(ChatArea* owner, core::facade::Messaging* messaging)
        : owner(owner), messaging(messaging), view(new ChatView(messaging, owner)), model(new ChatModel(owner))
    {
        // Has to run before the icon widget below is given its resource path.
        registerChatImages();
        noticeTimer.setSingleShot(true);

        view->setModel(model);
        // A cleared model thus also resets the view, with no separate call from whoever clears it.
        connect(model, &QAbstractItemModel::modelReset, view, &ChatView::resetView);
        connect(view, &ChatView::renderedLastUnreadMsg, owner, &ChatArea::renderedLastUnreadMsg);
        // The facade is the connection's context as well, so the lambda and its plain pointer are
        // dropped when the facade is destroyed.
        if (messaging)
            connect(owner, &ChatArea::renderedLastUnreadMsg, messaging,
                    [messaging](QString const& channel, qulonglong id) { messaging->markMessageRead(channel, id); });
        connect(view, &ChatView::requestMessagesForContact, this, &Impl::onRequestMessagesForContact);

        QColor const red(QStringLiteral("#D13533"));
        unblockButton = chatActionButton(owner, red);
        acceptButton = chatActionButton(owner, QColor(QStringLiteral("#17C0FF")));
        declineButton = chatActionButton(owner, red);
        connect(unblockButton, &ui::controls::BaseButton::clicked, this, &Impl::onUnlockButtonClicked);
        connect(acceptButton, &ui::controls::BaseButton::clicked, this, &Impl::onAcceptButtonclicked);
        connect(declineButton, &ui::controls::BaseButton::clicked, this, &Impl::onDeclineButtonClicked);

        // This one, selectChat and emptyList are made without a parent; adding them to the grid on
        // the view makes them the view's children.
        notice = new ComeOutText();
        notice->setFont(bannerFont);
        notice->setAppearanceDuration(std::chrono::milliseconds(120));

        selectChat = new ChatTextPopup();

        emptyList = new QWidget();
        auto* const emptyLayout = new QVBoxLayout(emptyList);
        emptyLayout->setContentsMargins(0, 0, 0, 0);
        emptyLayout->setSpacing(0);
        emptyLayout->addWidget(
            new ui::controls::SvgIconWidget(QStringLiteral(":images/im/chat/baseline-person-add"), emptyList), 0,
            Qt::AlignCenter);
        emptyLayout->addSpacing(int(DPIY(20)));
        emptyTitle = new ui::controls::PlainText(emptyList);
        emptyTitle->setFont(ui::fonts::mediumPx(int(DPIY(14))));
        emptyTitle->setTextColor(QColor(QStringLiteral("#3E484D")));
        emptyLayout->addWidget(emptyTitle, 0, Qt::AlignCenter);
        emptyLayout->addSpacing(int(DPIY(10)));
        emptyBubble = new ChatTextPopup(emptyList);
        emptyLayout->addWidget(emptyBubble, 0, Qt::AlignCenter);
        // Shown once the owner says the contact list is empty.
        emptyList->hide();

        // All three overlays share cell (0, 0), so they lie over the rows and take no room from
        // them; only the alignment keeps the banner at the bottom and the others in the middle.
        auto* const overlays = new QGridLayout(view);
        overlays->setContentsMargins(0, 0, 0, 0);
        overlays->setSpacing(0);
        overlays->addWidget(notice, 0, 0, Qt::AlignBottom);
        overlays->addWidget(selectChat, 0, 0, Qt::AlignCenter);
        overlays->addWidget(emptyList, 0, 0, Qt::AlignCenter);

        // Hidden widgets take no room in the layout: with no button shown the view reaches the
        // bottom edge, and a shown button shortens it.
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(view);
        layout->addWidget(unblockButton);
        auto* const requestButtons = new QHBoxLayout();
        requestButtons->setContentsMargins(0, 0, 0, 0);
        requestButtons->setSpacing(0);
        requestButtons->addWidget(acceptButton);
        requestButtons->addWidget(declineButton);
        layout->addLayout(requestButtons);
        owner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

        // Every widget that retranslateUI() writes to exists by now; an earlier call would go
        // through null pointers.
        retranslateUI();

        if (messaging) {
            connect(messaging, &core::facade::Messaging::messageReceived, this, &Impl::onMessageReceived);
            connect(messaging, &core::facade::Messaging::messagesResponse, this, &Impl::onMessagesResponse);
            connect(messaging, &core::facade::Messaging::newOutgoingMessage, this, &Impl::onMessageSent);
        }
        connect(&noticeTimer, &QTimer::timeout, this, &Impl::onSpecialTextTimeout);
        // Installed after the banner is made, because a resize can lead to updateSpecialText(),
        // which writes to it.
        view->installEventFilter(this);
    }

    ~Impl() override { noticeTimer.stop(); }

    // A request's banner fits the names into the view's width, so it is written again when the width changes.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the request text depends on the width, and the offline notice takes its place while
        // it lasts; in other cases a resize leaves the banner alone.
        if (watched == view && event->type() == QEvent::Resize && status() == core::im::ContactPendingIn &&
            !offlineCall)
            updateSpecialText();
        // The resize is only observed; the view still has to handle it.
        return false;
    }

    void retranslateUI() override
    {
        selectChat->setText(imText("Please select a chat to start messaging..."));
        unblockButton->setText(imText("UNBLOCK"));
        acceptButton->setText(imText("ACCEPT"));
        declineButton->setText(imText("DECLINE"));
        emptyTitle->setText(imText("Your Contact List is Empty"));
        emptyBubble->setText(imText("Start by Adding a New Contact"));
        updateSpecialText();
    }

    // No contact reads as ContactUnknown, so callers can compare with a specific status without a
    // null check first.
    core::im::ContactStatus status() const { return contact ? contact->status() : core::im::ContactUnknown; }

    // A blocked contact's conversation stays empty: nothing is asked for it, and what comes is not shown.
    bool showsMessagesOf(QString const& channel) const
    {
        // The empty check matters for a contact that has no channel yet: two empty channels would
        // compare equal, and a message without a channel would be shown.
        return contact && !channel.isEmpty() && contact->channel() == channel && status() != core::im::ContactBanned;
    }

    // Works out the whole banner anew from the present state, so it may be called at any time and
    // repeatedly. No contact gives no text, the offline notice comes before the status text, and a
    // status without a text of its own, such as ContactLinked, empties the banner.
    void updateSpecialText()
    {
        QString text;
        if (!contact)
            text.clear();
        else if (offlineCall)
            text = imText("This user is offline, you can't start a call.");
        else {
            switch (contact->status()) {
            case core::im::ContactPendingIn: {
                // Name and address share one line of the banner, inside its margins of 22 points.
                QFontMetrics const metrics(bannerFont);
                // Half the width inside the margins for each value, but at least 120 points. At a
                // scale of 1, a view 644 wide gives (644 - 44) / 2 = 300 to each, and one 200 wide
                // would give 78, so 120 is used.
                int const room = std::max(int(DPIX(120)), (view->width() - 2 * int(DPIX(22))) / 2);
                // The two-argument arg() fills both places in one pass, so a name that itself
                // contains "%2" is not taken as the place for the address.
                text = imText("You have a new contact request from %1")
                           .arg(QStringLiteral("%1 (%2)").arg(chatBannerValue(contact->name(), metrics, room),
                                                              chatBannerValue(contact->email(), metrics, room)));
                break;
            }
            case core::im::ContactPendingOut:
                text = imText("You cannot send a message to this user because they have not yet confirmed your "
                              "invitation.");
                break;
            case core::im::ContactDeclined:
                text = imText("You cannot send a message to this contact because they have declined or rejected "
                              "your invitation.");
                break;
            case core::im::ContactBanned:
                text = imText("You blocked this contact. Unblock the contact to send a message.");
                break;
            default:
                break;
            }
        }
        notice->setText(text);
    }

    // The two sets of buttons go with different statuses, so they never show together; any other
    // status hides all three.
    void showButtonsFor(core::im::ContactStatus status)
    {
        unblockButton->setVisible(contact && status == core::im::ContactBanned);
        acceptButton->setVisible(contact && status == core::im::ContactPendingIn);
        declineButton->setVisible(contact && status == core::im::ContactPendingIn);
    }

    // Moves the pane to another contact without touching the rows. The same object again changes
    // nothing, so a running offline notice stays.
    void setContact(std::shared_ptr<core::im::Contact> const& next)
    {
        if (next == contact)
            return;
        // Otherwise a later status change of the old contact would switch the buttons of the new
        // one.
        if (contact)
            disconnect(contact.get(), nullptr, this, nullptr);
        contact = next;
        // The notice was about the previous contact. Its timer may still run out, which then only
        // writes the same banner again.
        offlineCall = false;
        updateSpecialText();
        if (contact) {
            connect(contact.get(), &core::im::Contact::statusChanged, this, &Impl::onContactStatusChanged);
            // A request's banner names the contact: a new name or address from the contact list shows at once.
            connect(contact.get(), &core::im::Contact::infoChanged, this, &Impl::updateSpecialText);
        }
        selectChat->setVisible(!contact && !emptyList->isVisible());
        showButtonsFor(status());
    }

    // The model drops a message it already holds, by object or by nonzero id, so one reported by
    // two signals gives one row. The scroll comes after the insertion, so that it can reach the
    // new rows.
    void addBack(QList<std::shared_ptr<core::im::Message>> const& messages, bool scroll)
    {
        model->addRangeMessasgeBack(messages);
        if (scroll)
            view->scrollToBottom();
    }

    void onMessageReceived(QString const& channel, std::shared_ptr<core::im::Message> const& message)
    {
        if (!message || !showsMessagesOf(channel))
            return;
        // An incoming message does not scroll, so a user reading older rows keeps the place.
        addBack({message}, message->isOutgoing());
    }

    // This signal carries no channel of its own, so the message's is used for the check.
    void onMessageSent(std::shared_ptr<core::im::Message> const& message)
    {
        if (!message || !showsMessagesOf(message->channel()))
            return;
        addBack({message}, message->isOutgoing());
    }

    void onMessagesResponse(QString const& channel, QList<std::shared_ptr<core::im::Message>> const& messages)
    {
        if (messages.isEmpty() || !showsMessagesOf(channel))
            return;
        // A page holds only its channel's messages; anything else in it is not this conversation's.
        QList<std::shared_ptr<core::im::Message>> page;
        page.reserve(messages.size());
        for (auto const& message : messages)
            if (message && message->channel() == channel)
                page << message;
        // If nothing is left in the page, the model changes nothing.
        model->addRangeMessageFront(page);
    }

    // Only a linked contact's history is asked for: an answer for a contact not linked yet would read as a
    // complete, empty history, and keep the conversation empty once the contact is linked.
    void onRequestMessagesForContact()
    {
        if (messaging && contact && status() == core::im::ContactLinked && showsMessagesOf(contact->channel()))
            messaging->requestMessagesForContact(contact->channel());
    }

    // ContactBanned implies a contact, so the pointer passed on is not null; the same holds for
    // ContactPendingIn in the two methods below. The button stays until the contact's status
    // changes.
    void onUnlockButtonClicked()
    {
        if (messaging && status() == core::im::ContactBanned)
            messaging->contactUnban(contact);
    }

    void onAcceptButtonclicked()
    {
        if (messaging && status() == core::im::ContactPendingIn)
            messaging->contactApprove(contact);
    }

    void onDeclineButtonClicked()
    {
        if (messaging && status() == core::im::ContactPendingIn)
            messaging->contactDecline(contact);
    }

    // Blocking empties the rows; linking asks for the history, which also refills a conversation
    // emptied by a block. The banner is written from contact->status(), not from the argument, so
    // the contact must already hold the new status when it emits the signal.
    void onContactStatusChanged(core::im::ContactStatus status)
    {
        showButtonsFor(status);
        if (status == core::im::ContactBanned)
            model->clear();
        else if (status == core::im::ContactLinked && contact && messaging && !contact->channel().isEmpty())
            messaging->requestMessagesForContact(contact->channel());
        offlineCall = false;
        updateSpecialText();
    }

    void onSpecialTextTimeout()
    {
        offlineCall = false;
        updateSpecialText();
    }

    ChatArea* const owner;
    // The facade may go first at the program's end; nothing is asked of it then.
    QPointer<core::facade::Messaging> const messaging;
    // Shared by the banner and by the metrics that fit names into it, so what is measured is what
    // is drawn.
    QFont const bannerFont = ui::fonts::regularPx(int(DPIY(12)));
    // Null while no contact is chosen.
    std::shared_ptr<core::im::Contact> contact;
    ChatView* const view;
    ChatModel* const model;
    ui::controls::FlatButton* unblockButton = nullptr;
    ui::controls::FlatButton* acceptButton = nullptr;
    ui::controls::FlatButton* declineButton = nullptr;
    ComeOutText* notice = nullptr;
    ChatTextPopup* selectChat = nullptr;
    QWidget* emptyList = nullptr;
    ui::controls::PlainText* emptyTitle = nullptr;
    ChatTextPopup* emptyBubble = nullptr;
    // Set by showCantCallOfflineText(); cleared by the timer, by another contact and by a status
    // change.
    bool offlineCall = false;
    QTimer noticeTimer;
};

// The Impl is built while d is still empty, so its constructor must not call methods of the area
// that go through d.
ChatArea::ChatArea(core::facade::Messaging* messaging, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, messaging))
{}

ChatArea::~ChatArea()
{
    // The contact outlives the area; its signals must not reach the Impl once it is gone.
    if (d->contact)
        disconnect(d->contact.get(), nullptr, d.get(), nullptr);
}

void ChatArea::setContact(std::shared_ptr<core::im::Contact> const& contact)
{
    d->setContact(contact);
}

std::shared_ptr<core::im::Contact> ChatArea::contact() const
{
    return d->contact;
}

void ChatArea::clear()
{
    d->model->clear();
}

// Scrolls even when the list is empty or holds only known messages.
void ChatArea::addRangeMessageBack(QList<std::shared_ptr<core::im::Message>> const& messages)
{
    d->addBack(messages, true);
}

// A null message is let through to the model, which skips it.
void ChatArea::addMessageBack(std::shared_ptr<core::im::Message> const& message)
{
    d->addBack({message}, message && message->isOutgoing());
}

void ChatArea::addRangeMessageFront(QList<std::shared_ptr<core::im::Message>> const& messages)
{
    d->model->addRangeMessageFront(messages);
}

// The model places a row by its time, not by the method called: a message of 10:05 added here goes
// between those of 10:00 and 10:10.
void ChatArea::addMessageFront(std::shared_ptr<core::im::Message> const& message)
{
    d->model->addMessageFront(message);
}

void ChatArea::scrollToBottom()
{
    d->view->scrollToBottom();
}

// With false and a contact chosen, neither overlay shows.
void ChatArea::setEmptyContactlistNotification(bool empty)
{
    if (empty)
        d->selectChat->hide();
    else
        d->selectChat->setVisible(!d->contact);
    d->emptyList->setVisible(empty);
}

// Calls at 0 s and 3 s keep the notice until 8 s. Without a contact the banner stays empty, as
// updateSpecialText() tests for that first.
void ChatArea::showCantCallOfflineText()
{
    d->offlineCall = true;
    d->updateSpecialText();
    d->noticeTimer.stop();
    d->noticeTimer.start(kOfflineNoticeMs);
}

ChatView* ChatArea::view() const
{
    return d->view;
}

// The area owns the model, so the pointer is valid only as long as the area is.
ChatModel* ChatArea::model() const
{
    return d->model;
}

QString ChatArea::noticeText() const
{
    return d->notice->text();
}

} // namespace ui::im

#include "moc_chat_area.cpp"
