#include "ui/im/contact_book/contact_book_dialog.h"

#include "ui/common/dialog_widget_indents.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/fonts.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/im/contact_book/contact_book_icons.h"
#include "ui/im/contact_book/contact_book_widget.h"

#include <QColor>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::im {

namespace {

controls::Separator* separatorLine()
{
    auto* const line = new controls::Separator;
    line->setFixedHeight(1_dpy);
    // A pale line on the book's white, in every theme.
    line->setBackgroundColor(Qt::white);
    line->setFillColor(QColor(QStringLiteral("#E1E6E9")));
    return line;
}

} // namespace

class ContactBookDialog::Impl : public WidgetImplBase
{
public:
    Impl(ContactBookDialog* owner, core::facade::Messaging* messaging, ContactModelAdapter* adapter)
        : owner(owner), messaging(messaging), adapter(adapter), addButton(controls::createActionButton(QString())),
          closeButton((registerContactBookIcons(),
                       new controls::IconedButton(QStringLiteral(":images/im/top_panel/close_contact_book")))),
          title(new controls::PlainText), book(new ContactBookWidget(messaging, adapter))
    {
        // The width of the dialog's frame edge, which the content keeps clear of.
        int const edge = std::max(1, int(1_dpx));
        addButton->setObjectName(QStringLiteral("contactBookAddButton"));
        closeButton->setObjectName(QStringLiteral("contactBookCloseButton"));
        title->setObjectName(QStringLiteral("contactBookTitle"));
        book->setObjectName(QStringLiteral("contactBook"));
        addButton->setFixedHeight(30_dpy);
        title->setFont(fonts::mediumPx(14_dpy));
        title->setTextColor(QColor(QStringLiteral("#222222")));

        auto* const header = new QHBoxLayout;
        header->setContentsMargins(int(20_dpx) - edge, 0, int(20_dpx) - edge, 0);
        header->setSpacing(0);
        header->addWidget(title, 0, Qt::AlignLeft | Qt::AlignVCenter);
        header->addWidget(closeButton, 0, Qt::AlignRight);
        auto* const footer = new QHBoxLayout;
        footer->setContentsMargins(int(10_dpx) - edge, 0, int(10_dpx) - edge, 0);
        footer->setSpacing(0);
        footer->addWidget(addButton);

        // The rows and the title are drawn in fixed dark colours, so the book stands on white in every theme, inside
        // the dialog's frame edge.
        auto* const panel = new QWidget;
        QPalette palette = panel->palette();
        for (QPalette::ColorGroup const group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setBrush(group, QPalette::Window, Qt::white);
        panel->setPalette(palette);
        panel->setAutoFillBackground(true);
        auto* const frame = new QVBoxLayout(owner);
        frame->setContentsMargins(edge, edge, edge, edge);
        frame->addWidget(panel);

        auto* const layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, int(16_dpy) - edge, 0, int(10_dpy) - edge);
        layout->setSpacing(0);
        layout->addLayout(header);
        layout->addSpacing(16_dpy);
        layout->addWidget(separatorLine());
        layout->addWidget(book, 1);
        layout->addWidget(separatorLine());
        layout->addSpacing(10_dpy);
        layout->addLayout(footer);

        connect(closeButton, &controls::IconedButton::clicked, owner, &ContactBookDialog::reject);
        connect(addButton, &controls::FlatButton::clicked, owner, &ContactBookDialog::buttonAddNewContactClicked);
        connect(book, &ContactBookWidget::contactSelected, this, &Impl::onContactSelected);
        retranslateUI();
        owner->setFixedSize(270_dpx, 440_dpy);
    }

    void retranslateUI() override
    {
        title->setText(QCoreApplication::translate("ImWindow", "Contacts"));
        addButton->setText(QCoreApplication::translate("ImWindow", "Add New Contact"));
    }

    // A chosen contact is handed on and closes the book. Its selection is cleared once the list has finished
    // handling the click, so that the same contact can be chosen again the next time the book opens; an empty
    // selection (that clearing, or the selected contact leaving the list) is no choice and leaves the dialog as it
    // is.
    void onContactSelected(std::shared_ptr<core::im::Contact> const& contact)
    {
        if (!contact)
            return;
        emit owner->contactSelected(contact);
        owner->accept();
        QMetaObject::invokeMethod(
            book, [book = book] { book->clearSelection(); }, Qt::QueuedConnection);
    }

    ContactBookDialog* const owner;
    core::facade::Messaging* const messaging;
    ContactModelAdapter* const adapter;
    controls::FlatButton* const addButton;
    controls::IconedButton* const closeButton;
    controls::PlainText* const title;
    ContactBookWidget* const book;
};

ContactBookDialog::ContactBookDialog(core::facade::Messaging* messaging, ContactModelAdapter* adapter, QWidget* parent)
    : DialogWidget(parent, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)),
      d(std::make_unique<Impl>(this, messaging, adapter))
{}

ContactBookDialog::~ContactBookDialog() = default;

} // namespace ui::im

#include "moc_contact_book_dialog.cpp"
