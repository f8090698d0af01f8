/*
 * Joins the contact list, the chat, the call preview and the modal dialogs into the messaging
 * window's content. A contact picked in the list arrives at setContact(), which hands it to the
 * top panel, chat, preview and link presenter and remembers it in current; text from the send box
 * then goes to that contact's channel. Changes of the facade's status or contact list refresh the
 * bar, the panel and the empty-list notice. Dialogs all go through showModal(), which returns when
 * they close, and by then the widget itself may be gone.
 */
#include "ui/im/main_widget/main_widget.h"

#include "core/facade/calls.h"
#include "core/facade/messaging.h"
#include "libcore/im/contact.h"
#include "libcore/im/my_contact.h"
#include "libcore/log/log_wrapper.h"
#include "ui/application.h"
#include "ui/common/dialog_widget.h"
#include "ui/common/layered_background.h"
#include "ui/common/types/dpi.h"
#include "ui/im/chat/chat_area.h"
#include "ui/im/chat/send_text_message.h"
#include "ui/im/contact_book/contact_bar.h"
#include "ui/im/contact_book/contact_book_dialog.h"
#include "ui/im/contact_list/contact_list.h"
#include "ui/im/contact_list/contact_menu.h"
#include "ui/im/contacts/contact_list_resize_widget.h"
#include "ui/im/contacts/contact_model_adapter.h"
#include "ui/im/dialogs/add_contact_dialog.h"
#include "ui/im/dialogs/edit_contact_dialog.h"
#include "ui/im/dialogs/required_info_dialog.h"
#include "ui/im/notifications/im_popup_notification_presenter.h"
#include "ui/im/top_panel/top_panel_widget.h"
#include "ui/im/video_call/fullscreen_manager.h"
#include "ui/im/video_call/link_presenter.h"
#include "ui/im/video_preview/video_preview.h"
#include "ui/im/widgets/come_out_text.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::im {

namespace {

using common::types::DPIX;
using common::types::DPIY;

// Returned as it stands by resizeBorderWidth(), without the DPI scaling that the resize handle's
// width of 6 gets in createWidgets().
constexpr int mainWidgetResizeBorder = 6;

// The outcome of a call as the banner over the chat tells it; nothing for a call without a failure.
QString callOutcomeText(int status)
{
    switch (status) {
    case core::facade::CallView::NoAnswer:
        return QCoreApplication::translate("ImWindow", "No Answer");
    case core::facade::CallView::Failed:
        return QCoreApplication::translate("ImWindow", "Failed");
    case core::facade::CallView::Declined:
        return QCoreApplication::translate("ImWindow", "Call Declined");
    default:
        return QString();
    }
}

} // namespace

// Holds the children, the dialogs and the open contact, and receives their signals. It is
// destroyed before the QWidget base deletes the remaining children, so its destructor can still
// reach them.
class MainWidget::Impl : public QObject
{
public:
    Impl(MainWidget* owner, core::facade::Messaging* messaging, core::facade::Calls* calls);
    ~Impl() override;

    void createWidgets();
    void layOut();

    void onCoreStatusChanged();
    void onContactListChanged();
    void sendMessage(QString const& text);
    void setContact(std::shared_ptr<core::im::Contact> const& contact);
    void onContactStatusChanged();
    void passToChat(std::shared_ptr<core::im::Contact> const& contact);
    void topPanelCall(int contactId);
    void onCallOutcome(int state, int status);
    void onMouseMovedToResize(QPoint const& globalPos);
    void showRequiredInfoDialog();

    // Shows the dialog over the content and returns once it has closed. While it waits, the widget may be told of
    // anything (a sign-out, another dialog): nothing of this object is touched after the wait when it went.
    void showModal(common::DialogWidget* dialog);
    void onAddContact();
    void onShowContactBook();
    void onShowContactMenu();
    void onEditContact(int contactId);

    MainWidget* const owner;
    // This and calls are not owned, and either may be null: the widget is then still built, and
    // the actions that need the facade do nothing.
    core::facade::Messaging* const messaging;
    core::facade::Calls* const calls;

    ContactBar* contactBar = nullptr;
    ContactList* contactList = nullptr;
    ContactListResizeWidget* resizeHandle = nullptr;
    common::LayeredBackground* layeredBackground = nullptr;

