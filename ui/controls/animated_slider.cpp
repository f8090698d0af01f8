#include "ui/controls/animated_slider.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/animation/number.h"
#include "ui/helpers/dpi.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>

namespace ui::controls {

namespace {

constexpr double hoverRadius = 6.0;
constexpr double baseRadius = 4.5;
constexpr int hoverMs = 200;

// Where the value lies in the range; an empty range has no position, and its handle rests at the start.
double fractionOf(int value, int minimum, int maximum)
{
    if (maximum == minimum)
        return 0.0;
    return double(value - minimum) / double(maximum - minimum);
}

QColor withAlphaF(QColor color, double alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

struct SliderColors
{
    QColor line;
    QColor subPage;
    QColor ring;
    QColor fill;
};

// The theme's colours where a theme is loaded: its icon colour, faint, for the line, its accent for the part before
// the handle and for the handle's ring, on a fill of the window's light ground. Disabled, all of it fades toward the
// window, so that a disabled slider never stands out more than an enabled one.
SliderColors sliderColors(bool enabled)
{
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    if (!theme) {
        if (enabled)
            return {QColor("#dadada"), QColor("#82ECFF"), QColor(0x5C, 0xC5, 0xEB, 191), Qt::white};
        return {QColor("#e4e4e4"), QColor("#82ECFF"), Qt::white, QColor("#dddddd")};
    }
    QColor const line = withAlphaF(theme->icon().hover(0), 0.3);
    QColor const accent = theme->accent().normal(0);
    if (enabled)
        return {line, accent, withAlphaF(accent, 0.75), theme->backgroundLight()};
    return {withAlphaF(line, 0.5), withAlphaF(accent, 0.4), withAlphaF(accent, 0.4), theme->backgroundMiddle()};
}

} // namespace

struct AnimatedSlider::Fields
{
    ui::helpers::animation::Number handleRadius{hoverRadius};
    double grooveLineThickness = static_cast<double>(ui::common::types::DPIY(1.0));
    bool colorizeSubPage = false;
    bool setDefaultValueByDoubleClick = false;
    int defaultValue = 0;
};

AnimatedSlider::AnimatedSlider(QWidget* parent) : AnimatedSlider(Qt::Horizontal, parent) {}

AnimatedSlider::AnimatedSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent), d(std::make_unique<Fields>())
{
    init();
}

AnimatedSlider::~AnimatedSlider() = default;

void AnimatedSlider::init()
{
    d->handleRadius.setValue(0.0);
    connect(&d->handleRadius, &ui::helpers::animation::Number::valueChanged, this, &AnimatedSlider::repaintAnimate);
}

void AnimatedSlider::setColorizeSubPage(bool colorize)
{
    if (d->colorizeSubPage == colorize)
        return;
    d->colorizeSubPage = colorize;
    update();
}

bool AnimatedSlider::colorizeSubPage() const
{
    return d->colorizeSubPage;
}

void AnimatedSlider::setGrooveLineThickness(double thickness)
{
    d->grooveLineThickness = thickness;
}

void AnimatedSlider::activateSetDefaultValueByDoubleClick(bool activate)
{
    d->setDefaultValueByDoubleClick = activate;
}

void AnimatedSlider::setDefaultValue(int value)
{
    d->defaultValue = value;
}

void AnimatedSlider::setValueF(double fraction)
{
    setValue(static_cast<int>(minimum() + (maximum() - minimum()) * fraction));
}

double AnimatedSlider::valueF() const
{
    return fractionOf(value(), minimum(), maximum());
}

void AnimatedSlider::repaintAnimate()
{
    update();
}

void AnimatedSlider::mouseDoubleClickEvent(QMouseEvent*)
{
    // The slider's own handling would take the second click for a press and jump a page.
    if (d->setDefaultValueByDoubleClick)
        setValue(d->defaultValue);
}

void AnimatedSlider::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void AnimatedSlider::enterEvent(QEvent*)
{
    if (isEnabled())
        d->handleRadius.transToValue(hoverRadius, hoverMs);
}

void AnimatedSlider::leaveEvent(QEvent*)
{
    if (isEnabled())
        d->handleRadius.transToValue(0.0, hoverMs);
}

void AnimatedSlider::paintEvent(QPaintEvent*)
{
    using ui::helpers::considerDpi;
    using ui::helpers::considerDpiX;
    using ui::helpers::considerDpiY;

    QStyleOptionSlider option;
    initStyleOption(&option);
    QRect const groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    bool const horizontal = orientation() == Qt::Horizontal;
    // Styles that give no control thickness (Fusion) leave the groove's own as the band the handle and the lines
    // are centred in.
    int thickness = style()->pixelMetric(QStyle::PM_SliderControlThickness, &option, this);
    if (thickness <= 0)
        thickness = horizontal ? groove.height() : groove.width();
    // The handle and the lines share one centre line across the axis, measured from the groove's start.
    int const grooveAcross = horizontal ? groove.top() : groove.left();

    double const r = d->handleRadius.currentValue();
    double const gap = r > baseRadius ? considerDpi(r, horizontal) : considerDpi(5.6, horizontal);
    double const outlineWidth = considerDpiX(1.1);
    double const baseRadiusX = considerDpiX(baseRadius);
    double const baseRadiusY = considerDpiY(baseRadius);
    double const discRadiusX = considerDpiX(r);
    double const discRadiusY = considerDpiY(r);
    double const endMargin = considerDpi(6.0, horizontal);
    double const halfPixel = considerDpi(0.5, !horizontal);

    double across = thickness * 0.5;
    if (thickness % 2 == 0)
        across -= halfPixel;
    int const length = horizontal ? width() : height();
    double const along =
        fractionOf(option.sliderValue, option.minimum, option.maximum) * (length - 2 * endMargin) + endMargin;
    QPointF const centre = horizontal ? QPointF(along, grooveAcross + across) : QPointF(grooveAcross + across, along);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    SliderColors const colors = sliderColors(isEnabled());

    auto line = [&](double from, double to) {
        double const lineAcross = grooveAcross + across;
        if (horizontal)
            painter.drawLine(QPointF(from, lineAcross), QPointF(to, lineAcross));
        else
            painter.drawLine(QPointF(lineAcross, from), QPointF(lineAcross, to));
    };

    if (groove.width() > 0 && groove.height() > 0) {
        int const grooveStart = horizontal ? groove.left() : groove.top();
        int const grooveLength = horizontal ? groove.width() : groove.height();
        QPen const grey(colors.line, d->grooveLineThickness, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter.setPen(grey);
        line(along + gap, grooveStart + grooveLength - endMargin);

        double const beforeStart = std::max(endMargin, double(grooveStart));
        if (d->colorizeSubPage && isEnabled()) {
            QColor glow = colors.subPage;
            glow.setAlpha(60);
            painter.setPen(QPen(glow, static_cast<double>(ui::common::types::DPIY(3)), Qt::SolidLine, Qt::SquareCap,
                                Qt::BevelJoin));
            line(beforeStart, along - gap);
            painter.setPen(QPen(colors.subPage, static_cast<double>(ui::common::types::DPIY(1)), Qt::SolidLine,
                                Qt::SquareCap, Qt::BevelJoin));
            line(beforeStart, along - gap);
        } else {
            line(beforeStart, along - gap);
        }
    }

    QColor const ring = colors.ring;
    QColor const fill = colors.fill;
    if (r < baseRadius) {
        painter.setPen(QPen(ring, outlineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(fill);
        painter.drawEllipse(centre, baseRadiusX, baseRadiusY);
    }
    if (r > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ring);
        painter.drawEllipse(centre, discRadiusX, discRadiusY);
    }
}

} // namespace ui::controls

#include "moc_animated_slider.cpp"
