#include "ui/controls/drop_down_button.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/animation/color.h"

#include <QCursor>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace ui::controls {

struct DropDownButton::Fields
{
    explicit Fields(QString const& iconPath)
        : icon(iconPath), arrowIcon(QStringLiteral(":images/controls/drop_down_button/arrow"))
    {}

    bool dropped = false;
    ui::common::SvgIcon icon;
    ui::common::SvgIcon arrowIcon;
    // The arrow's picture is drawn in one fixed colour; it is shown in the theme's icon colour of the button's
    // state, so that it stands out from the button in every theme.
    ui::common::ColorTable arrowColors;
    ui::helpers::animation::Color arrowColor{QColor()};
};

namespace {

constexpr int dropDownButtonIconFadeMs = 300;

} // namespace

DropDownButton::DropDownButton(QString const& iconPath) : FrameButton(), d(std::make_unique<Fields>(iconPath))
{
    setEnabledBorder(false);
    setContentsMargins(ui::common::types::DPIX(8), ui::common::types::DPIY(7), ui::common::types::DPIX(6),
                       ui::common::types::DPIY(7));
    connect(&d->icon, &ui::common::SvgIcon::repaintNeeded, this, qOverload<>(&QWidget::update));
    connect(&d->arrowIcon, &ui::common::SvgIcon::repaintNeeded, this, qOverload<>(&QWidget::update));
    connect(&d->arrowColor, &ui::helpers::animation::Color::changed, this, qOverload<>(&QWidget::update));
    if (auto* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { updateTheme(); });
    updateTheme();
}

// The frame's own colours are fixed light ones, on which the theme's light icons of the night theme vanish: the
// button takes the theme's control colours instead.
void DropDownButton::updateTheme()
{
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    if (!theme)
        return;
    setBackgroundColors(theme->controls());
    d->arrowColors = theme->icon();
    d->arrowColor.setColor(d->arrowColors.color(currentState()));
    update();
}

DropDownButton::~DropDownButton() = default;

void DropDownButton::setDropped(bool dropped)
{
    if (d->dropped == dropped)
        return;
    d->dropped = dropped;
    update();
}

QSize DropDownButton::getIconsSize() const
{
    QSize const icon = d->icon.recomendedSize();
    QSize const arrow = d->arrowIcon.recomendedSize();
    return QSize(icon.width() + arrow.width() + ui::common::types::DPIX(2), std::max(icon.height(), arrow.height()));
}

void DropDownButton::getIconsGeometries(QRect const& area, bool dropped, QRect& iconRect, QRect& arrowRect) const
{
    QSize const icon = d->icon.recomendedSize();
    QSize const arrow = d->arrowIcon.recomendedSize();
    iconRect = QRect(QPoint(area.left(), area.top() + (area.height() - icon.height()) / 2), icon);
    arrowRect =
        QRect(QPoint(area.right() - arrow.width() + 1, area.top() + (area.height() - arrow.height()) / 2), arrow);
    if (dropped)
        arrowRect.translate(0, ui::common::types::DPIY(3));
}

QSize DropDownButton::minimumSizeHint() const
{
    QMargins const margins = contentsMargins();
    return getIconsSize().grownBy(margins);
}

QSize DropDownButton::sizeHint() const
{
    return minimumSizeHint();
}

void DropDownButton::paintEvent(QPaintEvent* event)
{
    FrameButton::paintEvent(event);
    QRect iconRect;
    QRect arrowRect;
    getIconsGeometries(contentsRect(), d->dropped, iconRect, arrowRect);
    QPainter painter(this);
    d->icon.draw(&painter, iconRect);
    QColor const arrowColor = d->arrowColor.currentColor();
    if (!arrowColor.isValid()) {
        d->arrowIcon.draw(&painter, arrowRect);
        return;
    }
    // Drawn at the screen's pixel density, then every drawn pixel takes the colour with the picture's coverage.
    qreal const ratio = devicePixelRatioF();
    QImage arrow(arrowRect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    arrow.setDevicePixelRatio(ratio);
    arrow.fill(Qt::transparent);
    {
        QPainter arrowPainter(&arrow);
        d->arrowIcon.draw(&arrowPainter, QRect(QPoint(0, 0), arrowRect.size()));
        arrowPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        arrowPainter.fillRect(QRect(QPoint(0, 0), arrowRect.size()), arrowColor);
    }
    painter.drawImage(arrowRect.topLeft(), arrow);
}

void DropDownButton::onStateChanged(ui::common::State const& state)
{
    FrameButton::onStateChanged(state);
    d->icon.transToState(state);
    d->arrowIcon.transToState(state);
    d->arrowColor.transToColor(d->arrowColors.color(state), dropDownButtonIconFadeMs);
}

void DropDownButton::clickEvent()
{
    QRect iconRect;
    QRect arrowRect;
    getIconsGeometries(contentsRect(), d->dropped, iconRect, arrowRect);
    if (arrowRect.contains(mapFromGlobal(QCursor::pos())))
        emit dropClicked();
}

} // namespace ui::controls

#include "moc_drop_down_button.cpp"
