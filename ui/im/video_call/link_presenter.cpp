#include "ui/im/video_call/link_presenter.h"

#include "libcore/im/contact.h"
#include "ui/common/color_table.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/roll_frame/roll_frame.h"
#include "ui/controls/frame.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/im/contact_list/contact_list_icons.h"
#include "ui/im/outside_text.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <map>

namespace ui::im::video_call {

namespace {

// Longer names are cut short in the message, which wraps its text and would grow without end.
constexpr int kLinkPanelNameLength = 48;

// The contact's name inside the message: cut short when long, and isolated from the sentence's direction, so that
// a name with direction marks cannot reorder the words around it.
QString sentenceName(QString const& name)
{
    return isolatedText(name.size() > kLinkPanelNameLength ? cutText(name, kLinkPanelNameLength - 1) : name);
}

} // namespace

class LinkPresenter::Impl : public WidgetImplBase
{
public:
    explicit Impl(LinkPresenter* owner) : owner(owner)
    {
        owner->setColor(QColor(QStringLiteral("#0db248")));
        createWidgets();

        auto* const column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(title);
        column->addSpacing(2_dpy);
        column->addWidget(message);
        column->addSpacing(8_dpy);
        column->addWidget(linkFrame);
        auto* const content = new QWidget;
        auto* const grid = new QGridLayout(content);
        grid->setContentsMargins(10_dpx, 7_dpy, 10_dpx, 10_dpy);
        grid->addLayout(column, 0, 0);
        grid->addWidget(closeButton, 0, 0, Qt::AlignTop | Qt::AlignRight);
        rollFrame->setWidget(content);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(rollFrame);
        retranslateUI();
    }

    void createWidgets()
    {
        title = new controls::PlainText;
        title->setObjectName(QStringLiteral("linkPresenterTitle"));
        title->setTextColor(Qt::white);
        title->setFont(fonts::boldPx(12_dpy));
        title->setAlignment(Qt::AlignHCenter);
        message = new controls::PlainText;
        message->setObjectName(QStringLiteral("linkPresenterMessage"));
        message->setTextColor(Qt::white);
        message->setFont(fonts::regularPx(11_dpy));
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignHCenter);

        link = new QLabel;
        link->setObjectName(QStringLiteral("linkPresenterLink"));
        // The link comes from outside: shown as it is, never read as markup.
        link->setTextFormat(Qt::PlainText);
        QPalette palette = link->palette();
        for (QPalette::ColorGroup const group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::WindowText, QColor(QStringLiteral("#b9ffd2")));
        link->setPalette(palette);
        link->setFont(fonts::regularPx(11_dpy));
        link->setFrameShape(QFrame::NoFrame);
        link->setTextInteractionFlags(Qt::TextSelectableByMouse);
        link->setContextMenuPolicy(Qt::CustomContextMenu);
        link->setAlignment(Qt::AlignCenter);
        link->setContentsMargins(8_dpx, 5_dpy, 8_dpx, 5_dpy);
        connect(link, &QLabel::customContextMenuRequested, this, &Impl::onContextMenuRequested);

        linkFrame = new controls::Frame;
        linkFrame->setBackgroundColors(common::ColorTable(QColor(QStringLiteral("#018530"))));
        linkFrame->setBorderEnabled(false);
        linkFrame->setBorderRadius(3);
        auto* const frameLayout = new QVBoxLayout(linkFrame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        frameLayout->addWidget(link);

        registerContactListIcons();
        closeButton = new controls::IconedButton(QStringLiteral(":images/im/video_call/close_link_presenter"));
        closeButton->setObjectName(QStringLiteral("linkPresenterCloseButton"));
        closeButton->setSVGIconAnimation(common::SVGIconAnimationType::CrossFade);
        closeButton->setCursor(Qt::PointingHandCursor);
        connect(closeButton, &controls::IconedButton::clicked, this, &Impl::onCloseClicked);

        rollFrame = new containers::RollFrame(containers::RollOrientation::Vertical);
        rollFrame->setGeometryRule(containers::GeometryRule::FollowFrame);
        connect(rollFrame, &containers::RollFrame::rolledIn, this, &Impl::hideRolledIn, Qt::QueuedConnection);
    }

