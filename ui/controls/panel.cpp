/*
 * Builds a list row from a title, an optional icon, an information part and two buttons, and swaps
 * the information for the buttons while the pointer is over the row. The constructors create the
 * parts through Impl, record the row's own ground and then apply the theme, in that order, because
 * applying the theme reads both. Enter and leave events and the enable setters all end in
 * updateVisibility(), the one place that decides what shows. Theme changes run applyTheme(), which
 * leaves alone text colours set through the public setters.
 */
#include "ui/controls/panel.h"

#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/fonts.h"

#include <QCursor>
#include <QHBoxLayout>

#include <functional>
#include <memory>
#include <optional>

namespace ui::controls {

namespace {

QColor panelTextColor()
{
    QColor colour;
    colour.setNamedColor(QStringLiteral("#3E484D"));
    return colour;
}

} // namespace

// Holds plain pointers to the parts. Adding them to the row's layout makes them children of the
// row, so Qt deletes them with it and Impl must not.
struct Panel::Impl
{
    Impl(Panel* owner, QString const& title, std::optional<QString> const& iconPath) : owner(owner)
    {
        text = new PlainText(title, owner);
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        text->setTextColor(panelTextColor());
        text->setFont(fonts::regularPx(int(12_dpy)));
        if (iconPath)
            icon = new SvgIconWidget(*iconPath, owner);

        editButton = new IconedButton(QStringLiteral("common_edit_hover"), owner);
        editButton->setObjectName(QStringLiteral("panelEdit"));
        // An explicit hide() matters: a child that was never hidden would appear together with its
        // parent.
        editButton->hide();
        deleteButton = new IconedButton(QStringLiteral("common_delete_hover"), owner);
        deleteButton->setObjectName(QStringLiteral("panelDelete"));
        deleteButton->hide();
        // Signal to signal: a click is passed on as the row's own signal, and the row itself does
        // nothing more.
        QObject::connect(editButton, &BaseButton::clicked, owner, &Panel::editClicked);
        QObject::connect(deleteButton, &BaseButton::clicked, owner, &Panel::deleteClicked);

        infoText = new PlainText(owner);
        infoText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        infoText->setTextColor(panelTextColor());
        infoText->setFont(fonts::regularPx(int(11_dpy)));
        infoText->hide();
        infoIcon = new SvgIconWidget(owner);
        infoIcon->hide();

        // Must come last, as it places widgets that have to exist by now.
        layOut();
    }

    void layOut()
    {
        layout = new QHBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        if (icon) {
            layout->addWidget(icon, 1);
            layout->addSpacing(8_dpx);
        }
        // The title has stretch 1 and the right-hand group 0, so spare width goes to the left part
        // and the group stays at the right edge.
        layout->addWidget(text, 1);

        auto* const info = new QHBoxLayout;
        info->setAlignment(Qt::AlignLeft);
        info->setContentsMargins(0, 0, 0, 0);
        info->setSpacing(8_dpx);
        info->addWidget(infoText, 0, Qt::AlignVCenter);
        info->addWidget(infoIcon, 0);

        auto* const right = new QHBoxLayout;
        right->setAlignment(Qt::AlignRight);
        right->setContentsMargins(0, 0, 0, 0);
        right->addSpacing(5_dpx);
        right->addLayout(info);
        right->addWidget(editButton, 0, Qt::AlignRight);
        // A fixed spacer stays even when the buttons beside it are hidden.
        right->addSpacing(16_dpy);
        right->addWidget(deleteButton, 0, Qt::AlignRight);
        layout->addLayout(right, 0);
    }

    void updateVisibility()
    {
        // Qt updates underMouse() before it delivers enter and leave events, so the handlers
        // already see the new state. The position check compares the current cursor, mapped to the
        // row's coordinates, with its area. Moving onto a child button does not count as leaving,
        // so the buttons stay while being clicked.
        bool const over = owner->underMouse() && owner->rect().contains(owner->mapFromGlobal(QCursor::pos()));
        editButton->setVisible(over && editEnabled);
        deleteButton->setVisible(over && deleteEnabled);
        infoText->setVisible(!over && infoEnabled);
        infoIcon->setVisible(!over && infoEnabled);
    }

