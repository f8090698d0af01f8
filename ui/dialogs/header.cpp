/*
 * Builds a dialog's title bar from nested box layouts and forwards its clicks as signals. The
 * constructor makes the title and close button and reserves empty layouts for the back button and
 * help link, so that those can be added later and still land in their places. A null pointer in
 * Impl marks an optional part as absent, and the methods that add, show or remove it go by that.
 * Colours and font come from the current theme, at construction and again whenever the theme
 * manager reports a change.
 */
#include "ui/dialogs/header.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::dialogs {

// A QObject so that it can be the context of the theme connection: deleting it cuts the
// connection. It has no parent, so the header's destructor deletes it.
class Header::Impl : public QObject
{
public:
    explicit Impl(Header* header) : owner(header) {}

    // Reads the theme in force; the background is the colour the base widget fills.
    void onThemeChanged(Header* header)
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        header->color = theme->backgroundLight();
        header->update();
        // A copy, so that the size and weight set here leave the theme's own font alone.
        QFont font = theme->titleFont();
        font.setPixelSize(12_dpy);
        font.setWeight(QFont::Medium);
        text->setFont(font);
        text->setTextColor(theme->text().pressed(0));
    }

    QWidget* owner;
    QHBoxLayout* titleLayout = nullptr;
    ui::controls::SvgIconWidget* icon = nullptr;
    ui::controls::IconedButton* backButton = nullptr;
    ui::controls::PlainText* text = nullptr;
    ui::controls::FlatButton* helpButton = nullptr;
    ui::controls::FlatButton* closeButton = nullptr;
    QHBoxLayout* backLayout = nullptr;
    QHBoxLayout* helpLayout = nullptr;
};

Header::Header(QWidget* parent) : SimpleColoredWidget(parent), d(new Impl(this))
{
    setFixedHeight(46_dpy);

    d->text = new ui::controls::PlainText(QStringLiteral("Header"), this);
    d->text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    d->text->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    d->closeButton = new ui::controls::FlatButton(QStringLiteral("header_close"), 0, QString(), this,
                                                  ui::controls::FlatButton::Transparent);
    d->closeButton->setFixedSize(30_dpx, 30_dpy);
    d->closeButton->setCursor(Qt::PointingHandCursor);
    d->closeButton->setToolTip(QCoreApplication::translate("Mix", "Close"));
    connect(d->closeButton, &ui::controls::FlatButton::clicked, this, &Header::closeClicked);

    auto* const layout = new QVBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(16_dpx, 0, 8_dpx, 0);
    auto* const row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    d->titleLayout = new QHBoxLayout;
    d->titleLayout->setContentsMargins(0, 0, 0, 0);
    d->titleLayout->setSpacing(8_dpx);
    // Empty for now, but already ahead of the title: a back button added later appears on its
    // left.
    d->backLayout = new QHBoxLayout;
    d->backLayout->setContentsMargins(0, 0, 0, 0);
    d->helpLayout = new QHBoxLayout;
    d->helpLayout->setContentsMargins(0, 0, 0, 0);
    d->helpLayout->setSpacing(7_dpx);
    d->titleLayout->addLayout(d->backLayout);
    d->titleLayout->addWidget(d->text, 0);
    row->addLayout(d->titleLayout);
    row->addStretch(1);
    row->addLayout(d->helpLayout);
    row->addSpacing(7_dpx);
    row->addWidget(d->closeButton, 0, Qt::AlignRight);
    layout->addLayout(row);
    setLayout(layout);

    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d, [this] { d->onThemeChanged(this); });
    // The signal reports later changes only, so the first styling is done by hand, once the title
    // exists.
    d->onThemeChanged(this);
}

Header::~Header()
{
    delete d;
}

QString Header::text() const
{
    return d->text->text();
}

void Header::setText(QString const& text)
{
    d->text->setText(text);
}

void Header::setTextVisible(bool visible)
{
    d->text->setVisible(visible);
}

void Header::addIcon(QString const& iconName)
{
    if (d->icon)
        return;
    // Made without a parent; addWidget() gives it to the header, whose layout is already
    // installed. It lands after the title.
    d->icon = new ui::controls::SvgIconWidget(iconName, nullptr);
    d->titleLayout->addWidget(d->icon, 0, Qt::AlignVCenter);
}

void Header::removeIcon()
{
    if (!d->icon)
        return;
    d->titleLayout->removeWidget(d->icon);
    delete d->icon;
    // addIcon() tests this pointer, so without the reset it would refuse a new icon, and a second
    // removeIcon() would delete twice.
    d->icon = nullptr;
}

void Header::addHelpButton(QString const& text)
{
    // The button and its connection are made once. Later calls change the text and visibility, so
    // a link hidden by an empty text comes back with the next one.
    if (!d->helpButton) {
        d->helpButton = ui::controls::createLinkButton(QStringLiteral("common_help_accent_normal"), 4_dpx, QString());
        connect(d->helpButton, &ui::controls::FlatButton::clicked, this, &Header::helpButtonClicked);
        d->helpLayout->addWidget(d->helpButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    d->helpButton->setText(text);
    d->helpButton->setVisible(!text.isEmpty());
}

void Header::removeHelpButton()
{
    if (!d->helpButton)
        return;
    d->helpLayout->removeWidget(d->helpButton);
    delete d->helpButton;
    d->helpButton = nullptr;
}

void Header::addBackButton()
{
    if (d->backButton)
        return;
    d->backButton = new ui::controls::IconedButton(QStringLiteral("common_back"), this);
    d->backButton->setCursor(Qt::PointingHandCursor);
    connect(d->backButton, &ui::controls::IconedButton::clicked, this, &Header::backClicked);
    d->backLayout->addWidget(d->backButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

void Header::showBackButton(bool show)
{
    // Without a back button the request is dropped, not remembered: showBackButton(false) before
    // addBackButton() has no effect on the button made later.
    if (d->backButton)
        d->backButton->setVisible(show);
}

void Header::setVisibleCloseButton(bool visible)
{
    d->closeButton->setVisible(visible);
}

void Header::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}

} // namespace ui::dialogs

#include "moc_header.cpp"
