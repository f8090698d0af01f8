/*
 * Shows a contact's name, a status line, a call button and a menu, or a spinner and a connecting
 * text while the service is not connected. TopPanelWidget hands its calls to Impl, which builds
 * the child widgets and keeps the contact. Signals of the contact and the messaging facade lead to
 * updateStatus and updateCallButton, or to updateContent, which also rebuilds the menu; these read
 * the current state afresh instead of keeping a copy. Clicks on the menu entries and the call
 * button go out as signals of the widget or as requests to the facade.
 */
#include "ui/im/top_panel/top_panel_widget.h"

#include "core/facade/messaging.h"
#include "libcore/im/contact.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/controls/base_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/popup.h"
#include "ui/fonts.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/im/outside_text.h"
#include "ui/im/widgets/load_animation.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

static void initTopPanelImagesResource()
{
    // Q_INIT_RESOURCE may not be used inside a namespace, so this function stands at global scope.
    Q_INIT_RESOURCE(top_panel_images);
}

namespace {

using ui::helpers::considerDpiX;
using ui::helpers::considerDpiY;

QString topPanelTr(char const* text)
{
    return QCoreApplication::translate("ImWindow", text);
}

// One entry of the contact menu: a text on a ground that glides to its colour for the pointer and the press.
class MenuItem : public ui::controls::BaseButton
{
public:
    MenuItem(QString const& text, QWidget* parent)
        : ui::controls::BaseButton(parent), colors(QColor(0xff, 0xff, 0xff), QColor(0xdd, 0xf3, 0xfb),
                                                   QColor(0xc8, 0xed, 0xfa), QColor(0xf6, 0xf6, 0xf6)),
          color(colors.color(ui::common::State(0, ui::common::VisualState::normal))),
          label(new ui::controls::PlainText(this))
    {
        setMinimumWidth(considerDpiX(180));
        setFixedHeight(considerDpiY(29));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

        label->setFont(ui::fonts::regularPx(considerDpiY(12)));
        label->setTextColor(QColor(0, 0, 0));
        label->setText(text);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(considerDpiX(15), considerDpiY(5), 0, considerDpiY(5));
        layout->setSpacing(0);
        layout->addWidget(label, 0, Qt::AlignVCenter);

        connect(&color, &ui::helpers::animation::Color::changed, this, qOverload<>(&QWidget::update));
    }

    QString text() const { return label->text(); }

protected:
    void onStateChanged(ui::common::State const& state) override
    {
        color.transToColor(colors.color(state), transitionMs);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), color.currentColor());
    }

private:
    // Declared before color, whose first value the constructor reads from this table.
    ui::common::ColorTable colors;
    ui::helpers::animation::Color color;
    int const transitionMs = 150;
    ui::controls::PlainText* label;
};

} // namespace

