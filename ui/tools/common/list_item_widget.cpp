/*
 * Builds a list entry from two widgets: the entry, which keeps the global flag and passes clicks
 * on as its own signals, and a header filling it, which keeps the selection and paints the marks.
 * The entry recolours the header whenever the selection, the global flag or the theme changes.
 * Mouse events reach the header first, and its draggable flag decides whether they continue to the
 * entry.
 */
#include "ui/tools/common/list_item_widget.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ui::tools::common {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;

namespace {

// Border and marker both take their colour from here and so stay alike; without a theme the colour
// is invalid.
QColor edgeColor(bool global)
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return {};
    return global ? theme->notificationColor() : theme->accent().color(State(0, VisualState::normal));
}

} // namespace

// It is a QObject so that it can be the context of connections. It is destroyed before the base
// class deletes the child header, so a late state or theme signal no longer reaches the lambdas
// that use it.
class ListItemWidget::Impl : public QObject
{
public:
    Impl(ListItemWidget* owner, bool global) : owner(owner), header(new ListItemWidgetHeader(owner)), global(global) {}

    // Selection has no flag of its own; the header's activated state id is the single record, so
    // the two cannot disagree.
    bool isSelected() const { return header->activatedStateId() == 1; }

    void updateColors()
    {
        QColor const edge = edgeColor(global);
        header->setBorderColors(ColorTable(edge));
        QColor background;
        if (auto const theme = ui::common::currentTheme())
            background =
                isSelected() ? theme->controls().color(State(0, VisualState::normal)) : theme->backgroundLight();
        header->setBackgroundColors(ColorTable(background));
        header->updateColors(global);
    }

    ListItemWidget* const owner;
    ListItemWidgetHeader* const header;
    bool global;
};

ListItemWidget::ListItemWidget(bool global, QWidget* parent) : d(std::make_unique<Impl>(this, global))
{
    d->header->setCornerRadius(0, ui::controls::FrameButton::All);
    d->header->setEnabledBorder(false);
    connect(d->header, &ui::controls::BaseButton::clicked, this, [this] { emit clicked(); });
    connect(d->header, &ui::controls::BaseButton::doubleClicked, this, &ListItemWidget::doubleClicked);
    // The call is virtual, so a subclass learns of header changes by overriding onStateChanged().
    connect(d->header, &ui::controls::BaseButton::stateChanged, d.get(),
            [this] { onStateChanged(d->header->currentState()); });
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->header);
    if (auto* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->updateColors(); });
    d->updateColors();
    // The entry joins its parent only here, once header, layout and colours are in place.
    setParent(parent);
}

ListItemWidget::~ListItemWidget() = default;

void ListItemWidget::setGlobal(bool global)
{
    if (global == d->global)
        return;
    d->global = global;
    d->updateColors();
}

bool ListItemWidget::isGlobal() const
{
    return d->global;
}

void ListItemWidget::setSelected(bool selected)
{
    if (selected == d->isSelected())
        return;
    // The state must change before the colours are updated, because the background is chosen from
    // the header's current selection.
    d->header->activateState(selected ? 1 : 0);
    d->updateColors();
}

bool ListItemWidget::isSelected() const
{
    return d->isSelected();
}

ListItemWidgetHeader* ListItemWidget::header() const
{
    return d->header;
}

void ListItemWidget::enableDragWish()
{
    d->header->setDraggable(true);
}

void ListItemWidget::disableDragWish()
{
    d->header->setDraggable(false);
}

void ListItemWidget::onStateChanged(State const&) {}

class ListItemWidgetHeader::Impl
{
public:
    explicit Impl(ListItemWidget* item) : item(item) {}

    ListItemWidget* const item;
    bool draggable = false;
    QColor markerColor;
    int stripeWidth = 2_dpx;
};

// This runs while the entry is still constructing its Impl, so the entry's methods that read it,
// such as isGlobal(), must not be called from here.
ListItemWidgetHeader::ListItemWidgetHeader(ListItemWidget* item) : d(std::make_unique<Impl>(item))
{
    setParent(item);
}

ListItemWidgetHeader::~ListItemWidgetHeader() = default;

void ListItemWidgetHeader::setDraggable(bool draggable)
{
    d->draggable = draggable;
}

bool ListItemWidgetHeader::isDraggable() const
{
    return d->draggable;
}

void ListItemWidgetHeader::updateColors(bool global)
{
    d->markerColor = edgeColor(global);
    update();
}

QColor ListItemWidgetHeader::markerColor() const
{
    return d->markerColor;
}

// A header that may not be dragged keeps its presses and moves; one that may be lets them go on to its entry, which
// starts the drag once the pointer has moved far enough.
void ListItemWidgetHeader::mousePressEvent(QMouseEvent* event)
{
    FrameButton::mousePressEvent(event);
    // Set after the base handler, which may change the flag itself. Qt hands an ignored mouse
    // event to the parent widget, here the entry.
    event->setAccepted(!d->draggable);
}

void ListItemWidgetHeader::mouseMoveEvent(QMouseEvent* event)
{
    FrameButton::mouseMoveEvent(event);
    event->setAccepted(!d->draggable);
}

void ListItemWidgetHeader::paintEvent(QPaintEvent* event)
{
    FrameButton::paintEvent(event);
    VisualState const visual = currentState().visualState();
    bool const active = visual == VisualState::hover || visual == VisualState::pressed;
    bool const selected = activatedStateId() == 1;
    bool const global = d->item && d->item->isGlobal();
    // The dot gives way while the header is hovered or pressed, but the selection stripe stays.
    // With neither to draw, the button's own painting is enough.
    if (!selected && !(global && !active))
        return;
    QPainter painter(this);
    if (selected)
        painter.fillRect(QRect(0, 0, d->stripeWidth, height()), d->markerColor);
    if (global && !active) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(d->markerColor);
        painter.setRenderHint(QPainter::Antialiasing);
        // A dot 4 points across, centred 24 points from the right edge and 16 from the top.
        QPointF const centre(width() - double(24_dpx), double(16_dpy));
        // At scale 1 a header 200 wide puts the centre at 176, 16 and the dot in the box from 174,
        // 14 to 178, 18.
        painter.drawEllipse(QRectF(centre.x() - double(2_dpx), centre.y() - double(2_dpy), 4_dpx, 4_dpy));
    }
}

void ListItemWidgetHeader::onStateChanged(State const& state)
{
    FrameButton::onStateChanged(state);
    // The border marks an unselected entry under the mouse only.
    bool const active = state.visualState() == VisualState::hover || state.visualState() == VisualState::pressed;
    setEnabledBorder(state.id() == 0 && active);
    update();
}

} // namespace ui::tools::common

#include "moc_list_item_widget.cpp"
