#include "ui/im/contact_list/contact_menu.h"

#include "ui/common/color_table.h"
#include "ui/common/colored_state.h"
#include "ui/common/state.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/base_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/fonts.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/im/contact_list/contact_list_icons.h"
#include "ui/im/contact_list/contact_menu_top_panel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace ui::im {

namespace {

// How long an entry's background takes to follow the pointer.
int const kContactMenuEntryFadeMs = 200;

// One entry of the menu: an icon and a text on a background that fades with the pointer's hover and press.
class Label : public controls::BaseButton
{
public:
    Label(QString const& iconPath, QWidget* parent)
        : BaseButton(parent), icon(new controls::SvgIconWidget(iconPath, this)), text(new controls::PlainText(this))
    {
        background.setTable(common::ColorTable(Qt::white, QColor(QStringLiteral("#EDF6FA")),
                                               QColor(QStringLiteral("#DEEAF0")), Qt::white));
        connect(&background, &common::ColoredState::currentColorChanged, this, [this] { update(); });
        text->setObjectName(QStringLiteral("contactMenuEntryText"));
        text->setFont(fonts::mediumPx(14_dpy));
        text->setTextColor(QColor(QStringLiteral("#222222")));

        auto* const layout = new QHBoxLayout(this);
        layout->setContentsMargins(25_dpx, 10_dpy, 0, 10_dpy);
        layout->setSpacing(0);
        layout->addWidget(icon);
        layout->addSpacing(25_dpx);
        layout->addWidget(text, 1, Qt::AlignVCenter);
    }

    void setText(QString const& value) { text->setText(value); }

protected:
    void onStateChanged(common::State const& state) override
    {
        BaseButton::onStateChanged(state);
        background.transToState(state, kContactMenuEntryFadeMs);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), background.currentColor());
    }

private:
    controls::SvgIconWidget* const icon;
    controls::PlainText* const text;
    common::ColoredState background;
};

} // namespace

class ContactMenu::Impl : public WidgetImplBase
{
public:
    Impl(ContactMenu* owner, core::facade::Messaging* messaging) : owner(owner)
    {
        owner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
        createWidgets(messaging);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(topPanel);
        layout->addSpacing(10_dpy);
        layout->addWidget(contacts);
        layout->addWidget(addNewChat);
        // Keeps the entries at the top of however tall the host makes the panel.
        layout->addItem(new QSpacerItem(1, spacerHeight, QSizePolicy::Minimum, QSizePolicy::Maximum));
        retranslateUI();
    }

    void createWidgets(core::facade::Messaging* messaging)
    {
        registerContactListIcons();
        topPanel = new ContactMenuTopPanel(messaging, owner);
        connect(topPanel, &ContactMenuTopPanel::closeButtonClicked, owner, &ContactMenu::reject);
        contacts = new Label(QStringLiteral(":images/im/top_panel/contacts"), owner);
        contacts->setObjectName(QStringLiteral("contactMenuContacts"));
        connect(contacts, &controls::BaseButton::clicked, this, &Impl::onContactsLabelClicked);
        addNewChat = new Label(QStringLiteral(":images/im/top_panel/add_new_chat"), owner);
        addNewChat->setObjectName(QStringLiteral("contactMenuAddNewChat"));
        connect(addNewChat, &controls::BaseButton::clicked, this, &Impl::onAddNewChatLabelClicked);
    }

    void retranslateUI() override
    {
        contacts->setText(QCoreApplication::translate("ImWindow", "Contacts"));
        addNewChat->setText(QCoreApplication::translate("ImWindow", "Add new chat"));
    }

    void onContactsLabelClicked() { emitThenAccept(&ContactMenu::requiredShowContactBook); }
    void onAddNewChatLabelClicked() { emitThenAccept(&ContactMenu::requiredAddNewChat); }

    // The owner opens the next dialog inside its slot, over the still open menu, and the menu closes after it.
    // That dialog's nested event loop may see the menu destroyed (a sign-out, say): nothing of it is touched then.
    void emitThenAccept(void (ContactMenu::*request)())
    {
        QPointer<ContactMenu> const menu(owner);
        emit(owner->*request)();
        if (menu)
            menu->accept();
    }

    static constexpr int spacerHeight = 1073741823;
    ContactMenu* const owner;
    ContactMenuTopPanel* topPanel = nullptr;
    Label* contacts = nullptr;
    Label* addNewChat = nullptr;
};

ContactMenu::ContactMenu(core::facade::Messaging* messaging, QWidget* parent)
    : DialogWidget(parent, false, common::DialogWidgetIndents(-1, 0, 0, -1)), d(std::make_unique<Impl>(this, messaging))
{}

ContactMenu::~ContactMenu() = default;

} // namespace ui::im

#include "moc_contact_menu.cpp"
