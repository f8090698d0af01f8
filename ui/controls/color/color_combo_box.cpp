/*
 * Paints a button as a colour field and keeps its tooltip in step with hovering. A state change
 * arrives in onStateChanged, which hands the same state to the fill and border animations, and
 * these repaint the field as their colours move. A click is passed to the arrow, whose showContent
 * puts the field into state 1 and raises showContextContent; contextContentHidden leads back to
 * state 0. The tooltip and the native mouse tracker are switched together, on state changes as
 * well as on show and hide events.
 */
#include "ui/controls/color/color_combo_box.h"

#include "ui/common/color_table.h"
#include "ui/common/colored_state.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/color/checkerboard.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/tabs/context_button.h"
#include "ui/controls/tooltip/tooltip.h"
#include "ui/platform/event/native_mouse_event_tracker.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPen>

namespace ui::controls {

namespace {

constexpr int stateTransitionMs = 200;

} // namespace

class ColorComboBox::Impl : public QObject
{
public:
    explicit Impl(ColorComboBox* owner) : owner(owner)
    {
        // Arrow and label start without a parent; adding them to the owner's layout below makes
        // them children of the field, which then deletes them.
        arrow = new tabs::ContextButton(nullptr);
        arrow->setFixedSize(16_dpx, 16_dpy);
        nameLabel = new PlainText(nullptr);

        // Queued, so that the slot, which switches the tracker off, runs from the event loop and
        // not inside the tracker's own signal.
        connect(&tracker, &platform::event::NativeMouseEventTracker::mouseMoved, this, &Impl::onTrackedMouseMove,
                Qt::QueuedConnection);

        auto* layout = new QHBoxLayout(owner);
        layout->setContentsMargins(31_dpx, 0, 6_dpx, 0);
        layout->setSpacing(8_dpx);
        layout->addWidget(nameLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(arrow, 0, Qt::AlignRight | Qt::AlignVCenter);

        connect(&background, &common::ColoredState::currentColorChanged, owner, qOverload<>(&QWidget::update));
        connect(&border, &common::ColoredState::currentColorChanged, owner, qOverload<>(&QWidget::update));

        connect(owner, &BaseButton::clicked, arrow, [this] { arrow->press(); });
        // The constructor's parameter hides the member of the same name and is not captured, so
        // the lambdas have to write this->owner.
        connect(arrow, &tabs::ContextButton::showContent, this, [this] {
            this->owner->activateState(1);
            emit this->owner->showContextContent();
        });
        connect(owner, &ColorComboBox::contextContentHidden, this, [this] {
            this->owner->activateState(0);
            this->owner->update();
            arrow->contentHidden();
        });

        if (common::theme::ThemeManager* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
    }

    static QBrush createGridBrush()
    {
        static int const cell = 6_dpx;
        return color::checkerboardBrush(cell);
    }

    void updateTheme()
    {
        // Set ahead of the theme check, so that the preview has its brush and frame even when
        // there is no theme.
        checkerboard = createGridBrush();
        previewFrame = QColor(Qt::white);
        previewFrame.setAlphaF(0.3);

        auto const theme = common::currentTheme();
        if (!theme)
            return;
        common::ColorTable const controls = theme->controls();
        common::ColorTable const accent = theme->accent();

        common::ColorTable fill(controls.normal(0), controls.hover(0), controls.hover(0), controls.normal(0));
        // State 1 lasts as long as the chooser is open: the field then keeps its hover fill and,
        // below, the accent frame, wherever the pointer is.
        fill.setStateColors(1, controls.hover(0));
        common::ColorTable frame(Qt::transparent, Qt::transparent, accent.normal(0), Qt::transparent);
        frame.setStateColors(1, accent.normal(0));
        background.setTable(fill);
        border.setTable(frame);

        nameLabel->setFont(theme->textFont());
        nameLabel->setTextColor(theme->text().hover(0));
    }

    // Shows the tooltip only for a hovered field that is on screen. A state that changes while the
    // field is hidden is caught up with in showEvent.
    void followTooltip(common::State const& state)
    {
        if (!tooltip)
            return;
        bool const visible = state.visualState() == common::VisualState::hover && owner->isVisible();
        tooltip->setVisible(visible);
        tracker.setTracking(visible);
    }

    // Ends the hover by the pointer's position, without relying on a leave event. While the
    // pointer is still over the field nothing changes and tracking goes on.
    void onTrackedMouseMove()
    {
        if (owner->isGeometricallyUnderMouse())
            return;
        tracker.setTracking(false);
        owner->setVisualState(common::VisualState::normal);
    }

    void drawColorPreview(QPainter* painter)
    {
        static int const side = 16_dpx;
        static int const sideY = 16_dpy;
        static double const radius = 2_dpx;
        static int const frameWidth = 2_dpx;
        // The vertical gap also serves as the left one. At a scale of 1, a field 36 high gives (36
        // - 16) / 2 = 10, so the square spans 10 to 26 and ends 5 short of the label's margin at
        // 31.
        int const offset = (owner->height() - sideY) / 2;
        QRect const square(offset, offset, side, sideY);

        painter->setPen(Qt::NoPen);
        painter->setBrush(checkerboard);
        painter->drawRoundedRect(square, radius, radius);
        painter->setPen(QPen(previewFrame, frameWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(colour);
        painter->drawRoundedRect(square, radius, radius);
    }

    ColorComboBox* owner;
    QColor colour;
    tabs::ContextButton* arrow = nullptr;
    PlainText* nameLabel = nullptr;
    common::ColoredState background;
    common::ColoredState border;
    QBrush checkerboard;
    QColor previewFrame;
    Tooltip* tooltip = nullptr;
    platform::event::NativeMouseEventTracker tracker;
};

ColorComboBox::ColorComboBox(QWidget* parent) : BaseButton(parent), d(std::make_unique<Impl>(this)) {}

ColorComboBox::~ColorComboBox() = default;

void ColorComboBox::setColor(QColor const& color)
{
    if (color == d->colour)
        return;
    // The name is #rrggbb without alpha: half-transparent and opaque red both read #ff0000, and
    // only the preview tells them apart.
    d->nameLabel->setText(color.name());
    d->colour = color;
    update();
}

QColor ColorComboBox::color() const
{
    return d->colour;
}

void ColorComboBox::setToolTip(QString const& text, Qt::Edge const& edge)
{
    delete d->tooltip;
    d->tooltip = new Tooltip(edge, this);
    d->tooltip->setTooltip(text);
}

// Applies to the present tooltip only. Without one the margins are dropped, and setToolTip makes a
// new balloon, so call this after it.
void ColorComboBox::setToolTipMargins(QMargins const& margins)
{
    if (d->tooltip)
        d->tooltip->setMargins(margins);
}

void ColorComboBox::enterEvent(QEvent* event)
{
    d->arrow->updatePosition(true);
    update();
    BaseButton::enterEvent(event);
}

void ColorComboBox::leaveEvent(QEvent* event)
{
    d->arrow->updatePosition(false);
    update();
    BaseButton::leaveEvent(event);
}

void ColorComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(d->border.currentColor(), double(2_dpx), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(d->background.currentColor());
    painter.drawRoundedRect(QRectF(0.5_dpx, 0.5_dpy, width() - 1_dpx, height() - 1_dpy), double(6_dpx), double(6_dpy));
    d->drawColorPreview(&painter);
}

void ColorComboBox::showEvent(QShowEvent* event)
{
    if (d->tooltip) {
        bool const hovered = currentState().visualState() == common::VisualState::hover;
        d->tooltip->setVisible(hovered);
        d->tracker.setTracking(hovered);
    }
    BaseButton::showEvent(event);
}

void ColorComboBox::hideEvent(QHideEvent* event)
{
    // Hiding need not change the button's state, so the tooltip and the tracking are ended here
    // and not left to onStateChanged.
    if (d->tooltip) {
        d->tooltip->setVisible(false);
        d->tracker.setTracking(false);
    }
    BaseButton::hideEvent(event);
}

void ColorComboBox::onStateChanged(common::State const& state)
{
    d->background.transToState(state, stateTransitionMs);
    d->border.transToState(state, stateTransitionMs);
    d->followTooltip(state);
}

} // namespace ui::controls

#include "moc_color_combo_box.cpp"
