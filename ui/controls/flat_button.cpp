#include "ui/controls/flat_button.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace ui::controls {

struct FlatButton::Impl
{
    Style style;
    QString text;
};

FlatButton::FlatButton(QWidget* parent, Style style) : BaseButton(parent), d(std::make_unique<Impl>())
{
    d->style = style;
    // Dialogs reach their buttons with Tab.
    setFocusPolicy(Qt::StrongFocus);
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { update(); }, Qt::QueuedConnection);
}

FlatButton::~FlatButton() = default;

FlatButton::Style FlatButton::style() const
{
    return d->style;
}

void FlatButton::setText(QString const& text)
{
    if (d->text == text)
        return;
    d->text = text;
    updateGeometry();
    update();
}

QString FlatButton::text() const
{
    return d->text;
}

void FlatButton::onStateChanged(ui::common::State const&)
{
    update();
}

QSize FlatButton::sizeHint() const
{
    QFontMetrics const metrics(font());
    return QSize(metrics.horizontalAdvance(d->text) + 2 * static_cast<int>(12_dpx),
                 metrics.height() + 2 * static_cast<int>(6_dpy));
}

QSize FlatButton::minimumSizeHint() const
{
    return sizeHint();
}

void FlatButton::paintEvent(QPaintEvent*)
{
    using ui::common::State;
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    State const state(0, currentState().visualState());
    QColor const fill = d->style == Accent ? theme->accent().color(state) : theme->controls().color(state);
    QColor const textColor = d->style == Accent ? theme->textAccent().color(state) : theme->text().color(state);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), static_cast<double>(4_dpx), static_cast<double>(4_dpy));
    painter.fillPath(path, fill);
    painter.setPen(textColor);
    painter.drawText(rect(), Qt::AlignCenter, d->text);
}

} // namespace ui::controls