    // The row was drawn for light lists: white (or the frame's pale colours) under dark blue-grey text. Its edit,
    // delete and information icons come from the theme, and on the night theme's light icons that ground makes
    // them vanish: there the row takes the theme's light ground, and its texts the theme's text where the
    // blue-grey no longer reads. Colours an owner set stay.
    void applyTheme()
    {
        std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
        if (!theme)
            return;
        // Starts from the recorded ground, not from the frame's current colours, so a switch from
        // a night theme back to a light one restores the original look.
        common::ColorTable table = ownGround;
        if (common::contrastRatio(theme->icon().normal(0), ownGround.normal(0)) < common::iconContrast) {
            QColor const ground = theme->backgroundLight();
            // A row made with a plain ground gets a single colour; the other kind also takes the
            // theme's hover and pressed colours.
            table = plainGround
                        ? common::ColorTable(ground)
                        : common::ColorTable(ground, theme->controls().hover(0), theme->controls().pressed(0), ground);
        }
        owner->setBackgroundColors(table);
        // The text stays in place while the ground changes under the pointer, so both the resting
        // and the hover ground are passed. The blue-grey is listed first, ahead of the theme's two
        // text colours.
        QColor const textColour = common::firstReadableOn(
            {table.normal(0), table.hover(0)}, {panelTextColor(), theme->text().normal(0), theme->text().hover(0)},
            common::thinTextContrast);
        if (!ownerTextColour)
            text->setTextColor(textColour);
        if (!ownerInfoColour)
            infoText->setTextColor(textColour);
    }

    // Takes a reference to one of the three flags so the setters can share it. A real change takes
    // effect at once: enabling editing while the pointer is over the row reveals the button
    // without a new enter event.
    void setFlag(bool& flag, bool enabled)
    {
        if (flag == enabled)
            return;
        flag = enabled;
        updateVisibility();
    }

    Panel* const owner;
    PlainText* text = nullptr;
    // Stays null for a row made without an icon, so check it before use.
    SvgIconWidget* icon = nullptr;
    IconedButton* editButton = nullptr;
    IconedButton* deleteButton = nullptr;
    bool editEnabled = false;
    bool deleteEnabled = false;
    bool infoEnabled = false;
    PlainText* infoText = nullptr;
    SvgIconWidget* infoIcon = nullptr;
    QHBoxLayout* layout = nullptr;
    // The ground the row was made with, kept where the theme's icons read on it.
    common::ColorTable ownGround;
    bool plainGround = false;
    // Set by the public colour setters and never cleared, so from then on a theme change leaves
    // that text's colour alone.
    bool ownerTextColour = false;
    bool ownerInfoColour = false;
};

namespace {

// Passing the panel as context ends the connection when the panel is destroyed, so the callback
// cannot run on a dead row. Without a theme manager the colours are applied just once.
void followTheme(Panel* panel, std::function<void()> const& apply)
{
    if (common::theme::ThemeManager* const manager = common::themeManager())
        QObject::connect(manager, &common::theme::ThemeManager::themeChanged, panel, apply);
    apply();
}

} // namespace

// The parts are made and laid out before the row joins its parent, so that the parent never sees it half built.
Panel::Panel(QString const& text, QWidget* parent) : Frame(nullptr)
{
    setFixedHeight(40_dpy);
    d = std::make_unique<Impl>(this, text, std::nullopt);
    setBorderRadius(double(6_dpx));
    // Must be set before followTheme(), which calls applyTheme() immediately.
    d->ownGround = common::ColorTable(Qt::white);
    d->plainGround = true;
    followTheme(this, [this] { d->applyTheme(); });
    setParent(parent);
}

Panel::Panel(QString const& text, QString const& iconPath, QWidget* parent) : Frame(nullptr)
{
    setFixedHeight(40_dpy);
    d = std::make_unique<Impl>(this, text, iconPath);
    // Read before the theme is applied, because applyTheme() overwrites the frame's colours; read
    // later, it could record the theme's ground as the row's own.
    d->ownGround = backgroundColors();
    followTheme(this, [this] { d->applyTheme(); });
    setParent(parent);
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Panel::~Panel() = default;

void Panel::setText(QString const& text)
{
    d->text->setText(text);
}

void Panel::setTextFont(QFont const& font)
{
    d->text->setFont(font);
}

void Panel::setTextColor(QColor const& color)
{
    d->ownerTextColour = true;
    d->text->setTextColor(color);
}

// Only stores the content; it stays hidden until setInfoEnabled(true), and then shows only while
// the pointer is elsewhere.
void Panel::setInfo(QString const& text, QString const& iconPath)
{
    d->infoText->setText(text);
    d->infoIcon->setPath(iconPath);
}

void Panel::setInfoFont(QFont const& font)
{
    d->infoText->setFont(font);
}

void Panel::setInfoFontColor(QColor const& color)
{
    d->ownerInfoColour = true;
    d->infoText->setTextColor(color);
}

void Panel::setEditEnabled(bool enabled)
{
    d->setFlag(d->editEnabled, enabled);
}

void Panel::setDeleteEnabled(bool enabled)
{
    d->setFlag(d->deleteEnabled, enabled);
}

void Panel::setInfoEnabled(bool enabled)
{
    d->setFlag(d->infoEnabled, enabled);
}

void Panel::enterEvent(QEvent* event)
{
    d->updateVisibility();
    Frame::enterEvent(event);
}

void Panel::leaveEvent(QEvent* event)
{
    d->updateVisibility();
    Frame::leaveEvent(event);
}

} // namespace ui::controls

#include "moc_panel.cpp"
