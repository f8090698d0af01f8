/*
 * Lays out the strip and passes the clicks of its two buttons on as the bar's own signals, without
 * acting on them itself. The constructor builds the widgets with empty texts and lets
 * retranslateUI fill them in. Minimized mode works on the same layout, by hiding widgets and
 * changing one margin, so nothing is rebuilt when the mode changes.
 */
#include "ui/im/contact_book/contact_bar.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/im/contact_book/contact_book_icons.h"

#include <QColor>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPalette>

namespace ui::im {

namespace {

// Kept unscaled and put through DPIX at each use. The constructor and setMinimizedMode share it,
// so leaving minimized mode restores the very margin the bar began with.
int const rightMargin = 14;

} // namespace

class ContactBar::Impl : public WidgetImplBase
{
public:
    // The icons are registered before the menu button is constructed with its image path. The
    // widgets start without a parent; adding them to the owner's layout makes them its children,
    // which Qt then deletes with it.
    explicit Impl(ContactBar* owner)
        : owner(owner), menuButton((registerContactBookIcons(),
                                    new controls::IconedButton(QStringLiteral(":images/im/top_panel/menu_button")))),
          addButton(controls::createCancelButton(QString())), title(new controls::PlainText)
    {
        menuButton->setObjectName(QStringLiteral("contactBarMenuButton"));
        addButton->setObjectName(QStringLiteral("contactBarAddButton"));
        title->setObjectName(QStringLiteral("contactBarTitle"));
        addButton->setFixedSize(56_dpx, 24_dpy);
        title->setFont(fonts::mediumPx(14_dpy));
        title->setTextColor(QColor(QStringLiteral("#667A83")));

        // The bar keeps its own white ground in every theme, as the list below it does.
        QPalette palette = owner->palette();
        // All three groups are set, so the ground stays white when the window loses focus or the
        // bar is disabled.
        for (QPalette::ColorGroup const group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setBrush(group, QPalette::Window, Qt::white);
        owner->setPalette(palette);
        owner->setAutoFillBackground(true);

        layout = new QHBoxLayout(owner);
        layout->setContentsMargins(19_dpx, 15_dpy, common::types::DPIX(rightMargin), 14_dpy);
        layout->setSpacing(0);
        layout->addWidget(menuButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
        layout->addSpacing(qRound(double(20.6_dpx)));
        layout->addWidget(title, 0, Qt::AlignVCenter);
        // The stretch takes the spare width, which keeps the title on the left and pushes the add
        // button to the right margin.
        layout->addStretch();
        layout->addWidget(addButton);

        connect(addButton, &controls::FlatButton::clicked, this, &Impl::addButonClicked);
        connect(menuButton, &controls::IconedButton::clicked, this, &Impl::menuButtonClicked);
        retranslateUI();
    }

    void retranslateUI() override
    {
        title->setText(QCoreApplication::translate("ImWindow", "Chats") + QLatin1Char(' ') +
                       QCoreApplication::translate("ImWindow", "[BETA]"));
        addButton->setText(QCoreApplication::translate("ImWindow", "+ Add"));
    }

    void addButonClicked() { emit owner->addButtonClicked(); }
    void menuButtonClicked() { emit owner->requiredShowContactMenu(); }

    // Hidden widgets take no room in the layout. The margins are read back and only the right one
    // is replaced, so the other three keep their values, and calling this twice with the same mode
    // changes nothing more.
    void setMinimizedMode(bool minimized)
    {
        title->setVisible(!minimized);
        addButton->setVisible(!minimized);
        QMargins margins = layout->contentsMargins();
        margins.setRight(minimized ? 0 : int(common::types::DPIX(rightMargin)));
        layout->setContentsMargins(margins);
    }

    ContactBar* const owner;
    controls::IconedButton* const menuButton;
    controls::FlatButton* const addButton;
    controls::PlainText* const title;
    // Set in the constructor's body, and needed by setMinimizedMode to reach the margins.
    QHBoxLayout* layout = nullptr;
};

ContactBar::ContactBar(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

ContactBar::~ContactBar() = default;

void ContactBar::setMinimizedMode(bool minimized)
{
    d->setMinimizedMode(minimized);
}

void ContactBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

} // namespace ui::im

#include "moc_contact_bar.cpp"
