#include "ui/controls/flat_button.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/svg_icon.h"
#include "ui/helpers/painting/rounded_rect.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace ui::controls {

namespace {

// The colours a Custom button starts with, until its owner replaces them.
ui::common::ColorTable initialBorderColors()
{
    return ui::common::ColorTable(QColor(0xCF, 0xD2, 0xD2), QColor(0x9D, 0xD6, 0xEB), QColor(0x9D, 0xD6, 0xEB),
                                  QColor(0xE7, 0xE8, 0xE8));
}

ui::common::ColorTable initialBackgroundColors()
{
    return ui::common::ColorTable(QColor(0xED, 0xED, 0xED), QColor(0xDD, 0xF3, 0xFB), QColor(0xC8, 0xED, 0xFA),
                                  QColor(0xF6, 0xF6, 0xF6));
}

ui::common::ColorTable initialTextColors()
{
    return ui::common::ColorTable(QColor(0x59, 0x59, 0x59), QColor(0x59, 0x59, 0x59), QColor(0x4A, 0x6E, 0x82),
                                  QColor(0xB2, 0xB2, 0xB2));
}

} // namespace

struct FlatButton::Impl
{
    Style style;
    QString text;
    Qt::Alignment alignment = Qt::AlignCenter;
    bool borderEnabled = true;
    bool backgroundEnabled = true;
    ui::common::ColorTable borderColors = initialBorderColors();
    ui::common::ColorTable backgroundColors = initialBackgroundColors();
    ui::common::ColorTable textColors = initialTextColors();
    RoundingType roundingType = All;
    SvgIcon* icon = nullptr;
    int spacing = 0;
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

FlatButton::FlatButton(QString const& iconPath, int spacing, QString const& text, QWidget* parent, Style style)
    : FlatButton(parent, style)
{
    d->text = text;
    d->spacing = spacing;
    if (!iconPath.isEmpty())
        d->icon = new SvgIcon(iconPath, this);
    placeIcon();
}

FlatButton::~FlatButton() = default;

void FlatButton::setStyle(Style style)
{
    if (style == d->style)
        return;
    d->style = style;
    updateGeometry();
    update();
}

FlatButton::RoundingType FlatButton::roundingType() const
{
    return d->roundingType;
}

void FlatButton::setRoundingType(RoundingType type)
{
    d->roundingType = type;
}

FlatButton::Style FlatButton::style() const
{
    return d->style;
}

void FlatButton::setText(QString const& text)
{
    if (d->text == text)
        return;
    d->text = text;
    placeIcon();
    updateGeometry();
    update();
}

QString FlatButton::text() const
{
    return d->text;
}

void FlatButton::activate(StandardState state)
{
    activateState(static_cast<int>(state));
}

void FlatButton::setAlignment(Qt::Alignment alignment)
{
    if (d->style != Custom || d->alignment == alignment)
        return;
    d->alignment = alignment;
    placeIcon();
    update();
}

void FlatButton::setEnabledBorder(bool enabled)
{
    if (d->style == Custom)
        d->borderEnabled = enabled;
}

void FlatButton::setEnabledBackground(bool enabled)
{
    if (d->style == Custom)
        d->backgroundEnabled = enabled;
}

void FlatButton::setTextColors(ui::common::ColorTable const& colors)
{
    if (d->style != Custom)
        return;
    d->textColors = colors;
    update();
}

void FlatButton::onStateChanged(ui::common::State const& state)
{
    if (d->icon)
        d->icon->transToState(state);
    update();
}

QRect FlatButton::contentRect() const
{
    QSize const iconSize = d->icon ? d->icon->sizeHint() : QSize();
    int const textWidth = fontMetrics().horizontalAdvance(d->text);
    int const width = (d->icon ? iconSize.width() + d->spacing : 0) + textWidth;
    int const height = std::max(iconSize.height(), fontMetrics().height());
    QRect const area = d->style == Custom ? contentsRect() : rect();
    Qt::Alignment const alignment = d->style == Custom ? d->alignment : Qt::Alignment(Qt::AlignCenter);
    return QStyle::alignedRect(layoutDirection(), alignment, QSize(width, height), area);
}

QRect FlatButton::textRect() const
{
    QRect content = contentRect();
    if (d->icon)
        content.setLeft(content.left() + d->icon->sizeHint().width() + d->spacing);
    return content;
}

void FlatButton::placeIcon()
{
    if (!d->icon)
        return;
    QRect const content = contentRect();
    QSize const iconSize = d->icon->sizeHint();
    d->icon->setGeometry(QRect(QPoint(content.left(), content.center().y() - iconSize.height() / 2 + 1), iconSize));
}

void FlatButton::resizeEvent(QResizeEvent* event)
{
    BaseButton::resizeEvent(event);
    placeIcon();
}

QSize FlatButton::sizeHint() const
{
    QFontMetrics const metrics(font());
    QSize const iconSize = d->icon ? d->icon->sizeHint() : QSize();
    int const width = (d->icon ? iconSize.width() + d->spacing : 0) + metrics.horizontalAdvance(d->text);
    int const height = std::max(iconSize.height(), metrics.height());
    if (d->style == Custom) {
        // The owner frames a Custom button with its contents margins.
        QMargins const margins = contentsMargins();
        return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
    }
    return QSize(width + 2 * static_cast<int>(12_dpx), height + 2 * static_cast<int>(6_dpy));
}

QSize FlatButton::minimumSizeHint() const
{
    return sizeHint();
}

void FlatButton::paintEvent(QPaintEvent*)
{
    using ui::common::State;
    if (d->style == Custom) {
        paintCustom();
        return;
    }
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
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, d->text);
}

void FlatButton::paintCustom()
{
    ui::common::State const state = currentState();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (d->borderEnabled || d->backgroundEnabled) {
        QRectF frame(rect());
        if (d->borderEnabled) {
            painter.setPen(QPen(d->borderColors.color(state), static_cast<double>(1_dpx)));
            frame.adjust(0.5, 0.5, -0.5, -0.5);
        } else {
            painter.setPen(Qt::NoPen);
        }
        painter.setBrush(d->backgroundEnabled ? QBrush(d->backgroundColors.color(state)) : QBrush(Qt::transparent));
        double const radius = static_cast<double>(6_dpx);
        switch (d->roundingType) {
        case All:
            painter.drawRoundedRect(frame, radius, static_cast<double>(6_dpy));
            break;
        case Left:
            painter.drawPath(ui::helpers::leftRoundedRect(frame, radius));
            break;
        case Right:
            painter.drawPath(ui::helpers::rightRoundedRect(frame, radius));
            break;
        case Top:
            painter.drawPath(ui::helpers::topRoundedRect(frame, radius));
            break;
        case Bottom:
            painter.drawPath(ui::helpers::bottomRoundedRect(frame, radius));
            break;
        default:
            painter.drawRect(frame);
        }
    }
    painter.setPen(d->textColors.color(state));
    painter.setFont(font());
    if (d->icon)
        painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, d->text);
    else
        painter.drawText(contentsRect(), static_cast<int>(d->alignment), d->text);
}

} // namespace ui::controls