namespace ui::im {

// Whole hours, minutes and seconds, at least two digits each: 3725 gives 3725 / 3600 = 1, 62 % 60
// = 2 and 3725 % 60 = 5, so 01:02:05. Hours do not wrap at a day or at 99: 360000 gives 100:00:00.
QString callDurationText(unsigned int seconds)
{
    unsigned int const hours = seconds / 3600;
    unsigned int const minutes = seconds / 60 % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Does the panel's work. messaging and contact may each be null, and the methods check for that;
// without messaging the panel stays in its connecting look.
class TopPanelWidget::Impl : public ui::WidgetImplBase
{
public:
    Impl(TopPanelWidget* owner, core::facade::Messaging* messaging)
        : owner(owner), messaging(messaging), spinner(new LoadAnimation(QColor(0x38, 0xBE, 0xF4), owner)),
          callButton(new ui::controls::IconedButton(QStringLiteral(":images/im/top_panel/call_button"), owner)),
          menuButton(
              new ui::controls::IconedButton(QStringLiteral(":images/video_calls/top_panel/contact_menu"), owner)),
          nameLabel(new ui::controls::PlainText(owner)), statusLabel(new ui::controls::PlainText(owner)),
          statusBox(new QWidget(owner))
    {
        spinner->setObjectName(QStringLiteral("spinner"));
        callButton->setObjectName(QStringLiteral("callButton"));
        menuButton->setObjectName(QStringLiteral("menuButton"));
        nameLabel->setObjectName(QStringLiteral("nameLabel"));
        statusLabel->setObjectName(QStringLiteral("statusLabel"));
        statusBox->setObjectName(QStringLiteral("statusBox"));

        nameLabel->setTextColor(QColor(0x22, 0x22, 0x22));
        nameLabel->setFont(ui::fonts::mediumPx(considerDpiY(14)));
        // However long the name, the panel keeps its width and the name ends in an ellipsis.
        nameLabel->setElidedText(true);
        nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        nameLabel->setMinimumWidth(1);
        statusLabel->setTextColor(QColor(0x17, 0xC0, 0xFF));
        statusLabel->setFont(ui::fonts::regularPx(considerDpiY(11)));
        statusLabel->setElidedText(true);
        statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        statusLabel->setMinimumWidth(1);
        statusBox->setContentsMargins(0, 0, 0, 0);
        statusBox->hide();

        connect(callButton, &ui::controls::BaseButton::clicked, this, &Impl::onCallButtonClicked);
        connect(menuButton, &ui::controls::BaseButton::clicked, this, &Impl::onButtonShowMenuClicked);

        auto* outer = new QHBoxLayout(owner);
        // The name over the status line takes 34 points with these fonts: the bottom margin leaves them 35 of the
        // panel's 54, so that neither line is cut.
        outer->setContentsMargins(considerDpiX(15), considerDpiY(9), considerDpiX(10), considerDpiY(10));
        outer->setSpacing(0);
        outer->setAlignment(Qt::AlignVCenter);
        auto* statusLayout = new QVBoxLayout(statusBox);
        statusLayout->setContentsMargins(0, 0, 0, 0);
        statusLayout->setSpacing(0);
        statusLayout->addSpacing(considerDpiY(3));
        statusLayout->addWidget(statusLabel);
        auto* nameColumn = new QVBoxLayout();
        nameColumn->setContentsMargins(0, 0, 0, 0);
        nameColumn->setSpacing(0);
        nameColumn->addWidget(nameLabel, 0, Qt::AlignVCenter);
        nameColumn->addWidget(statusBox);
        outer->addLayout(nameColumn, 1);
        outer->addWidget(spinner);
        outer->addWidget(callButton);
        outer->addSpacing(considerDpiX(10));
        outer->addWidget(menuButton);

        owner->setFixedHeight(considerDpiY(54));
        QPalette palette = owner->palette();
        palette.setColor(QPalette::All, QPalette::Window, QColor(0xFF, 0xFF, 0xFF));
        owner->setPalette(palette);
        owner->setAutoFillBackground(true);

        // Twice a second, so that the shown time runs at most about half a second behind.
        durationTimer.setInterval(500);
        connect(&durationTimer, &QTimer::timeout, this, &Impl::updateTime);
        // The signal carries a contact's id, and a change for a contact other than the shown one
        // is passed over. With this as the receiver, the connection ends with Impl.
        if (messaging)
            connect(messaging, &core::facade::Messaging::callStateChanged, this, [this](int contactId, int) {
                if (contact && contact->id() == contactId)
                    onCallStateChanged();
            });
        updateContent();
    }

    // Impl is destroyed before the owner's child widgets, so the popup is deleted while the
    // QPointer still tells whether it exists.
    ~Impl() override { delete menuPopup; }

    // The texts are fixed when they are set, the menu's when it is built, so a new language needs
    // the whole update.
    void retranslateUI() override { updateContent(); }

    int status() const { return messaging ? messaging->status() : -1; }
    bool connected() const { return status() == 1; }
    int callState() const
    {
        return messaging && contact ? messaging->callState(contact->id()) : core::facade::Messaging::NoCall;
    }

    void setContact(std::shared_ptr<core::im::Contact> const& next)
    {
        // Compares pointers: another object with the same id counts as a new contact. Passing the
        // shown one again changes nothing, and its signals are not connected twice.
        if (next == contact)
            return;
        if (contact)
            disconnect(contact.get(), nullptr, this, nullptr);
        contact = next;
        updateContent();
        if (!contact)
            return;
        connect(contact.get(), &core::im::Contact::infoChanged, this, &Impl::onContactInfoChanged);
        connect(contact.get(), &core::im::Contact::onlineChanged, this, &Impl::onContactOnlineChanged);
        // Asking for the call's state once makes the facade report its later changes.
        if (messaging)
            messaging->callState(contact->id());
    }

    // Gives the panel one of three looks. Connected with a contact: name and menu button.
    // Connected without one: the whole panel hides. Not connected: the panel shows even with no
    // contact, with the spinner and the connecting text. The menu is rebuilt each time because its
    // entries follow the contact's status.
    void updateContent()
    {
        updateStatus();
        updateCallButton();
        rebuildMenu();
        if (connected()) {
            menuButton->setVisible(bool(contact));
            spinner->hide();
            nameLabel->setText(contact ? contact->name() : QString());
            owner->setVisible(bool(contact));
        } else {
            spinner->show();
            nameLabel->setText(topPanelTr("Connecting to server..."));
            owner->setVisible(true);
            menuButton->hide();
        }
    }

    // An empty text takes the line's box away altogether, so the name has the column to itself.
    void setStatusLine(QString const& text)
    {
        statusLabel->setText(text);
        // 29 points, so that the line keeps its room on a screen of any density.
        statusBox->setMaximumHeight(text.isEmpty() ? 0 : considerDpiY(29));
        statusBox->setVisible(!text.isEmpty());
    }

    void updateStatus()
    {
        if (!connected() || !contact) {
            setStatusLine(QString());
            durationTimer.stop();
            return;
        }
        switch (callState()) {
        case core::facade::Messaging::NoCall: {
            // Online shows only for these two statuses; for a banned contact, say, the line stays
            // empty even when isOnline is true.
            bool const reachable =
                contact->status() == core::im::ContactPendingIn || contact->status() == core::im::ContactLinked;
            setStatusLine(reachable && contact->isOnline() ? topPanelTr("Online") : QString());
            durationTimer.stop();
            break;
        }
        case core::facade::Messaging::CallWaiting:
            setStatusLine(topPanelTr("Waiting..."));
            durationTimer.stop();
            break;
        case core::facade::Messaging::CallConnected:
            // Shows the time at once instead of after the first tick. Calling start on a running
            // timer would begin its interval again, so a repeated update leaves it running.
            updateTime();
            if (!durationTimer.isActive())
                durationTimer.start();
            break;
        default:
            setStatusLine(topPanelTr("Ended %1").arg(callDurationStr()));
            durationTimer.stop();
            break;
        }
    }

    QString callDurationStr() const
    {
        return callDurationText(messaging && contact ? messaging->callDuration(contact->id()) : 0);
    }

    void updateTime() { setStatusLine(callDurationStr()); }

    void updateCallButton()
    {
        callButton->setVisible(connected());
        if (contact && connected()) {
            int const state = callState();
            bool const active =
                state != core::facade::Messaging::NoCall && state != core::facade::Messaging::CallFinished;
            callButton->activateState(active ? 1 : 0);
            // A call that is under way keeps the button usable even when the contact is no longer
            // linked.
            callButton->setEnabled(contact->status() == core::im::ContactLinked || active);
        } else {
            callButton->activateState(0);
            callButton->setEnabled(false);
        }
    }

    // Builds the popup from nothing for the contact's present status: a linked contact gets Edit,
    // Block and Delete, a banned one Edit, Unblock and Delete, and a status outside the three
    // tested only Edit and Delete.
    void rebuildMenu()
    {
        if (!contact)
            return;
        if (menuPopup) {
            // An entry may be running its click (the delete question waits in a nested loop): the old menu goes
            // once control is back in the outer loop.
            menuPopup->hide();
            menuPopup->deleteLater();
        }
        menuPopup = new ui::controls::Popup(false, owner);
        menuPopup->setObjectName(QStringLiteral("contactMenu"));
        menuPopup->setCornerRadius(considerDpiX(7.0), considerDpiY(7.0));

        auto* content = new QWidget();
        content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* box = new QVBoxLayout();
        box->setContentsMargins(0, considerDpiY(9), 0, considerDpiY(9));
        box->setSpacing(0);
        // Below the width of any entry, so the first one replaces it; the result is the widest
        // entry, which onButtonShowMenuClicked uses for placing.
        menuWidth = -1;

        auto addEntry = [&](char const* text, void (Impl::*slot)()) {
            auto* entry = new MenuItem(topPanelTr(text), content);
            // Each entry remembers its own popup, because menuPopup may point to a newer one by
            // the time of the click. It is hidden before the slot runs, so it is not left open
            // beneath the delete question.
            QPointer<ui::controls::Popup> popup = menuPopup;
            connect(entry, &ui::controls::BaseButton::clicked, this, [this, popup, slot] {
                if (popup)
                    popup->hide();
                (this->*slot)();
            });
            box->addWidget(entry);
            menuWidth = std::max({menuWidth, entry->width(), entry->sizeHint().width()});
        };
        addEntry("Edit contact", &Impl::onButtonEditClicked);
        core::im::ContactStatus const status = contact->status();
        if (status == core::im::ContactPendingIn || status == core::im::ContactLinked)
            addEntry("Block contact", &Impl::onButtonBanClicked);
        else if (status == core::im::ContactBanned)
            addEntry("Unblock contact", &Impl::onButtonUnbanClicked);
        addEntry("Delete contact", &Impl::onButtonDeleteClicked);

        content->setLayout(box);
        menuPopup->setContent(content);
    }

    void onCallButtonClicked()
    {
        if (contact)
            emit owner->callButtonClicked(contact->id());
    }

    void onButtonShowMenuClicked()
    {
        if (!menuPopup)
            return;
        // Centres the menu on the button: with the button at 500 and 30 wide and a menu 180 wide,
        // the left edge comes to 500 + 15 - 90 = 425.
        QPoint const topLeft =
            menuButton->mapToGlobal(QPoint(0, 0)) + QPoint(menuButton->width() / 2 - menuWidth / 2, 0);
        menuPopup->show(QRect(topLeft, menuButton->size()), Qt::BottomEdge);
    }

    void onButtonEditClicked()
    {
        if (contact)
            emit owner->needEditContact(contact->id());
    }

    void onButtonBanClicked()
    {
        // The status is tested again at the click, as it may have changed since the menu was
        // built; an already banned contact brings no request.
        if (contact && contact->status() != core::im::ContactBanned && messaging)
            messaging->contactBan(contact);
    }

    void onButtonUnbanClicked()
    {
        if (contact && contact->status() == core::im::ContactBanned && messaging)
            messaging->contactUnban(contact);
    }

    void onButtonDeleteClicked()
    {
        if (!contact)
            return;
        // The contact asked about, even if the panel shows another one by the time the user answers.
        std::shared_ptr<core::im::Contact> const asked = contact;
        QMessageBox question(
            QMessageBox::Question, topPanelTr("Delete contact"),
            topPanelTr("Are you sure you want to delete %1 \nfrom your contact list").arg(isolatedText(asked->name())),
            QMessageBox::Yes | QMessageBox::No, owner);
        question.setObjectName(QStringLiteral("deleteContactQuestion"));
        // The name is the contact's own text: shown as it is, never read as markup.
        question.setTextFormat(Qt::PlainText);
        // exec returns after the user has answered, and events run meanwhile. Closing the question
        // or answering No sends nothing.
        if (question.exec() == QMessageBox::Yes && messaging)
            messaging->contactDelete(asked);
    }

    void onContactInfoChanged()
    {
        // A removed contact is let go, which hides the panel while connected. Any other change may
        // touch the name or the status, and so the menu, hence the full update.
        if (contact && contact->status() == core::im::ContactRemoved)
            setContact(nullptr);
        else
            updateContent();
    }

    // The argument is not used, as updateStatus asks the contact itself. The menu does not depend
    // on being online and is left alone, so an open one stays open.
    void onContactOnlineChanged(bool)
    {
        updateStatus();
        updateCallButton();
    }

    void onCallStateChanged()
    {
        updateCallButton();
        updateStatus();
    }

    TopPanelWidget* owner;
    core::facade::Messaging* messaging;
    LoadAnimation* spinner;
    ui::controls::IconedButton* callButton;
    ui::controls::IconedButton* menuButton;
    ui::controls::PlainText* nameLabel;
    ui::controls::PlainText* statusLabel;
    QWidget* statusBox;
    QPointer<ui::controls::Popup> menuPopup;
    int menuWidth = 1;
    QTimer durationTimer;
    std::shared_ptr<core::im::Contact> contact;
};

TopPanelWidget::TopPanelWidget(core::facade::Messaging* messaging, QWidget* parent) : QWidget(parent)
{
    // A static local is initialized once in the process, however many panels are made. It comes
    // before Impl, whose constructor names pictures by resource path, which is why d is set in the
    // body.
    static bool const registered = (initTopPanelImagesResource(), true);
    Q_UNUSED(registered)
    d = std::make_unique<Impl>(this, messaging);
}

TopPanelWidget::~TopPanelWidget() = default;

void TopPanelWidget::setContact(std::shared_ptr<core::im::Contact> const& contact)
{
    d->setContact(contact);
}

std::shared_ptr<core::im::Contact> TopPanelWidget::contact() const
{
    return d->contact;
}

// The constructor listens to the facade for call changes only, so a change of connection shows
// when this is called or at another full update.
void TopPanelWidget::updateContent()
{
    d->updateContent();
}

} // namespace ui::im

#include "moc_top_panel_widget.cpp"