    // The call windows a running call moves into; none without the calls.
    std::unique_ptr<video_call::FullscreenManager> fullscreen;

    // Owned, without parent: shown inside the layered background when asked for.
    std::unique_ptr<AddContactDialog> addContactDialog;
    std::unique_ptr<EditContactDialog> editContactDialog;
    // The one contact model behind both the contact list and the contact book, so it must be made
    // before them and destroyed after them.
    std::unique_ptr<ContactModelAdapter> adapter;
    std::unique_ptr<ContactBookDialog> contactBook;
    std::unique_ptr<ContactMenu> contactMenu;

    // Made without a parent, like the banner, the link presenter and the resize handle. They
    // become children of the widget when layOut() puts them into its layout.
    VideoPreview* videoPreview = nullptr;
    ComeOutText* callOutcome = nullptr;
    video_call::LinkPresenter* linkPresenter = nullptr;
    TopPanelWidget* topPanel = nullptr;
    ChatArea* chatArea = nullptr;
    SendTextMessage* sendBox = nullptr;

    // The contact whose chat is open, or null. The shared pointer keeps the contact alive for as
    // long as its statusChanged is connected here.
    std::shared_ptr<core::im::Contact> current;
    // The account-details dialog while it is open: a status change meanwhile opens no second one.
    bool requiredInfoShown = false;
};

MainWidget::Impl::Impl(MainWidget* owner, core::facade::Messaging* messaging, core::facade::Calls* calls)
    : owner(owner), messaging(messaging), calls(calls)
{
    // Made before createWidgets(), because the preview takes the manager's pointer in its
    // constructor.
    if (calls)
        fullscreen = std::make_unique<video_call::FullscreenManager>(calls);
    if (messaging) {
        connect(messaging, &core::facade::Messaging::statusChanged, this, &Impl::onCoreStatusChanged);
        connect(messaging, &core::facade::Messaging::contactListChanged, this, &Impl::onContactListChanged);
    }
    createWidgets();
    layOut();
}

MainWidget::Impl::~Impl()
{
    // The contact's signals end here; the list and the contact book go before the model they show (the other
    // children go with the widget, after this part).
    if (current)
        disconnect(current.get(), nullptr, this, nullptr);
    current.reset();
    // QObject's destructor would cut this connection too, but not before the members are gone.
    // Cutting it now keeps a selection change sent by the dying list from reaching setContact(),
    // which uses widgets and dialogs that are being taken down.
    disconnect(contactList, nullptr, this, nullptr);
    delete contactList;
    // The preview goes before the call windows' manager it hands calls to.
    disconnect(videoPreview, nullptr, this, nullptr);
    delete videoPreview;
    fullscreen.reset();
    contactMenu.reset();
    contactBook.reset();
    adapter.reset();
    editContactDialog.reset();
    addContactDialog.reset();
}

// The order matters where one object is passed to another: the adapter gets its messaging facade
// first and then goes to the contact book and the list. Adding a contact can be asked for from
// three places, the menu, the bar and the book, and all of them lead to onAddContact().
void MainWidget::Impl::createWidgets()
{
    layeredBackground = new common::LayeredBackground(owner);
    layeredBackground->setClientAreaMargins(0, 0, 0, 0);

    videoPreview = new VideoPreview(calls, fullscreen.get());
    connect(videoPreview, &VideoPreview::videoCallStateChanged, this, &Impl::onCallOutcome);
    callOutcome = new ComeOutText;
    linkPresenter = new video_call::LinkPresenter;

    sendBox = new SendTextMessage(owner);
    // Hidden until a linked contact is opened; onContactStatusChanged() decides from then on.
    sendBox->hide();
    connect(sendBox, &SendTextMessage::messageSended, this, &Impl::sendMessage);

    addContactDialog = std::make_unique<AddContactDialog>(messaging);
    editContactDialog = std::make_unique<EditContactDialog>(messaging);

    contactMenu = std::make_unique<ContactMenu>(messaging);
    connect(contactMenu.get(), &ContactMenu::requiredAddNewChat, this, &Impl::onAddContact);
    connect(contactMenu.get(), &ContactMenu::requiredShowContactBook, this, &Impl::onShowContactBook);

    contactBar = new ContactBar(owner);
    connect(contactBar, &ContactBar::addButtonClicked, this, &Impl::onAddContact);
    connect(contactBar, &ContactBar::requiredShowContactMenu, this, &Impl::onShowContactMenu);

    adapter = std::make_unique<ContactModelAdapter>();
    adapter->setMessaging(messaging);
    contactBook = std::make_unique<ContactBookDialog>(messaging, adapter.get());
    connect(contactBook.get(), &ContactBookDialog::buttonAddNewContactClicked, this, &Impl::onAddContact);
    connect(contactBook.get(), &ContactBookDialog::contactSelected, this, &Impl::passToChat);

    contactList = new ContactList(messaging, adapter.get(), owner);
    resizeHandle = new ContactListResizeWidget;
    resizeHandle->setFixedWidth(DPIX(6));
    connect(resizeHandle, &ContactListResizeWidget::mouseMoved, this, &Impl::onMouseMovedToResize);

    chatArea = new ChatArea(messaging, owner);
    // Carries every selection change of the list to the chat, including those made in code through
    // selectContact().
    connect(contactList, &ContactList::selectedContactChanged, this, &Impl::setContact);

    topPanel = new TopPanelWidget(messaging, owner);
    connect(topPanel, &TopPanelWidget::needEditContact, this, &Impl::onEditContact);
    connect(topPanel, &TopPanelWidget::callButtonClicked, this, &Impl::topPanelCall);
}

