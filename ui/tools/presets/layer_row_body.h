#pragma once

#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/base_button.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui::tools::presets {

// The body of a preset's layer or object row: a button, so that clicks, double clicks, the right button and the
// keys come as they do for every control. With the drag wish set the press and the moves go on to the row, whose
// drag handling starts the drag.
class RowBodyButton : public ui::controls::BaseButton
{
public:
    using BaseButton::BaseButton;

    bool dragWish = false;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        BaseButton::mousePressEvent(event);
        event->setAccepted(!dragWish);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        BaseButton::mouseMoveEvent(event);
        event->setAccepted(!dragWish);
    }
};

// A row's background, its frame while hovered and the bar of the selected row, sized to the body. A row of the
// global scene accents in the notification colour. Nothing without a theme.
inline void paintRowLook(QWidget* row, QPaintEvent* event, QSize const& body, bool selected, bool hovered,
                         bool globalScene)
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    ui::common::State const normal(0, ui::common::VisualState::normal);
    QPainter painter(row);
    painter.fillRect(event->rect(), selected ? theme->controls().color(normal) : theme->backgroundLight());
    QColor const accent = globalScene ? theme->notificationColor() : theme->accent().color(normal);
    int const w = body.width();
    int const h = body.height();
    if (hovered) {
        int const bx = 1_dpx;
        int const by = 1_dpy;
        QPainterPath frame;
        frame.setFillRule(Qt::OddEvenFill);
        frame.addRect(0, 0, w, h);
        frame.addRect(bx, by, w - 2 * bx, h - 2 * by);
        painter.fillPath(frame, accent);
    }
    if (selected)
        painter.fillRect(QRect(0, 0, 2_dpx, h), accent);
}

} // namespace ui::tools::presets
