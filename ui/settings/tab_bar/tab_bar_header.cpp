/*
 * Builds the bar at the top of a settings page: back button, title and link at the left, optional
 * buttons and added widgets at the right, and two notification panels underneath. The fixed parts
 * are made once in the constructor, while the help and info buttons come and go on request. Clicks
 * are not acted on here; they leave as signals of the header. The panels start hidden, and a list
 * of features passed to the header shows, refills or hides them.
 */
#include "ui/settings/tab_bar/tab_bar_header.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::settings::tab_bar {

using ui::controls::FlatButton;
using ui::controls::IconedButton;
using ui::controls::PlainText;

namespace {

// Fixed colours, used in place of the theme's, so the panels look the same in every theme and need
// no theme handler.
QColor const notificationTextColor(0x79, 0x6a, 0x5b);
QColor const notificationFill(0xff, 0xef, 0xa5);

} // namespace

// Notification

class Header::Notification::Impl : public QObject
{
public:
    explicit Impl(Notification* owner)
        : owner(owner), message(new PlainText(owner)), features(new QVBoxLayout),
          acceptButton(new FlatButton(owner, FlatButton::Custom)),
          rejectButton(new FlatButton(owner, FlatButton::Custom))
    {
        using namespace ui::common::types;
        styleLine(message);
        for (FlatButton* const button : {acceptButton, rejectButton}) {
            button->setFixedSize(60_dpx, 24_dpy);
            button->setFont(ui::fonts::regular(8));
        }
        acceptButton->setSpacing(4_dpx);

        auto* const column = new QVBoxLayout(owner);
        column->setSpacing(0);
        column->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 12_dpy);
        column->setAlignment(Qt::AlignTop);
        column->addWidget(message);
        column->addSpacing(10_dpy);
        features->setContentsMargins(0, 0, 0, 0);
        features->setSpacing(4_dpy);
        // The features layout was created without a parent; from here on the column owns it. It
        // starts empty and is filled by setFeatures().
        column->addLayout(features);
        column->addSpacing(20_dpy);
        auto* const buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(0);
        buttons->addWidget(acceptButton);
        buttons->addSpacing(8_dpx);
        buttons->addWidget(rejectButton);
        buttons->addStretch();
        column->addLayout(buttons);

        // Signal is connected to signal, so the panel only passes the choice on and does nothing
        // else with it.
        connect(acceptButton, &FlatButton::clicked, owner, &Notification::accepted);
        connect(rejectButton, &FlatButton::clicked, owner, &Notification::rejected);
    }

    // Shared by the message and by every feature line, so that a change of style reaches both. It
    // is static because it needs nothing but the line it is given.
    static void styleLine(PlainText* line)
    {
        line->setTextColor(notificationTextColor);
        line->setFont(ui::fonts::regular(8));
        line->setWordWrap(true);
    }

    Notification* const owner;
    PlainText* const message;
    QVBoxLayout* const features;
    // The current feature labels in display order. It must hold the same labels as the features
    // layout, since setFeatures() clears the old ones through it and featureLines() reads from it.
    QList<PlainText*> lines;
    FlatButton* const acceptButton;
    FlatButton* const rejectButton;
};

Header::Notification::Notification(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    // A child hidden explicitly is not shown along with its parent, so the panel stays away until
    // show() is called on it.
    hide();
}

Header::Notification::~Notification() = default;

void Header::Notification::setText(QString const& text)
{
    d->message->setText(text);
}

void Header::Notification::setFeatures(QList<QString> const& features)
{
    // deleteLater() destroys a label only once control is back in the event loop. Removing it from
    // the layout and hiding it now keeps the old lines from showing among the new ones until then.
    for (PlainText* const line : d->lines) {
        d->features->removeWidget(line);
        line->hide();
        line->deleteLater();
    }
    d->lines.clear();
    for (QString const& feature : features) {
        // The dash becomes part of the text: the feature "Sync" is stored as "- Sync", and
        // featureLines() returns it that way. Passing that result back to setFeatures() would give
        // "- - Sync".
        auto* const line = new PlainText(QStringLiteral("- ") + feature, this);
        Impl::styleLine(line);
        d->features->addWidget(line);
        d->lines.append(line);
    }
}

QList<QString> Header::Notification::featureLines() const
{
    QList<QString> texts;
    for (PlainText const* const line : d->lines)
        texts.append(line->text());
    return texts;
}

void Header::Notification::setAcceptedButtonIcon(QString const& iconPath)
{
    d->acceptButton->setIconPath(iconPath);
}

void Header::Notification::setAcceptedButtonText(QString const& text)
{
    d->acceptButton->setText(text);
}

void Header::Notification::setRejectedButtonText(QString const& text)
{
    d->rejectButton->setText(text);
}

