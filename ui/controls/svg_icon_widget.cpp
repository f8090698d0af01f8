/*
 * Wraps an optional icon object in a widget: most calls pass straight to the icon and do nothing,
 * or return a default, while there is none. The icon reports through repaintNeeded when it wants
 * to be drawn again, and paintEvent then draws it into the contents rectangle. Only the animation
 * type is remembered without an icon; a state or rotation given then is dropped.
 */
#include "ui/controls/svg_icon_widget.h"

#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/types/dpi.h"

#include <QPainter>

namespace ui::controls {

class SvgIconWidget::Impl : public QObject
{
public:
    Impl(SvgIconWidget* owner, std::shared_ptr<ui::common::theme::Theme> theme) : owner(owner), theme(std::move(theme))
    {}

    // The connection goes to the owner's update, so a running icon animation repaints the widget
    // by itself. It ends with the icon, so replacing the icon leaves no old connection behind.
    void makeIcon(QString const& path, ui::common::SVGIconAnimationType type)
    {
        icon = std::make_unique<ui::common::SvgIcon>(path, theme);
        icon->setSvgAnimationType(type);
        connect(icon.get(), &ui::common::SvgIcon::repaintNeeded, owner, qOverload<>(&QWidget::update));
    }

    SvgIconWidget* const owner;
    std::unique_ptr<ui::common::SvgIcon> icon;
    // Kept for the widget's whole life because each new path builds a new icon with it; null when
    // a constructor without a theme was used.
    std::shared_ptr<ui::common::theme::Theme> const theme;
    // Kept for an icon set later when the type is chosen while there is none.
    ui::common::SVGIconAnimationType animationType = ui::common::SVGIconAnimationType::StaggeredFade;
};

SvgIconWidget::SvgIconWidget(QString const& path, std::shared_ptr<ui::common::theme::Theme> theme, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, std::move(theme)))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setContentsMargins(0, 0, 0, 0);
    if (!path.isEmpty())
        d->makeIcon(path, d->animationType);
}

SvgIconWidget::SvgIconWidget(QString const& path, QWidget* parent) : SvgIconWidget(path, {}, parent) {}

SvgIconWidget::SvgIconWidget(QWidget* parent) : SvgIconWidget(QString(), {}, parent) {}

SvgIconWidget::~SvgIconWidget() = default;

void SvgIconWidget::setPath(QString const& path)
{
    // Read before the reset, because the type in force lives in the icon that is about to be
    // destroyed.
    ui::common::SVGIconAnimationType const type = d->icon ? d->icon->svgAnimationType() : d->animationType;
    d->icon.reset();
    if (path.isEmpty())
        return;
    d->makeIcon(path, type);
    updateGeometry();
    update();
}

ui::common::State SvgIconWidget::state() const
{
    return d->icon ? d->icon->state() : ui::common::State();
}

void SvgIconWidget::setState(ui::common::State const& state)
{
    if (!d->icon)
        return;
    d->icon->setState(state);
    update();
}

void SvgIconWidget::transToState(ui::common::State const& state)
{
    if (d->icon)
        d->icon->transToState(state);
}

int SvgIconWidget::availableStateCount() const
{
    return d->icon ? d->icon->availableStateCount() : 0;
}

void SvgIconWidget::finishAnimation()
{
    if (d->icon)
        d->icon->finishAnimation();
}

void SvgIconWidget::setRotation(double degrees)
{
    if (d->icon)
        d->icon->setRotation(degrees);
}

void SvgIconWidget::setSvgAnimationType(ui::common::SVGIconAnimationType type)
{
    d->animationType = type;
    if (d->icon)
        d->icon->setSvgAnimationType(type);
}

// The widget keeps ownership, and setPath destroys the icon, so the pointer must not be held
// across that call.
ui::common::SvgIcon* SvgIconWidget::icon() const
{
    return d->icon.get();
}

QSize SvgIconWidget::sizeHint() const
{
    // Without an icon the hint is a 16 by 16 square scaled for the display, so the widget still
    // takes up room in a layout.
    QSize const size =
        d->icon ? d->icon->recomendedSize() : QSize(int(ui::common::types::DPIX(16)), int(ui::common::types::DPIY(16)));
    QMargins const margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize SvgIconWidget::minimumSizeHint() const
{
    return sizeHint();
}

void SvgIconWidget::paintEvent(QPaintEvent*)
{
    if (!d->icon)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    d->icon->draw(&painter, contentsRect());
}

} // namespace ui::controls