// Builds two columns, the list on the left and the chat on the right, from nested layouts. The
// inner layouts get no parent of their own; attaching them to the outer grid is what makes their
// widgets children of the owner.
void MainWidget::Impl::layOut()
{
    contactBar->setFixedHeight(DPIY(54));
    topPanel->setFixedHeight(DPIY(54));

    auto* const left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(DPIY(1));
    left->addWidget(contactBar);
    left->addWidget(contactList, 1);

    auto* const chatStack = new QVBoxLayout;
    chatStack->setContentsMargins(0, 0, 0, 0);
    chatStack->setSpacing(0);
    chatStack->addWidget(callOutcome);
    chatStack->addWidget(videoPreview);
    chatStack->addWidget(linkPresenter);
    chatStack->addWidget(chatArea, 1);

    sendBox->setMinimumHeight(DPIY(48));
    auto* const column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DPIY(1));
    column->addWidget(topPanel);
    column->addLayout(chatStack, 1);
    column->addWidget(sendBox);

    auto* const chatGrid = new QGridLayout;
    chatGrid->setContentsMargins(0, 0, 0, 0);
    chatGrid->setSpacing(0);
    chatGrid->setColumnMinimumWidth(0, DPIX(320));
    chatGrid->setRowMinimumHeight(0, DPIY(518));
    chatGrid->addLayout(column, 0, 0);
    // Shares the cell with the whole chat column, so the handle lies over the column's left edge
    // and takes no width from it.
    chatGrid->addWidget(resizeHandle, 0, 0, Qt::AlignLeft);

    auto* const row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DPIX(1));
    // With stretch 0 here and 1 for the chat, extra window width goes to the chat.
    row->addLayout(left, 0);
    row->addLayout(chatGrid, 1);

    // The 1-pixel spacings let the window's background show through as separator lines.
    auto* const outer = new QGridLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(row, 0, 0);
    // In the same cell as the content, so that a modal dialog's background covers all of it.
    outer->addWidget(layeredBackground, 0, 0);
    // Over the content, which is laid out after it.
    layeredBackground->raise();
}

// Status 1 is the value that enables the contact bar and lets the account details be checked.
// Without messaging the bar is disabled and the empty-list notice stays off.
void MainWidget::Impl::onCoreStatusChanged()
{
    bool const connected = messaging && messaging->status() == 1;
    chatArea->setEmptyContactlistNotification(messaging && messaging->contactIds().isEmpty());
    contactBar->setEnabled(connected);
    topPanel->updateContent();
    // Must stay the last step: it may wait for a dialog, and this object may be gone when it
    // returns.
    showRequiredInfoDialog();
}

void MainWidget::Impl::onContactListChanged()
{
    chatArea->setEmptyContactlistNotification(messaging && messaging->contactIds().isEmpty());
}

// The contact's status is not checked here; what limits sending to linked contacts is that the
// send box is hidden for the others. Without an open contact the text is dropped.
void MainWidget::Impl::sendMessage(QString const& text)
{
    // The facade cuts the text into the pieces the service takes and sends them in order.
    if (!current || !messaging)
        return;
    messaging->sendText(current->channel(), text);
}

