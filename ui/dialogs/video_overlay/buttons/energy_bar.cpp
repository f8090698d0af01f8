/*
 * Keeps a clamped level and a colour, and turns them into one antialiased column when Qt asks for
 * a paint.
 */
#include "ui/dialogs/video_overlay/buttons/energy_bar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui::dialogs::video_overlay::buttons {

EnergyBar::EnergyBar(QWidget* parent) : QWidget(parent)
{
    // Mouse events pass through to the widget underneath, so the meter takes no clicks from it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

EnergyBar::~EnergyBar() = default;

void EnergyBar::setLevel(double level)
{
    // NaN compares false either way: it rests at 0.
    m_level = level >= 0.0 ? std::min(level, 1.0) : 0.0;
}

double EnergyBar::level() const
{
    return m_level;
}

void EnergyBar::setColor(QColor const& color)
{
    m_color = color;
}

QColor EnergyBar::color() const
{
    return m_color;
}

void EnergyBar::paintEvent(QPaintEvent*)
{
    if (m_level < 0.0001)
        return;
    QRectF const area = contentsRect();
    // The column hangs from its top edge, so that edge moves down as the level falls: 20 high at
    // level 0.25 gives a bar of 5 that starts 15 below the top.
    double const bar = area.height() * m_level;
    QRectF const column(area.left(), area.top() + area.height() - bar, area.width(), bar);
    double const radius = std::min(area.width(), bar) / 2.0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawRoundedRect(column, radius, radius);
}

} // namespace ui::dialogs::video_overlay::buttons
