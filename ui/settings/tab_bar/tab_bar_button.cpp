/*
 * Shows one entry of the settings list and paints its background from two flags, selected and
 * hovered. Selection and mouse events set a flag and ask for a repaint, and paintEvent() turns the
 * flags into a fill. Icon and text are child widgets that draw themselves, so the row paints
 * nothing but that fill.
 */
#include "ui/settings/tab_bar/tab_bar_button.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>

namespace ui::settings {

using ui::common::State;
using ui::common::VisualState;

class TabBar::Button::Impl : public QObject
{
public:
    Impl(Button* owner, QString const& iconName, QString const& text, ViewId id)
        : owner(owner), icon(new ui::controls::SvgIconWidget(iconName, owner)),
          label(new ui::controls::PlainText(text, owner)), id(id)
    {
        using namespace ui::common::types;
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto* const row = new QHBoxLayout(owner);
        row->setContentsMargins(16_dpx, 12_dpy, 16_dpx, 12_dpy);
        row->setSpacing(8_dpx);
        row->addWidget(icon);
        row->addWidget(label);
        // Takes up the spare width, which keeps the icon and the text together at the left.
        row->addStretch();
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        onThemeChanged();
    }

    void onThemeChanged()
    {
        using namespace ui::common::types;
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        QFont font = theme->textFont();
        font.setPixelSize(12_dpy);
        label->setFont(font);
        label->setTextColor(theme->text().pressed(0));
        // The label was restyled above; the row's own painting uses theme colours only in these
        // two states, so otherwise no repaint is needed.
        if (selected || hovered)
            owner->update();
    }

    Button* const owner;
    ui::controls::SvgIconWidget* const icon;
    ui::controls::PlainText* const label;
    ViewId const id;
    bool selected = false;
    bool hovered = false;
};

TabBar::Button::Button(QString const& iconName, QString const& text, ViewId id, QWidget* parent)
    : ui::controls::ListItem(parent), d(std::make_unique<Impl>(this, iconName, text, id))
{}

TabBar::Button::~Button() = default;

ViewId TabBar::Button::viewId() const
{
    return d->id;
}

QString TabBar::Button::text() const
{
    return d->label->text();
}

void TabBar::Button::setText(QString const& text)
{
    d->label->setText(text);
}

bool TabBar::Button::isHovered() const
{
    return d->hovered;
}

void TabBar::Button::onSelected(bool selected)
{
    ui::controls::ListItem::onSelected(selected);
    d->selected = selected;
    // The icon follows selection only; hovering changes the fill but not the icon.
    d->icon->setState(State(0, selected ? VisualState::pressed : VisualState::normal));
    update();
}

void TabBar::Button::enterEvent(QEvent* event)
{
    d->hovered = true;
    update();
    ui::controls::ListItem::enterEvent(event);
}

void TabBar::Button::leaveEvent(QEvent* event)
{
    d->hovered = false;
    update();
    ui::controls::ListItem::leaveEvent(event);
}

void TabBar::Button::paintEvent(QPaintEvent* event)
{
    // A row in neither state paints nothing, so what lies behind it stays visible.
    if (!d->selected && !d->hovered)
        return;
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    // Colours are read from the theme at each paint and not stored, so a repaint is enough to pick
    // up a new theme.
    ui::common::ColorTable const colors = theme->controls();
    QPainter painter(this);
    // Selection wins: a row both selected and hovered gets the pressed colour. Only the area due
    // for repainting is filled.
    painter.fillRect(event->rect(), d->selected ? colors.pressed(0) : colors.hover(0));
}

} // namespace ui::settings

#include "moc_tab_bar_button.cpp"