void Header::Notification::paintEvent(QPaintEvent*)
{
    using namespace ui::common::types;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(notificationFill);
    // Leaves a margin free on each side: at a scale of one, a panel of 200 by 100 is filled from
    // (2, 2) over 196 by 96. AbsoluteSize makes the radii lengths and not percentages of the area.
    QRectF const area = QRectF(rect()).adjusted(2_dpx, 2_dpy, -double(2_dpx), -double(2_dpy));
    painter.drawRoundedRect(area, 4_dpx, 4_dpy, Qt::AbsoluteSize);
}

// Header

class Header::Impl : public QObject
{
public:
    // The header's pointer to this object is not set until this constructor returns. Code that
    // runs from here must use the members directly and not call header methods that go through
    // that pointer.
    explicit Impl(Header* owner)
        : owner(owner), title(new PlainText(QStringLiteral("Header"), owner)),
          link(ui::controls::createLinkButton(QString(), 10, QString())), backRow(new QHBoxLayout),
          titleRow(new QHBoxLayout), linkRow(new QHBoxLayout), rightRow(new QHBoxLayout),
          rebootPanel(new Notification(owner)), uacPanel(new Notification(owner))
    {
        using namespace ui::common::types;
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        title->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        // The link was created without a parent, so the header adopts it here. It stays hidden
        // until setLink() gives it a text.
        link->setParent(owner);
        link->hide();
        connect(link, &FlatButton::clicked, owner, &Header::linkClicked);

        owner->setContentsMargins(8_dpx, 8_dpy, 15_dpx, 0);
        auto* const column = new QVBoxLayout(owner);
        column->setSpacing(0);
        column->setContentsMargins(0, 0, 0, 0);
        for (QHBoxLayout* const row : {backRow, titleRow, linkRow, rightRow})
            row->setContentsMargins(0, 0, 0, 0);
        titleRow->setSpacing(8_dpx);
        // The back button's row is placed first while still empty, so the button ends up left of
        // the title although it is made later.
        titleRow->addLayout(backRow);
        titleRow->addWidget(title);
        linkRow->addWidget(link, 0, Qt::AlignVCenter);
        rightRow->setSpacing(8_dpx);
        auto* const mainRow = new QHBoxLayout;
        mainRow->setContentsMargins(0, 0, 0, 0);
        mainRow->setSpacing(0);
        mainRow->addLayout(titleRow);
        mainRow->addSpacing(23_dpx);
        mainRow->addLayout(linkRow);
        // Takes the free width, which pushes the right-hand row to the far edge.
        mainRow->addStretch(1);
        mainRow->addLayout(rightRow);
        column->addLayout(mainRow);
        // The request panels sit under the title row, across the header's width.
        column->addWidget(rebootPanel);
        column->addWidget(uacPanel);
        rebootPanel->setText(tr("The changes take effect after a restart."));
        rebootPanel->setAcceptedButtonText(tr("Restart"));
        rebootPanel->setRejectedButtonText(tr("Later"));
        uacPanel->setText(tr("These features need administrator rights."));
        uacPanel->setAcceptedButtonText(tr("Allow"));
        uacPanel->setRejectedButtonText(tr("Skip"));
        // Neither answer closes its panel. It stays until an empty list reaches
        // setRequestsForReboot() or setRequestsForUAC().
        connect(rebootPanel, &Notification::accepted, owner, &Header::requestForRebootAccepted);
        connect(rebootPanel, &Notification::rejected, owner, &Header::requestForRebootRejected);
        connect(uacPanel, &Notification::accepted, owner, &Header::requestForUACAccepted);
        connect(uacPanel, &Notification::rejected, owner, &Header::requestForUACRejected);

        // Must come after backRow has its place in the layout, and before anyone can call
        // showBackButton(), which uses the button without a null test.
        makeBackButton();

        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        onThemeChanged();
    }

    void makeBackButton()
    {
        using namespace ui::common::types;
        // Both the constructor and addBackButton() come here, so the second call finds the button
        // and does nothing. It does not bring back a button that showBackButton(false) has hidden.
        if (back)
            return;
        back = new IconedButton(QStringLiteral("common_back"), owner);
        back->setFixedSize(32_dpx, 32_dpy);
        back->setIconSize(QSize(16_dpx, 16_dpy));
        back->setBackgroundColor(ui::common::ColorTable(Qt::transparent));
        back->setCursor(Qt::PointingHandCursor);
        connect(back, &IconedButton::clicked, owner, &Header::backClicked);
        backRow->addWidget(back, 0, Qt::AlignLeft | Qt::AlignVCenter);
        // Clears the button's hidden state, so that isBackButtonVisible() answers true even before
        // the header itself is shown.
        back->show();
    }

