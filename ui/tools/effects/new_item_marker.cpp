/*
 * Draws a small theme-coloured dot centred in whatever area the widget is given. The theme
 * manager's change signal leads to updateTheme(), which stores the colour that paintEvent() later
 * fills the dot with.
 */
#include "ui/tools/effects/new_item_marker.h"

#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"

#include <QPainter>

#include <cmath>

namespace ui::tools::effects {

namespace {

QSizeF dotSize()
{
    return QSizeF(double(4_dpx), double(4_dpy));
}

} // namespace

NewItemMarker::NewItemMarker()
{
    if (auto* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &NewItemMarker::updateTheme,
                Qt::QueuedConnection);
    updateTheme();
}

NewItemMarker::~NewItemMarker() = default;

QColor NewItemMarker::color() const
{
    return m_color;
}

QSize NewItemMarker::minimumSizeHint() const
{
    QSizeF const dot = dotSize();
    return QSize(int(std::lround(dot.width())), int(std::lround(dot.height())));
}

QSize NewItemMarker::sizeHint() const
{
    return minimumSizeHint();
}

void NewItemMarker::updateTheme()
{
    // Without a theme the last colour stays; before the first theme that is transparent, so no dot
    // is seen.
    if (auto const theme = ui::common::currentTheme())
        m_color = theme->warningColor();
    update();
}

void NewItemMarker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    QSizeF const dot = dotSize();
    // QRectF keeps the true middle: a 16 by 36 area gives (8, 18), where QRect's integer centre
    // would give (7, 17).
    QPointF const centre = QRectF(contentsRect()).center();
    painter.drawEllipse(QRectF(centre.x() - dot.width() / 2, centre.y() - dot.height() / 2, dot.width(), dot.height()));
}

} // namespace ui::tools::effects

#include "moc_new_item_marker.cpp"