// Switches the open chat; null closes it. Being called again with the same contact is expected, as
// passToChat() can get here both through the list's signal and directly, and the second call
// returns at once without clearing the chat.
void MainWidget::Impl::setContact(std::shared_ptr<core::im::Contact> const& contact)
{
    if (contact == current)
        return;
    // The id and the status only: the contact's address and names stay out of the log.
    if (contact)
        VZ_LOG(P7::Info, vz::log::Channel::Ui)
            << "Contact selected: id " << contact->id() << ", status " << static_cast<int>(contact->status());
    else
        VZ_LOG(P7::Info, vz::log::Channel::Ui) << "Contact selected: null";

    topPanel->setContact(contact);
    chatArea->clear();
    chatArea->setContact(contact);

    // The old contact is disconnected while current still points to it. Otherwise its later status
    // changes would keep arriving here, and reopening it would add a second connection.
    if (current)
        disconnect(current.get(), nullptr, this, nullptr);
    current = contact;

    // The notifications stay silent for the chat that is open.
    if (Application* const application = app())
        if (ImPopupNotificationPresenter* const presenter = application->imPopupNotificationPresenter())
            presenter->setContact(contact);

    // The preview is told of a real contact only, so closing the chat does not change the contact
    // it was given last. Cached messages go in after the chat was cleared and given its contact,
    // and before the scroll to the bottom at the end.
    if (contact) {
        layeredBackground->raise();
        videoPreview->setContact(contact);
        if (messaging)
            chatArea->addRangeMessageBack(messaging->cachedMessages(contact->channel()));
        connect(contact.get(), &core::im::Contact::statusChanged, this, &Impl::onContactStatusChanged);
    }
    linkPresenter->setPresentingContact(contact);
    // Reads current, so it must follow the assignment above. It sets the send box for the new
    // contact without waiting for a status change.
    onContactStatusChanged();
    chatArea->scrollToBottom();
}

// The send box shows for a linked contact and hides for another status or when no chat is open.
void MainWidget::Impl::onContactStatusChanged()
{
    sendBox->setVisible(current && current->status() == core::im::ContactLinked);
}

void MainWidget::Impl::passToChat(std::shared_ptr<core::im::Contact> const& contact)
{
    contactList->setSelectedContact(contact);
    // Opens the chat even when the list had this contact selected already and reports no change.
    setContact(contact);
    contactList->scrollToSelectedContact();
}

void MainWidget::Impl::topPanelCall(int contactId)
{
    // An id that is no longer listed starts nothing.
    if (!calls || !messaging || !messaging->contact(contactId))
        return;
    calls->toggleCall(contactId);
}

// Called for each change of the call's state, whose first argument is ignored. Declined gives
// "Call Declined", while a status without a text passes an empty string and so replaces an earlier
// outcome.
void MainWidget::Impl::onCallOutcome(int, int status)
{
    callOutcome->setText(callOutcomeText(status));
}

// Dragging does not set a width; it switches between the collapsed and the full list. The limit is
// half the avatar-only width: with a hint of 70, an x of 34 collapses the list and 35 expands it.
void MainWidget::Impl::onMouseMovedToResize(QPoint const& globalPos)
{
    QPoint const inList = contactList->mapFromGlobal(globalPos);
    bool const minimized = inList.x() < contactList->avatarOnlyWidthHint() / 2;
    contactBar->setMinimizedMode(minimized);
    contactList->setMinimizedMode(minimized);
}

// Asks for the account details when one of them is missing, and asks the window to close when the
// user does not accept. It does nothing while the widget is hidden, so a status change in the
// background opens no dialog.
void MainWidget::Impl::showRequiredInfoDialog()
{
    if (requiredInfoShown || !messaging || messaging->status() != 1 || !owner->isVisible())
        return;
    core::im::MyContact const& own = messaging->myContact();
    std::shared_ptr<core::im::Contact> const contact = own.contact();
    // One gap is enough to open the dialog: with the names, username and email all filled in, an
    // unconfirmed email still does. An account without a contact counts as incomplete.
    if (contact && !contact->email().isEmpty() && !own.firstName().isEmpty() && !own.lastName().isEmpty() &&
        !contact->username().isEmpty() && own.hasConfirmedEmail())
        return;

    // The dialog lives on the stack and outlasts the wait, but this object may not. The guard is
    // tested before the first member is touched again.
    QPointer<Impl> const alive(this);
    requiredInfoShown = true;
    RequiredInfoDialog dialog(messaging);
    showModal(&dialog);
    if (!alive)
        return;
    // Cleared before the close request, so that the next show of the window can ask again.
    requiredInfoShown = false;
    if (dialog.result() != QDialog::Accepted)
        emit owner->requiredCloseWindow();
}