    void onThemeChanged()
    {
        using namespace ui::common::types;
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        // Also reached from the constructor; this works because the coloured base of the header is
        // already complete by then.
        owner->setColor(theme->backgroundLight());
        QFont font = theme->titleFont();
        font.setPixelSize(12_dpy);
        font.setWeight(57);
        title->setFont(font);
        title->setTextColor(theme->text().pressed(0));
    }

    static void setRequests(Notification* panel, QList<QString> const& features)
    {
        // An empty list only hides the panel. Its former lines remain until the next non-empty
        // list replaces them, so featureLines() does not tell whether the panel is shown.
        if (features.isEmpty()) {
            panel->hide();
            return;
        }
        panel->setFeatures(features);
        panel->show();
    }

    Header* const owner;
    PlainText* const title;
    FlatButton* const link;
    QHBoxLayout* const backRow;
    QHBoxLayout* const titleRow;
    QHBoxLayout* const linkRow;
    QHBoxLayout* const rightRow;
    Notification* const rebootPanel;
    Notification* const uacPanel;
    // Set in the constructor and never reset. The two pointers below can become null again, as
    // their buttons can be deleted; QPointer then clears itself.
    IconedButton* back = nullptr;
    QPointer<IconedButton> help;
    QPointer<FlatButton> info;
};

Header::Header(QWidget* parent) : ui::controls::SimpleColoredWidget(parent), d(std::make_unique<Impl>(this)) {}

Header::~Header() = default;

QString Header::text() const
{
    return d->title->text();
}

void Header::setText(QString const& text)
{
    d->title->setText(text);
}

void Header::addBackButton()
{
    d->makeBackButton();
}

void Header::showBackButton(bool visible)
{
    d->back->setVisible(visible);
}

bool Header::isBackButtonVisible() const
{
    // Asks for the button's own hidden state and not isVisible(), which would be false whenever
    // the header or its window is not on screen.
    return !d->back->isHidden();
}

void Header::addHelpButton(QString const& toolTip)
{
    // A repeated call reuses the button and only changes its tool tip, so there is never a second
    // button or a doubled signal.
    if (!d->help) {
        d->help = new IconedButton(QStringLiteral("common_help_accent"), this);
        connect(d->help, &IconedButton::clicked, this, &Header::helpButtonClicked);
        d->rightRow->addWidget(d->help, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    d->help->setToolTip(toolTip);
    // An empty tool tip hides the button but keeps it, so helpButton() is still not null.
    d->help->setVisible(!toolTip.isEmpty());
}

void Header::removeHelpButton()
{
    if (!d->help)
        return;
    d->rightRow->removeWidget(d->help);
    // Deleting the button clears the QPointer, so the next addHelpButton() builds and connects a
    // new one.
    delete d->help.data();
}

void Header::addInfoButton(QString const& text)
{
    using namespace ui::common::types;
    if (!d->info) {
        d->info = ui::controls::createLinkButton(QStringLiteral("info_accent"), 4_dpx, QString());
        // Created without a parent like the link, hence the adoption.
        d->info->setParent(this);
        connect(d->info, &FlatButton::clicked, this, &Header::infoButtonClicked);
        // The right-hand row fills in call order: help added before info stands to its left. A
        // button removed and added again goes to the end.
        d->rightRow->addWidget(d->info, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    d->info->setText(text);
    // As with the help button, an empty text hides the button without deleting it.
    d->info->setVisible(!text.isEmpty());
}

void Header::removeInfoButton()
{
    if (!d->info)
        return;
    d->rightRow->removeWidget(d->info);
    delete d->info.data();
}

void Header::setLink(QString const& text)
{
    d->link->setText(text);
    d->link->setVisible(!text.isEmpty());
}

void Header::setRequestsForReboot(QList<QString> const& features)
{
    Impl::setRequests(d->rebootPanel, features);
}

void Header::setRequestsForUAC(QList<QString> const& features)
{
    Impl::setRequests(d->uacPanel, features);
}

void Header::addWidget(QWidget* widget)
{
    // Null is ignored. The layout makes the widget a child of the header, which deletes it along
    // with itself unless it is given another parent.
    if (widget)
        d->rightRow->addWidget(widget, 0, Qt::AlignRight | Qt::AlignVCenter);
}

QWidget* Header::backButton() const
{
    return d->back;
}

QWidget* Header::helpButton() const
{
    // Null before the first addHelpButton() and again after removeHelpButton(), so callers have to
    // test it. The info button's getter behaves the same way.
    return d->help;
}

QWidget* Header::infoButton() const
{
    return d->info;
}

QWidget* Header::linkButton() const
{
    return d->link;
}

Header::Notification* Header::rebootPanel() const
{
    return d->rebootPanel;
}

Header::Notification* Header::uacPanel() const
{
    return d->uacPanel;
}

} // namespace ui::settings::tab_bar

#include "moc_tab_bar_header.cpp"