    // The panel hides once the frame is in: at the roll's end, or at once when there is nothing left to roll.
    void rollIn()
    {
        rollFrame->rollIn();
        if (rollFrame->isRolledIn())
            owner->hide();
    }

    // The roll-in's end reaches here a turn later: a contact presented meanwhile has rolled the frame out again,
    // and then the panel stays.
    void hideRolledIn()
    {
        if (rollFrame->isRolledIn())
            owner->hide();
    }

    void retranslateUI() override
    {
        title->setText(QCoreApplication::translate("ImWindow", "This contact is offline"));
        if (presenting)
            message->setText(QCoreApplication::translate("ImWindow", "You can use one-time link. Send it to %1.")
                                 .arg(sentenceName(presenting->name())));
    }

    QString linkOf(std::shared_ptr<core::im::Contact> const& contact) const
    {
        auto const found = links.find(contact);
        return found == links.end() ? QString() : found->second;
    }

    void presentLink(std::shared_ptr<core::im::Contact> const& contact, QString const& text)
    {
        if (!contact || text.isEmpty())
            return;
        links[contact] = text;
        // Only the open contact's link shows now; another contact's waits until that contact is opened.
        if (contact == open)
            present(contact);
    }

    void setPresentingContact(std::shared_ptr<core::im::Contact> const& contact)
    {
        open = contact;
        present(contact);
    }

    void present(std::shared_ptr<core::im::Contact> const& contact)
    {
        if (contact && contact == presenting) {
            link->setText(linkOf(contact));
            return;
        }
        if (presenting)
            disconnect(presenting.get(), nullptr, this, nullptr);
        presenting = contact;
        QString const text = linkOf(contact);
        if (!presenting || text.isEmpty()) {
            presenting.reset();
            rollIn();
            return;
        }
        link->setText(text);
        retranslateUI();
        connect(presenting.get(), &core::im::Contact::nameChanged, this, &Impl::retranslateUI);
        owner->show();
        rollFrame->rollOut(false);
    }

    void onCloseClicked()
    {
        // The link is not offered again for the contact, which stays open, until it is given anew.
        links.erase(presenting);
        present(nullptr);
    }

    void onContextMenuRequested(QPoint const& position)
    {
        controls::menu::Menu menu;
        controls::menu::TextAction* const copy = menu.addAction(QCoreApplication::translate("Mix", "Copy"));
        copy->setEnabled(link->hasSelectedText());
        connect(copy, &QAction::triggered, this, &Impl::copySelected);
        menu.addSeparator();
        controls::menu::TextAction* const all =
            menu.addAction(QCoreApplication::translate("SettingsDialog", "Select All"));
        connect(all, &QAction::triggered, this, &Impl::selectAll);
        menu.exec(link->mapToGlobal(position));
    }

    void copySelected() { QGuiApplication::clipboard()->setText(link->selectedText(), QClipboard::Clipboard); }

    void selectAll() { link->setSelection(0, link->text().length()); }

    LinkPresenter* const owner;
    // Ordered by the contact object, one link each.
    std::map<std::shared_ptr<core::im::Contact>, QString> links;
    // The contact whose link shows; none while the open contact has no link.
    std::shared_ptr<core::im::Contact> presenting;
    // The contact the owner opened last, with or without a link.
    std::shared_ptr<core::im::Contact> open;
    controls::IconedButton* closeButton = nullptr;
    controls::PlainText* title = nullptr;
    controls::PlainText* message = nullptr;
    controls::Frame* linkFrame = nullptr;
    QLabel* link = nullptr;
    containers::RollFrame* rollFrame = nullptr;
};

LinkPresenter::LinkPresenter(QWidget* parent) : SimpleColoredWidget(parent), d(std::make_unique<Impl>(this))
{
    hide();
}

LinkPresenter::~LinkPresenter() = default;

void LinkPresenter::presentLink(std::shared_ptr<core::im::Contact> const& contact, QString const& link)
{
    d->presentLink(contact, link);
}

void LinkPresenter::setPresentingContact(std::shared_ptr<core::im::Contact> const& contact)
{
    d->setPresentingContact(contact);
}

} // namespace ui::im::video_call

#include "moc_link_presenter.cpp"
