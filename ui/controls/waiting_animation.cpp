#include "ui/controls/waiting_animation.h"

#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/theme_access.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace ui::controls {

namespace {

// The opacity of the strongest spoke, the one just before the step.
constexpr double strongestSpokeOpacity = 0.3 + 0.7 * 11 / 12;

// The indicator draws on whatever its parent shows, the theme's middle or light ground. The owner's colour is kept
// where its strongest spoke reads there; where it does not (a mid blue on the day theme's white), the first step of
// the theme's accent whose strongest spoke does stands in, so that the indicator can be seen at all.
QColor readableSpokeColor(QColor const& color)
{
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    if (!theme)
        return color;
    QColor const grounds[] = {theme->backgroundMiddle(), theme->backgroundLight()};
    auto const reads = [&](QColor const& candidate) {
        return std::all_of(std::begin(grounds), std::end(grounds), [&](QColor const& ground) {
            return ui::common::contrastRatio(ui::common::over(candidate, strongestSpokeOpacity, ground), ground) >=
                   ui::common::iconContrast;
        });
    };
    ui::common::ColorTable const accent = theme->accent();
    for (QColor const& candidate : {color, accent.normal(0), accent.hover(0)})
        if (reads(candidate))
            return candidate;
    return accent.pressed(0);
}

} // namespace

void drawWaitingAnimation(QPainter* painter, QRect const& rect, int step, QColor const& color)
{
    double const width = rect.right() - rect.left();
    double const height = rect.bottom() - rect.top();
    // Nothing to draw in a rectangle of one pixel or less.
    if (width <= 0 || height <= 0)
        return;
    double const radius0 = std::min(width, height) / 2;
    // Small indicators would get a negative width, which a pen does not take; they draw hairlines instead.
    double const spokeWidth = std::max(0.0, 3.14 * radius0 / 12 - 1.5);

    painter->save();
    painter->setPen(QPen(QBrush(color), spokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    painter->setRenderHint(QPainter::Antialiasing, true);

    double const radius = radius0 - spokeWidth / 2;
    double const cx = rect.left() + 1 + width / 2;
    double const cy = rect.top() + 1 + height / 2;

    // Only the outer part of each spoke shows: the clip leaves out a circle round the centre.
    QPainterPath clip;
    clip.setFillRule(Qt::OddEvenFill);
    clip.addRect(rect.x(), rect.y(), rect.width(), rect.height());
    clip.addEllipse(cx - radius / 2 - 0.5, cy - radius / 2 - 0.5, radius, radius);
    painter->setClipPath(clip, Qt::ReplaceClip);

    // A step counted on past the twelve spokes (or back below 0) is taken round them, so that each spoke's place
    // behind it stays 0 to 11 and its opacity 0.3 to 1.
    int const place = (step % 12 + 12) % 12;
    for (int i = 0; i < 12; ++i) {
        painter->setOpacity(((i - place + 12) % 12) * 0.7 / 12 + 0.3);
        double const angle = i * 2 * 3.141592653 / 12;
        painter->drawLine(static_cast<int>(cx), static_cast<int>(cy), static_cast<int>(std::sin(angle) * radius + cx),
                          static_cast<int>(std::cos(angle) * radius + cy));
    }
    painter->restore();
}

WaitingAnimation::WaitingAnimation(QColor const& color, QWidget* parent)
    : QWidget(parent), m_color(color), m_timer(this)
{
    m_timer.setObjectName(QStringLiteral("stepTimer"));
    connect(&m_timer, &QTimer::timeout, this, [this] { onTimeout(); });
}

WaitingAnimation::~WaitingAnimation() = default;

void WaitingAnimation::setColor(QColor const& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void WaitingAnimation::onTimeout()
{
    m_step = (m_step + 1) % 12;
    update();
}

void WaitingAnimation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start(70);
}

void WaitingAnimation::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void WaitingAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawWaitingAnimation(&painter, rect(), m_step, readableSpokeColor(m_color));
}

} // namespace ui::controls