void MainWidget::Impl::showModal(common::DialogWidget* dialog)
{
    // A local guarded pointer, because after the wait even reading the member would touch this
    // object. The destructor deletes the preview, which sets the guard to null.
    QPointer<VideoPreview> const preview(videoPreview);
    layeredBackground->raise();
    preview->setBackgroundMode(true);
    layeredBackground->showModal(dialog);
    if (preview)
        preview->setBackgroundMode(false);
}

void MainWidget::Impl::onAddContact()
{
    // The same dialog object serves every opening, so it is reset before it is shown.
    addContactDialog->reset();
    showModal(addContactDialog.get());
}

void MainWidget::Impl::onShowContactBook()
{
    showModal(contactBook.get());
}

void MainWidget::Impl::onShowContactMenu()
{
    showModal(contactMenu.get());
}

void MainWidget::Impl::onEditContact(int contactId)
{
    // Loaded before the wait begins, since showModal() returns only after the dialog has closed.
    editContactDialog->loadContact(contactId);
    showModal(editContactDialog.get());
}

MainWidget::MainWidget(core::facade::Messaging* messaging, core::facade::Calls* calls, QWidget* parent)
    : QWidget(parent)
{
    d = std::make_unique<Impl>(this, messaging, calls);
    // The facade's signals tell of later changes only, so the present status is applied here. The
    // details dialog cannot open at this point, because the widget is not visible during
    // construction.
    d->onCoreStatusChanged();
}

MainWidget::~MainWidget() = default;

// Touches the list alone; the chat follows through the list's selectedContactChanged. Unlike
// passToChat(), it does not scroll to the contact.
void MainWidget::selectContact(std::shared_ptr<core::im::Contact> const& contact)
{
    d->contactList->setSelectedContact(contact);
}

void MainWidget::passToChat(std::shared_ptr<core::im::Contact> const& contact)
{
    d->passToChat(contact);
}

std::shared_ptr<core::im::Contact> MainWidget::currentContact() const
{
    return d->current;
}

void MainWidget::showRequiredInfoDialog()
{
    d->showRequiredInfoDialog();
}

// Asks the list only, so the bar has to be switched together with it, as setLeftPanelMinimized()
// and the drag handler do.
bool MainWidget::isLeftPanelMinimized() const
{
    return d->contactList->isMinimizedMode();
}

void MainWidget::setLeftPanelMinimized(bool minimized)
{
    d->contactBar->setMinimizedMode(minimized);
    d->contactList->setMinimizedMode(minimized);
}

int MainWidget::resizeBorderWidth()
{
    return mainWidgetResizeBorder;
}

// This and the getters below lend out child widgets: the pointers stay owned by the widget and
// must not be used once it is gone.
ContactBar* MainWidget::contactBar() const
{
    return d->contactBar;
}

ContactList* MainWidget::contactList() const
{
    return d->contactList;
}

ContactListResizeWidget* MainWidget::resizeHandle() const
{
    return d->resizeHandle;
}

TopPanelWidget* MainWidget::topPanel() const
{
    return d->topPanel;
}

ChatArea* MainWidget::chatArea() const
{
    return d->chatArea;
}

SendTextMessage* MainWidget::sendBox() const
{
    return d->sendBox;
}

ComeOutText* MainWidget::callOutcomeBanner() const
{
    return d->callOutcome;
}

VideoPreview* MainWidget::videoPreview() const
{
    return d->videoPreview;
}

// Each show asks the facade to connect at once. The account details are not checked here; that is
// left to a status change or to a call of showRequiredInfoDialog().
void MainWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (d->messaging)
        d->messaging->connectSocketNow();
}

} // namespace ui::im

#include "moc_main_widget.cpp"
