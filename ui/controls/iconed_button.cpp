#include "ui/controls/iconed_button.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/tooltip/tooltip.h"
#include "ui/helpers/animation/color.h"
#include "ui/platform/event/native_mouse_event_tracker.h"

#include <QPainter>
#include <QPointer>

namespace ui::controls {

namespace {

constexpr int backgroundTransitionMs = 300;

} // namespace

class IconedButton::Impl : public QObject
{
public:
    Impl(IconedButton* owner, QString const& path, common::State const& state,
         std::shared_ptr<common::theme::Theme> theme)
        : owner(owner), icon(path, state, std::move(theme)), background(QColor())
    {
        owner->setContentsMargins(0, 0, 0, 0);
        owner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(&icon, &common::SvgIcon::repaintNeeded, owner, qOverload<>(&QWidget::update));
        connect(&tracker, &platform::event::NativeMouseEventTracker::mouseMoved, this, &Impl::onTrackedMouseMove,
                Qt::QueuedConnection);
        background.setColor(colors.color(state));
        connect(&background, &helpers::animation::Color::changed, owner, qOverload<>(&QWidget::update));
    }

    bool animation = true;
    IconedButton* owner;
    common::SvgIcon icon;
    QSize iconSize{-1, -1};
    common::ColorTable colors;
    double radius = 0.0;
    QPointer<Tooltip> tooltip;
    helpers::animation::Color background;
    platform::event::NativeMouseEventTracker tracker;

    void showTooltip(bool visible)
    {
        if (!tooltip)
            return;
        tooltip->setVisible(visible);
        tracker.setTracking(visible);
    }

    void updateTooltip()
    {
        showTooltip(owner->currentState().visualState() == common::VisualState::hover && owner->isVisible());
    }

    // The tool tip's window may cover the button, so that no leave arrives; the native moves tell.
    void onTrackedMouseMove()
    {
        if (owner->isGeometricallyUnderMouse())
            return;
        tracker.setTracking(false);
        owner->setVisualState(common::VisualState::normal);
    }
};

IconedButton::IconedButton(QString const& icon, QWidget* parent)
    : IconedButton(icon, 0, std::shared_ptr<common::theme::Theme>(), parent)
{}

IconedButton::IconedButton(QString const& icon, std::shared_ptr<common::theme::Theme> theme, QWidget* parent)
    : IconedButton(icon, 0, std::move(theme), parent)
{}

IconedButton::IconedButton(QString const& icon, int stateId, QWidget* parent)
    : IconedButton(icon, stateId, std::shared_ptr<common::theme::Theme>(), parent)
{}

IconedButton::IconedButton(QString const& icon, int stateId, std::shared_ptr<common::theme::Theme> theme,
                           QWidget* parent)
    : BaseButton(common::State(stateId, common::VisualState::normal), parent),
      d(std::make_unique<Impl>(this, icon, common::State(stateId, common::VisualState::normal), std::move(theme)))
{}

IconedButton::~IconedButton() = default;

void IconedButton::enableAnimation()
{
    d->animation = true;
}

void IconedButton::disableAnimation()
{
    d->animation = false;
}

int IconedButton::stateCount() const
{
    return d->icon.availableStateCount();
}

bool IconedButton::hasIcon() const
{
    // A theme name the table lacks still gives a renderer, but one with no state to draw.
    return d->icon.isValid() && d->icon.availableStateCount() > 0;
}

void IconedButton::setIconPath(QString const& icon)
{
    d->icon.setIcon(icon);
    QSize const size = d->icon.recomendedSize();
    if (size.isValid())
        setFixedSize(size);
    update();
}

void IconedButton::setSVGIconAnimation(common::SVGIconAnimationType type)
{
    d->icon.setSvgAnimationType(type);
}

void IconedButton::setIconSize(QSize const& size)
{
    d->iconSize = size;
}

void IconedButton::setBackgroundColor(common::ColorTable const& colors)
{
    d->colors = colors;
    d->background.setColor(colors.color(currentState()));
}

void IconedButton::setBorderRadius(double radius)
{
    d->radius = radius;
}

void IconedButton::setToolTip(QString const& text)
{
    if (!d->tooltip)
        d->tooltip = new Tooltip(Qt::BottomEdge, this);
    d->tooltip->setTooltip(text);
}

void IconedButton::setToolTip(QString const& text, Qt::Edge const& edge)
{
    if (!d->tooltip || d->tooltip->edge() != edge) {
        if (d->tooltip) {
            d->tooltip->setVisible(false);
            d->tooltip->deleteLater();
        }
        d->tooltip = new Tooltip(edge, this);
    }
    d->tooltip->setTooltip(text);
}

void IconedButton::setToolTipMargins(QMargins const& margins)
{
    if (d->tooltip)
        d->tooltip->setMargins(margins);
}

QSize IconedButton::sizeHint() const
{
    QMargins const margins = contentsMargins();
    return d->icon.recomendedSize() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize IconedButton::minimumSizeHint() const
{
    return sizeHint();
}

void IconedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect const contents = contentsRect();
    QRect iconRect = contents;
    if (d->iconSize.width() >= 0 && d->iconSize.height() >= 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(d->background.currentColor());
        painter.drawRoundedRect(QRectF(contents), double(common::types::DPIX(d->radius)),
                                double(common::types::DPIY(d->radius)));
        iconRect =
            QRect(QPoint((contents.width() - d->iconSize.width()) / 2, (contents.height() - d->iconSize.height()) / 2),
                  d->iconSize);
    }
    // Some icons' disabled pictures are lighter than their enabled ones, which would make a disabled button the
    // brightest on a dark ground; a disabled icon is drawn faded as well.
    if (!isEnabled())
        painter.setOpacity(0.5);
    d->icon.draw(&painter, iconRect);
}

void IconedButton::showEvent(QShowEvent* event)
{
    BaseButton::showEvent(event);
    d->updateTooltip();
}

void IconedButton::hideEvent(QHideEvent* event)
{
    BaseButton::hideEvent(event);
    d->showTooltip(false);
}

void IconedButton::onStateChanged(common::State const& state)
{
    QColor const target = d->colors.color(state);
    if (d->animation) {
        d->icon.transToState(state);
        d->background.transToColor(target, backgroundTransitionMs);
    } else {
        d->icon.setState(state);
        d->background.setColor(target);
    }
    d->updateTooltip();
}

} // namespace ui::controls

#include "moc_iconed_button.cpp"
