#include "ui/controls/slider.h"

#include "ui/common/color_table.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/tooltip/tooltip.h"
#include "ui/helpers/animation/size.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui::controls {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

constexpr int sliderHandleAnimationMs = 200;
constexpr double sliderDisabledOpacity = 0.4;

QColor faded(QColor color)
{
    color.setAlphaF(color.alphaF() * sliderDisabledOpacity);
    return color;
}

// Where a position lies in the range: 0 at the minimum, 1 at the maximum. An empty range has no such place; its
// handle stays at the start.
double sliderFraction(QAbstractSlider const* slider, int position)
{
    // Taken in double: the span of a range as wide as int itself does not fit an int.
    double const span = static_cast<double>(slider->maximum()) - slider->minimum();
    if (span == 0)
        return 0.0;
    return (static_cast<double>(position) - slider->minimum()) / span;
}

// A value computed in double, truncated toward zero and kept inside int, so that the slider can bound it to its
// range; converting a double beyond int would be undefined.
int sliderTruncatedValue(double raw)
{
    return static_cast<int>(std::clamp(std::trunc(raw), static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

QSizeF pointsSize(double points)
{
    return QSizeF(static_cast<double>(DPIX(points)), static_cast<double>(DPIY(points)));
}

} // namespace

class Slider::Impl : public QObject
{
public:
    Impl(Slider* owner, std::shared_ptr<ui::common::theme::Theme> theme)
        : owner(owner), theme(std::move(theme)),
          trackWidth(owner->orientation() == Qt::Horizontal ? static_cast<double>(DPIY(2))
                                                            : static_cast<double>(DPIX(2))),
          handleSize(pointsSize(12)), hoverDotSize(pointsSize(8)), hoverHandleSize(pointsSize(10)),
          pressedHandleSize(pointsSize(10)), animatedSize(QSizeF(0, 0))
    {}

    bool horizontal() const { return owner->orientation() == Qt::Horizontal; }
    bool labelsShown() const { return showLabels && horizontal(); }

    double maxHandleWidth() const
    {
        return std::max({handleSize.width(), hoverHandleSize.width(), pressedHandleSize.width()});
    }
    double maxHandleHeight() const
    {
        return std::max({handleSize.height(), hoverHandleSize.height(), pressedHandleSize.height()});
    }

    // The thickness the track, the handle and its growth need across the slider.
    int band() const
    {
        double const handle = horizontal() ? maxHandleHeight() : maxHandleWidth();
        return std::max(static_cast<int>(std::ceil(handle)), static_cast<int>(std::ceil(trackWidth)));
    }

    QLineF fullTrack() const
    {
        QRect const cr = owner->contentsRect();
        int const b = band();
        if (horizontal()) {
            QPointF const origin(cr.left(), cr.top() + b / 2.0);
            return QLineF(origin, QPointF(cr.left() + cr.width(), origin.y()));
        }
        QPointF const origin(cr.left() + b / 2.0, cr.top());
        return QLineF(origin, QPointF(origin.x(), cr.top() + cr.height()));
    }

    // The line the handle's centre runs on: half a handle inside each end of the track.
    QLineF handleLine() const
    {
        QLineF line = fullTrack();
        double const handle = horizontal() ? maxHandleWidth() : maxHandleHeight();
        QPointF const shift = horizontal() ? QPointF(handle / 2, 0) : QPointF(0, handle / 2);
        line.translate(shift);
        if (!(qFuzzyCompare(line.p1().x(), line.p2().x()) && qFuzzyCompare(line.p1().y(), line.p2().y())))
            line.setLength(line.length() - handle);
        return line;
    }

    QPointF handleCentre(int position) const
    {
        QLineF const line = handleLine();
        return line.pointAt(sliderFraction(owner, position));
    }

    // A stroke with round caps that covers exactly A to B: the ends are pulled in by half the pen. A segment is
    // always drawn from its left or top end, so one that runs back (a handle before the start of the coloured
    // part) stays on the track's axis like every other.
    void drawSegment(QPainter& painter, QPointF a, QPointF b, QColor const& color) const
    {
        if (horizontal() ? b.x() < a.x() : b.y() < a.y())
            std::swap(a, b);
        QLineF line(a, b);
        double const length = line.length();
        // A stretch shorter than the pen lies under the handle; its rounded ends would stick out past it.
        if (length < trackWidth)
            return;
        QPointF const half = horizontal() ? QPointF(trackWidth / 2, 0) : QPointF(0, trackWidth / 2);
        line.translate(half);
        if (!line.isNull())
            line.setLength(length - trackWidth);
        painter.setPen(QPen(color, trackWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(line);
    }

    void drawTicksAndLabels(QPainter& painter, QLineF const& track) const
    {
        int constexpr labelCount = 4;
        static char const* const texts[labelCount] = {
            QT_TRANSLATE_NOOP("SliderLabels", "Off"), QT_TRANSLATE_NOOP("SliderLabels", "Low"),
            QT_TRANSLATE_NOOP("SliderLabels", "Medium"), QT_TRANSLATE_NOOP("SliderLabels", "High")};
        // The marks of a disabled slider fade with its track, or they would still read as a live scale.
        bool const enabled = owner->isEnabled();
        QColor const ticks = enabled ? tickColor : faded(tickColor);
        QColor const labels = enabled ? labelColor : faded(labelColor);
        QPen const tickPen(ticks, static_cast<double>(DPIX(tickWidth)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        double const inset = static_cast<double>(DPIX(tickInset));
        double const half = track.length() / (labelCount - 1) / 2;
        double const labelTop = track.p1().y() + static_cast<double>(DPIY(tickLength + labelGap));
        double const labelHeight = static_cast<double>(DPIY(100));
        painter.setFont(labelFont);
        for (int i = 0; i < labelCount; ++i) {
            double const t = static_cast<double>(i) / (labelCount - 1);
            QPointF tick = track.pointAt(t);
            if (i == 0)
                tick.rx() += inset;
            else if (i == labelCount - 1)
                tick.rx() -= inset;
            painter.setPen(tickPen);
            painter.drawLine(tick, tick + QPointF(0, static_cast<double>(DPIY(tickLength))));

            QRectF rect;
            Qt::Alignment alignment = Qt::AlignTop;
            if (i == 0) {
                rect = QRectF(tick.x(), labelTop, half, labelHeight);
                alignment |= Qt::AlignLeft;
            } else if (i == labelCount - 1) {
                rect = QRectF(tick.x() - half, labelTop, half, labelHeight);
                alignment |= Qt::AlignRight;
            } else {
                rect = QRectF(tick.x() - half, labelTop, 2 * half, labelHeight);
                alignment |= Qt::AlignHCenter;
            }
            painter.setPen(labels);
            painter.drawText(rect, static_cast<int>(alignment), QCoreApplication::translate("SliderLabels", texts[i]));
        }
    }

    void updateTheme()
    {
        std::shared_ptr<ui::common::theme::Theme> const current = theme ? theme : ui::common::currentTheme();
        if (!current)
            return;
        trackColor = current->icon().hover(0);
        trackColor.setAlphaF(0.3);
        subTrackColor = current->accent().normal(0);
        handleColor = current->accent().normal(0);
        dotColor = current->icon().hover(0);
        tickColor = trackColor;
        if (labelsShown()) {
            labelColor = current->text().disabled(0);
            labelFont = current->textFont();
            owner->updateGeometry();
        }
        owner->update();
    }

    QSizeF sizeForState() const
    {
        bool const hovered = owner->underMouse();
        if (handleIcon) {
            if (!owner->isEnabled())
                return handleSize;
            if (owner->isSliderDown())
                return pressedHandleSize;
            return hovered ? hoverHandleSize : handleSize;
        }
        return hovered ? hoverDotSize : QSizeF(0, 0);
    }

    void updateState()
    {
        animatedSize.transToValue(sizeForState(), sliderHandleAnimationMs);
        ui::common::VisualState state = ui::common::VisualState::normal;
        if (!owner->isEnabled())
            state = ui::common::VisualState::disabled;
        else if (owner->isSliderDown())
            state = ui::common::VisualState::pressed;
        else if (owner->underMouse())
            state = ui::common::VisualState::hover;
        if (state != visualState) {
            visualState = state;
            emit owner->changedState(state);
        }
    }

    void moveToPointer(QPoint const& pos)
    {
        QLineF const line = handleLine();
        double const distance = horizontal() ? pos.x() - line.p1().x() : pos.y() - line.p1().y();
        double const length = line.length();
        double const span = static_cast<double>(owner->maximum()) - owner->minimum();
        double const raw = length > 0 ? span * distance / length + owner->minimum() : owner->minimum();
        int const value = sliderTruncatedValue(raw);
        if (value != owner->sliderPosition()) {
            owner->setSliderPosition(value);
            owner->triggerAction(QAbstractSlider::SliderMove);
        }
    }

    void updateTooltipAnchor()
    {
        if (!tooltip)
            return;
        QLineF const line = handleLine();
        double const u = maxHandleWidth();
        double const h = maxHandleHeight();
        QPointF const centre = line.pointAt(sliderFraction(owner, owner->value()));
        double const x = centre.x() - u / 2;
        double const y = centre.y() - h / 2;
        tooltip->setAnchor(QRect(QPoint(qRound(x), qRound(y)), QPoint(qRound(x + u) - 1, qRound(y + h) - 1)));
    }

    void showTooltip(bool visible)
    {
        if (!tooltip)
            return;
        // The anchor follows value changes; the slider may have been laid out since the last one.
        if (visible)
            updateTooltipAnchor();
        tooltip->setVisible(visible);
    }

    Slider* owner;
    std::shared_ptr<ui::common::theme::Theme> theme;
    bool colorizeSubTrack = true;
    bool showLabels = false;
    double trackWidth;
    std::unique_ptr<ui::common::SvgIconRenderer> handleIcon;
    Tooltip* tooltip = nullptr;
    QSizeF handleSize;
    QSizeF hoverDotSize;
    QSizeF hoverHandleSize;
    QSizeF pressedHandleSize;
    QColor handleColor;
    QColor dotColor = Qt::white;
    QColor trackColor;
    QColor subTrackColor;
    double startSubTrackPoint = 0.0;
    QColor tickColor;
    // In points; tickWidth and tickInset across, tickLength and tickGap down.
    double tickWidth = 2.0;
    double tickLength = 5.0;
    double tickGap = 4.0;
    double tickInset = 2.0;
    QColor labelColor;
    QFont labelFont;
    double labelGap = 3.0;
    ui::helpers::animation::Size animatedSize;
    ui::common::VisualState visualState = ui::common::VisualState::normal;
};

Slider::Slider(bool withTooltip, bool withLabels, QWidget* parent)
    : Slider(std::shared_ptr<ui::common::theme::Theme>(), QString(), Qt::Horizontal, withTooltip, withLabels, parent)
{}

Slider::Slider(Qt::Orientation orientation, bool withTooltip, bool withLabels, QWidget* parent)
    : Slider(std::shared_ptr<ui::common::theme::Theme>(), QString(), orientation, withTooltip, withLabels, parent)
{}

Slider::Slider(QString const& handleIconPath, Qt::Orientation orientation, bool withTooltip, bool withLabels,
               QWidget* parent)
    : Slider(std::shared_ptr<ui::common::theme::Theme>(), handleIconPath, orientation, withTooltip, withLabels, parent)
{}

Slider::Slider(std::shared_ptr<ui::common::theme::Theme> theme, bool withTooltip, bool withLabels, QWidget* parent)
    : Slider(std::move(theme), QString(), Qt::Horizontal, withTooltip, withLabels, parent)
{}

Slider::Slider(std::shared_ptr<ui::common::theme::Theme> theme, Qt::Orientation orientation, bool withTooltip,
               bool withLabels, QWidget* parent)
    : Slider(std::move(theme), QString(), orientation, withTooltip, withLabels, parent)
{}

Slider::Slider(std::shared_ptr<ui::common::theme::Theme> theme, QString const& handleIconPath,
               Qt::Orientation orientation, bool withTooltip, bool withLabels, QWidget* parent)
    : QSlider(orientation, parent), d(std::make_unique<Impl>(this, std::move(theme)))
{
    connect(&d->animatedSize, &ui::helpers::animation::Size::valueChanged, this, qOverload<>(&QWidget::update));
    if (!handleIconPath.isEmpty()) {
        try {
            d->handleIcon = std::make_unique<ui::common::SvgIconRenderer>(handleIconPath);
        } catch (ui::common::SvgIconLoadError const&) {
            // An icon that cannot be read leaves the round handle.
        }
        if (d->handleIcon)
            d->animatedSize.setValue(d->hoverDotSize);
    }
    if (withTooltip) {
        d->tooltip = new Tooltip(Qt::TopEdge, this);
        connect(this, &QAbstractSlider::valueChanged, d.get(), [this] { d->updateTooltipAnchor(); });
    }
    if (orientation == Qt::Horizontal)
        d->showLabels = withLabels;
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->updateTheme(); });
    d->updateTheme();
}

Slider::~Slider() = default;

void Slider::setColorizeSubTrack(bool colorize)
{
    if (d->colorizeSubTrack == colorize)
        return;
    d->colorizeSubTrack = colorize;
    update();
}

void Slider::setStartSubTrackPoint(double fraction)
{
    d->startSubTrackPoint = fraction;
}

void Slider::setTrackWidth(int width)
{
    if (qFuzzyCompare(d->trackWidth, static_cast<double>(width)))
        return;
    d->trackWidth = width;
    update();
}

void Slider::setHandleStatesSize(QSizeF const& normal, QSizeF const& hover, QSizeF const& pressed)
{
    d->handleSize = normal;
    d->hoverHandleSize = hover;
    d->pressedHandleSize = pressed;
    d->animatedSize.setValue(d->sizeForState());
    updateGeometry();
    update();
}

double Slider::valueF() const
{
    return sliderFraction(this, value());
}

void Slider::setValueF(double fraction)
{
    // No value stands for "not a number".
    if (std::isnan(fraction))
        return;
    double const span = static_cast<double>(maximum()) - minimum();
    setValue(sliderTruncatedValue(span * fraction + minimum()));
}

ui::common::VisualState Slider::visualState() const
{
    return d->visualState;
}

bool Slider::hasTooltip() const
{
    return d->tooltip != nullptr;
}

QSize Slider::sizeHint() const
{
    int const trackCeil = static_cast<int>(std::ceil(d->trackWidth));
    int const width = std::max(static_cast<int>(std::ceil(d->maxHandleWidth())), trackCeil);
    int height = std::max(static_cast<int>(std::ceil(d->maxHandleHeight())), trackCeil);
    if (d->labelsShown()) {
        // A font given in points has no pixel size of its own (-1); the marks would be cut off by the hint.
        int pixels = d->labelFont.pixelSize();
        if (pixels < 0)
            pixels = QFontInfo(d->labelFont).pixelSize();
        double const extra = d->trackWidth / 2 + static_cast<double>(DPIY(9)) - height / 2.0 +
                             static_cast<double>(DPIY(3)) + pixels + static_cast<double>(DPIY(1));
        height += static_cast<int>(std::ceil(extra));
    }
    return QSize(width, height);
}

QSize Slider::minimumSizeHint() const
{
    return sizeHint();
}

bool Slider::event(QEvent* event)
{
    if (d->tooltip) {
        if (event->type() == QEvent::ToolTipChange) {
            d->tooltip->setTooltip(toolTip());
            return true;
        }
        if (event->type() == QEvent::ToolTip)
            return true;
    }
    // The mark texts are translated as they are drawn.
    if (event->type() == QEvent::LanguageChange)
        update();
    return QSlider::event(event);
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    setSliderDown(true);
    d->moveToPointer(event->pos());
    update();
    d->updateState();
}

void Slider::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    setSliderDown(event->buttons() != Qt::NoButton);
    update();
    d->updateState();
}

void Slider::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    event->accept();
    d->moveToPointer(event->pos());
    update();
    d->updateState();
}

void Slider::enterEvent(QEvent* event)
{
    QSlider::enterEvent(event);
    d->showTooltip(isVisible());
    d->updateState();
}

void Slider::leaveEvent(QEvent* event)
{
    QSlider::leaveEvent(event);
    d->showTooltip(false);
    d->updateState();
    emit mouseLeavedSlider(event);
}

void Slider::showEvent(QShowEvent* event)
{
    QSlider::showEvent(event);
    if (underMouse())
        d->showTooltip(true);
}

void Slider::hideEvent(QHideEvent* event)
{
    QSlider::hideEvent(event);
    d->showTooltip(false);
}

void Slider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    // A disabled slider keeps its shape and its theme's colours, faded, so that it never reads as one to drag.
    bool const enabled = isEnabled();
    QColor const trackColor = enabled ? d->trackColor : faded(d->trackColor);
    QColor const subTrackColor = enabled ? d->subTrackColor : faded(d->subTrackColor);
    QColor const handleColor = enabled ? d->handleColor : faded(d->handleColor);

    QLineF const track = d->fullTrack();
    d->drawSegment(painter, track.p1(), track.p2(), trackColor);

    QPointF const handle = d->handleCentre(sliderPosition());
    if (d->colorizeSubTrack)
        d->drawSegment(painter, track.pointAt(d->startSubTrackPoint), handle, subTrackColor);

    if (d->labelsShown())
        d->drawTicksAndLabels(painter, track.translated(0, static_cast<double>(DPIY(d->tickGap))));

    QSizeF const size = d->animatedSize.currentValue();
    if (d->handleIcon) {
        QRectF const rect(handle.x() - size.width() / 2, handle.y() - size.height() / 2, size.width(), size.height());
        d->handleIcon->renderF(&painter, rect, ui::common::State(0, d->visualState));
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(handleColor);
    painter.drawEllipse(handle, d->handleSize.width() / 2, d->handleSize.height() / 2);
    if (size.width() > 0 && size.height() > 0) {
        painter.setBrush(enabled ? d->dotColor : faded(d->dotColor));
        painter.drawEllipse(handle, size.width() / 2, size.height() / 2);
    }
}

} // namespace ui::controls

#include "moc_slider.cpp"
