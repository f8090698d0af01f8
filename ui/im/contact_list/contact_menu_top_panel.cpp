#include "ui/im/contact_list/contact_menu_top_panel.h"

#include "core/facade/messaging.h"
#include "libcore/im/contact.h"
#include "libcore/im/my_contact.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/im/contact_list/contact_list_icons.h"
#include "ui/im/contacts/contact_renderer.h"
#include "ui/im/outside_text.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::im {

using common::types::DPIX;
using common::types::DPIY;

QString ownDisplayName(QString const& firstName, QString const& lastName)
{
    QString name = firstName;
    if (!firstName.isEmpty() && !lastName.isEmpty())
        name += QLatin1Char(' ');
    return name + lastName;
}

class ContactMenuTopPanel::Impl : public QObject
{
public:
    Impl(ContactMenuTopPanel* owner, core::facade::Messaging* messaging)
        : owner(owner), messaging(messaging), name(new controls::PlainText(owner)),
          username(new controls::PlainText(owner)),
          closeButton((registerContactListIcons(),
                       new controls::IconedButton(QStringLiteral(":images/im/top_panel/close_button"), owner)))
    {
        owner->setFixedSize(270_dpx, 120_dpy);
        name->setObjectName(QStringLiteral("contactMenuName"));
        username->setObjectName(QStringLiteral("contactMenuUsername"));
        closeButton->setObjectName(QStringLiteral("contactMenuCloseButton"));
        name->setFont(fonts::mediumPx(14_dpy));
        name->setTextColor(Qt::white);
        username->setFont(fonts::regularPx(12_dpy));
        username->setTextColor(Qt::white);
        for (controls::PlainText* const text : {name, username}) {
            text->setElidedText(true);
            text->setContentsMargins(int(avatarSize.width() + avatarGap), 0, 0, 0);
        }
        renderInfo.avatarOnly = true;

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(19_dpx, 14_dpy, 0, 10_dpy);
        layout->setSpacing(0);
        layout->addWidget(closeButton);
        layout->addSpacing(20_dpy);
        layout->addWidget(name, 0, Qt::AlignVCenter);
        layout->addWidget(username, 0, Qt::AlignTop);

        connect(closeButton, &controls::IconedButton::clicked, owner, &ContactMenuTopPanel::closeButtonClicked);
        if (messaging) {
            // The own record changes in place, but its first and last names come after the contact's own change
            // signals; a change of the signed-in user is told by myContactChanged, which follows them all.
            connect(messaging, &core::facade::Messaging::myContactChanged, this,
                    [this](std::shared_ptr<core::im::Contact> const& contact) {
                        follow(contact);
                        onContactInfoChanged();
                    });
            follow(messaging->myContact().contact());
        }
        onContactInfoChanged();
    }

    // Listens to the own contact's changes, and to no earlier own contact's.
    void follow(std::shared_ptr<core::im::Contact> const& contact)
    {
        if (contact == followed)
            return;
        if (followed)
            disconnect(followed.get(), nullptr, this, nullptr);
        followed = contact;
        if (followed)
            connect(followed.get(), &core::im::Contact::infoChanged, this, &Impl::onContactInfoChanged);
    }

    void onContactInfoChanged()
    {
        // Each in a label of its own, isolated so that direction marks in them cannot spill over the ellipsis.
        name->setText(followed ? isolatedText(followed->name()) : QString());
        username->setText(followed ? isolatedText(followed->username()) : QString());
        owner->update();
    }

    void paint(QPainter& painter)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(owner->rect(), QColor(QStringLiteral("#009DD8")));
        if (messaging) {
            core::im::MyContact const& me = messaging->myContact();
            renderInfo.name = ownDisplayName(me.firstName(), me.lastName());
            renderInfo.contactId = me.contact() ? me.contact()->id() : -1;
        } else {
            renderInfo.name.clear();
            renderInfo.contactId = -1;
        }
        renderer.render(painter, QRect(avatarTopLeft, avatarSize), renderInfo);
    }

    ContactMenuTopPanel* const owner;
    QPointer<core::facade::Messaging> const messaging;
    controls::PlainText* const name;
    controls::PlainText* const username;
    controls::IconedButton* const closeButton;
    std::shared_ptr<core::im::Contact> followed;
    ContactRenderer renderer;
    ContactRenderInfo renderInfo;
    QPoint const avatarTopLeft{20_dpx, 58_dpy};
    QSize const avatarSize{42_dpx, 42_dpy};
    int const avatarGap = 12_dpx;
};

ContactMenuTopPanel::ContactMenuTopPanel(core::facade::Messaging* messaging, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, messaging))
{}

ContactMenuTopPanel::~ContactMenuTopPanel() = default;

void ContactMenuTopPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    d->paint(painter);
}

} // namespace ui::im

#include "moc_contact_menu_top_panel.cpp"
