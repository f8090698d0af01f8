#include "ui/controls/animated_load.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/animation/animation_manager.h"
#include "ui/helpers/animation/number.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPen>

namespace ui::controls {

namespace {

constexpr double fullTurn = 360.0;
constexpr int turnMs = 1000;

} // namespace

class AnimatedLoad::Impl : public QObject
{
public:
    explicit Impl(AnimatedLoad* owner) : owner(owner)
    {
        if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
        connect(&angle, &ui::helpers::animation::Number::valueChanged, owner, qOverload<>(&QWidget::update));
        connect(&angle, &ui::helpers::animation::Number::finished, this, &Impl::onTurnFinished);
    }

    void updateTheme()
    {
        if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme())
            ringColor = theme->accent().hover(0);
        owner->update();
    }

    void startTurn()
    {
        angle.setValue(fullTurn);
        angle.transToValue(0.0, turnMs);
    }

    void onTurnFinished()
    {
        // Without the animation timer a turn ends the moment it starts; starting the next one from here would
        // then never return.
        if (owner->isVisible() && ui::helpers::animation::AnimationManager::instance())
            startTurn();
    }

    AnimatedLoad* owner;
    QColor ringColor;
    ui::helpers::animation::Number angle{fullTurn};
};

AnimatedLoad::AnimatedLoad(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

AnimatedLoad::~AnimatedLoad() = default;

void AnimatedLoad::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    d->startTurn();
}

void AnimatedLoad::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    d->angle.stop();
}

void AnimatedLoad::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    int const dx = ui::common::types::DPIX(4);
    int const dy = ui::common::types::DPIY(4);
    QRect const ring = rect().adjusted(dx, dy, -dx, -dy);
    QPoint const centre((ring.left() + ring.right()) / 2, (ring.top() + ring.bottom()) / 2);
    QConicalGradient gradient(centre, d->angle.currentValue());
    gradient.setColorAt(0.0, d->ringColor);
    gradient.setColorAt(1.0, Qt::transparent);
    painter.setPen(QPen(QBrush(gradient), static_cast<double>(ui::common::types::DPIX(4)), Qt::SolidLine, Qt::RoundCap,
                        Qt::BevelJoin));
    painter.drawEllipse(ring);
}

} // namespace ui::controls

#include "moc_animated_load.cpp"
