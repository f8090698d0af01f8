/*
 * Draws the hue, saturation and lightness strips, each a painted scale with a Curve laid over it,
 * and converts between the curve's lower and upper bounds and a filter's center and tolerance. All
 * positions are fractions of the strip's width. Hue is circular, so its strip also keeps a view
 * offset that rotates the scale until the selected range fits without crossing an edge; what the
 * curve holds is hue plus offset. HsvChannels stacks the strips, passes their changes on and tints
 * the saturation strip with the hue center.
 */
#include "ui/tools/virtual_background/chromakey/hsl/channels.h"

#include "ui/common/types/dpi.h"
#include "ui/tools/virtual_background/chromakey/hsl/curve.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui::tools::virtual_background::chromakey::hsl {

namespace {

QString translated(char const* text)
{
    return QCoreApplication::translate("Chromakey", text);
}

// "Title: 36°": the value as a whole number, cut toward zero. Values computed from fractions land a hair below
// the whole number they stand for (360 * (0.5 - 0.4) is 35.99...), so that hair is given back before the cut.
QString balloonText(char const* title, double value, QString const& unit)
{
    double const nudged = value + (value < 0.0 ? -1e-9 : 1e-9);
    return translated(title) + QStringLiteral(": ") + QString::number(static_cast<long long>(std::trunc(nudged))) +
           unit;
}

// The band the strips paint their scale into; the rest, below it, is the room of the bottom points.
QRect bandOf(QWidget const* strip)
{
    // If each unit is one pixel, a strip 24 high gets a band of 24 - 5 + 2 = 21.
    double const height = double(strip->height()) - double(5_dpx) + double(2_dpy);
    return QRect(0, 0, strip->width(), static_cast<int>(height));
}

QPixmap hueScale(int saturation)
{
    QPixmap pixmap(720, 40);
    QLinearGradient gradient(0.0, 0.0, 720.0, 0.0);
    // Places a stop every 5 degrees, so hue 120 lies at a third of the width, pixel 240. The loop
    // ends at 355 because fromHsl() rejects 360; past the last stop the gradient keeps that stop's
    // colour.
    for (int hue = 0; hue < 360; hue += 5)
        gradient.setColorAt(hue / 360.0, QColor::fromHsl(hue, saturation, 125, 255));
    QPainter painter(&pixmap);
    painter.fillRect(pixmap.rect(), gradient);
    return pixmap;
}

QHBoxLayout* layerLayout(QWidget* owner)
{
    auto* const layout = new QHBoxLayout(owner);
    // Without margins the curve covers its strip exactly, which lets Hue use mouse positions
    // coming through the curve as its own.
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

void setBounds(Curve* curve, double center, double tolerance, double leftSoftness, double rightSoftness)
{
    // Center 0.5 with tolerance 0.2 becomes the bounds 0.4 and 0.6.
    curve->setTolerance(center - tolerance / 2.0, center + tolerance / 2.0);
    curve->setSoft(leftSoftness, rightSoftness);
}

// The inverse of setBounds(): bounds 0.4 and 0.6 give center 0.5 and tolerance 0.2. The center and
// tolerance pointers may be null; the softness pointers go to getSoft() as they are.
void readBounds(Curve const* curve, double* center, double* tolerance, double* leftSoftness, double* rightSoftness)
{
    double lower = 0.0;
    double upper = 0.0;
    curve->getTolerance(&lower, &upper);
    if (center)
        *center = (lower + upper) / 2.0;
    if (tolerance)
        *tolerance = upper - lower;
    curve->getSoft(leftSoftness, rightSoftness);
}

// The balloons of the saturation and lightness strips, in per cent.
TooltipHandler percentHandler(Curve const* curve)
{
    // Reads the curve anew on each call, so the balloon follows a drag. The handler holds a plain
    // pointer and must not be used after the curve is gone. A lower bound of 0.25 at index 1 reads
    // "Left: 25%".
    return [curve](int index) {
        double lower = 0.0;
        double upper = 0.0;
        double left = 0.0;
        double right = 0.0;
        curve->getTolerance(&lower, &upper);
        curve->getSoft(&left, &right);
        QString const percent = QStringLiteral("%");
        switch (index) {
        case 0:
            return balloonText("Left softness", 100.0 * left, percent);
        case 1:
            return balloonText("Left", 100.0 * lower, percent);
        case 2:
            return balloonText("Right", 100.0 * upper, percent);
        case 3:
            return balloonText("Right softness", 100.0 * right, percent);
        default:
            return QString();
        }
    };
}

} // namespace

class Hue::Impl
{
public:
    // Both scales are rendered once and reused at every paint. The pale one, for the disabled
    // strip, has a fifth of the full saturation (51 of 255).
    Impl() : vivid(hueScale(255)), pale(hueScale(51)) {}

    // Rotation of the scale as a fraction of a turn, kept from 0 up to but not including 1. A hue
    // h appears at h + offset, wrapped.
    double offset = 0.0;
    bool panning = false;
    // Pointer position at the last press or move; each move is measured from it.
    int lastX = 0;
    QPixmap const vivid;
    QPixmap const pale;
    Curve* curve = nullptr;
};

Hue::Hue(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    setAttribute(Qt::WA_MouseTracking);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->curve = new Curve(this);
    layerLayout(this)->addWidget(d->curve);
    Curve const* const curve = d->curve;
    d->curve->setTooltipHandler([curve](int index) {
        double lower = 0.0;
        double upper = 0.0;
        double left = 0.0;
        double right = 0.0;
        curve->getTolerance(&lower, &upper);
        curve->getSoft(&left, &right);
        QString const degree(QChar(0x00B0));
        switch (index) {
        case 0:
            return balloonText("Left softness", 360.0 * left, degree);
        case 1:
        // Either bound shows the width of the range: its own position includes the view offset and
        // is not a hue by itself.
        case 2:
            return balloonText("Tolerance", 360.0 * (upper - lower), degree);
        case 3:
            return balloonText("Right softness", 360.0 * right, degree);
        default:
            return QString();
        }
    });
    connect(d->curve, &Curve::curveModified, this, &Hue::curveModified);
}

Hue::~Hue() = default;

// Rotates the view just enough for the range to fit. With offset 0, center 0.05 and tolerance 0.2,
// the range would start at -0.05; the offset becomes 0.05 and the bounds 0 and 0.2, so getCurve()
// still yields 0.1 - 0.05 = 0.05.
void Hue::setCurve(double center, double tolerance, double leftSoftness, double rightSoftness)
{
    // During a pan the drag owns curve and offset; a value set now would make both jump under the
    // pointer.
    if (d->panning)
        return;
    double const half = tolerance / 2.0;
    double const oldOffset = d->offset;
    double offset = d->offset;
    double position = center + offset;
    // Wraps onto the circle: -0.25 becomes 0.75.
    position -= std::floor(position);
    double lower = position - half;
    double upper = position + half;
    if (position - half < 0.0) {
        offset += half - position;
        lower = 0.0;
        upper = tolerance;
        // A range wider than the strip cannot fit, so it is aligned to the right edge instead.
        // Tolerance 1.2 gives the bounds -0.2 and 1, and the offset moves back by the same 0.2.
        if (tolerance > 1.0) {
            offset -= tolerance - 1.0;
            lower = 1.0 - tolerance;
            upper = 1.0;
        }
    } else if (position + half > 1.0) {
        // Mirror case at the right edge: center 0.95 with tolerance 0.2 and offset 0 gives the
        // bounds 0.8 and 1 and the offset -0.05, stored as 0.95.
        offset -= position + half - 1.0;
        lower = 1.0 - tolerance;
        upper = 1.0;
    }
    d->offset = offset - std::floor(offset);
    d->curve->setTolerance(lower, upper);
    d->curve->setSoft(leftSoftness, rightSoftness);
    // The painted scale depends on the offset, not on the bounds, so an unchanged offset needs no
    // repaint of the strip.
    if (d->offset != oldOffset)
        update();
}

void Hue::getCurve(double* center, double* tolerance, double* leftSoftness, double* rightSoftness) const
{
    readBounds(d->curve, center, tolerance, leftSoftness, rightSoftness);
    // Takes the view rotation out again. The result is not wrapped: position 0.2 with offset 0.5
    // gives -0.3, the same hue as 0.7.
    if (center)
        *center -= d->offset;
}

double Hue::viewOffset() const
{
    return d->offset;
}

bool Hue::isPanning() const
{
    return d->panning;
}

Curve* Hue::curve() const
{
    return d->curve;
}

void Hue::mousePressEvent(QMouseEvent* event)
{
    // Ignoring the event lets it travel on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    d->lastX = qRound(event->localPos().x());
    d->panning = true;
    setCursor(Qt::BlankCursor);
    event->accept();
}

void Hue::mouseReleaseEvent(QMouseEvent* event)
{
    if (!d->panning || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    d->panning = false;
    setCursor(Qt::ArrowCursor);
    event->accept();
}

// Pans the view, not the setting: bounds and offset move by the same delta, so their difference,
// the selected hue, stays the same up to a full turn. On a strip 200 wide, 10 pixels move both by
// 0.05.
void Hue::mouseMoveEvent(QMouseEvent* event)
{
    if (!d->panning || width() <= 0) {
        event->ignore();
        return;
    }
    // Positions seen through the control arrive in its coordinates, which are the strip's: all layers share one
    // geometry.
    int const x = qRound(event->localPos().x());
    double delta = double(x - d->lastX) / width();
    // Updated even when the step is cut below, so after pushing against an edge the range follows
    // at once when the pointer turns back.
    d->lastX = x;
    double lower = 0.0;
    double upper = 0.0;
    d->curve->getTolerance(&lower, &upper);
    // Cuts the step so the range stops at the edge: with the lower bound at 0.02, a step of -0.05
    // becomes -0.02. A bound already outside gives a step of 0.
    if (delta < 0.0 && lower + delta < 0.0)
        delta = -std::max(0.0, lower);
    if (delta > 0.0 && upper + delta > 1.0)
        delta = 1.0 - std::min(1.0, upper);
    d->curve->setTolerance(lower + delta, upper + delta);
    double const offset = d->offset + delta;
    d->offset = offset - std::floor(offset);
    update();
    event->accept();
}

void Hue::paintEvent(QPaintEvent*)
{
    QRect const band = bandOf(this);
    QPainter painter(this);
    painter.setClipRect(band);
    QPixmap const& scale = isEnabled() ? d->vivid : d->pale;
    double const w = width();
    double const shift = (d->offset - std::floor(d->offset)) * w;
    int const height = band.height();
    painter.drawPixmap(QRect(static_cast<int>(shift), 0, width(), height), scale);
    // The second copy fills the gap left of the first. With width 200 and shift 50.5 the copies
    // start at 50 and, cut toward zero, at -149; they overlap by a pixel and leave no seam.
    double const wrapped = shift < 0.0 ? shift + w : shift - w;
    painter.drawPixmap(QRect(static_cast<int>(wrapped), 0, width(), height), scale);
}

Saturation::Saturation(QWidget* parent) : QWidget(parent), m_curve(new Curve(this))
{
    layerLayout(this)->addWidget(m_curve);
    m_curve->setTooltipHandler(percentHandler(m_curve));
    connect(m_curve, &Curve::curveModified, this, &Saturation::curveModified);
}

Saturation::~Saturation() = default;

// Saturation does not wrap, so the bounds are passed on without fitting: center 0.05 with
// tolerance 0.2 asks for -0.05 to 0.15.
void Saturation::setCurve(double center, double tolerance, double leftSoftness, double rightSoftness)
{
    setBounds(m_curve, center, tolerance, leftSoftness, rightSoftness);
}

void Saturation::getCurve(double* center, double* tolerance, double* leftSoftness, double* rightSoftness) const
{
    readBounds(m_curve, center, tolerance, leftSoftness, rightSoftness);
}

void Saturation::setHue(double hue)
{
    // The hue center may arrive negative, while fromHslF() takes fractions from 0 to 1; -0.3
    // becomes 0.7.
    m_hue = hue - std::floor(hue);
    update();
}

double Saturation::hue() const
{
    return m_hue;
}

Curve* Saturation::curve() const
{
    return m_curve;
}

void Saturation::paintEvent(QPaintEvent*)
{
    QLinearGradient gradient(0.0, 0.0, width(), 0.0);
    gradient.setColorAt(0.0, QColor::fromHslF(m_hue, 0.0, 0.5, 1.0));
    // The disabled strip ends at a fifth of the saturation, the same ratio as the pale hue scale.
    gradient.setColorAt(1.0, QColor::fromHslF(m_hue, isEnabled() ? 1.0 : 0.2, 0.5, 1.0));
    QPainter painter(this);
    painter.fillRect(bandOf(this), gradient);
}

Lightness::Lightness(QWidget* parent) : QWidget(parent), m_curve(new Curve(this))
{
    QHBoxLayout* const layout = layerLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_curve);
    m_curve->setTooltipHandler(percentHandler(m_curve));
    connect(m_curve, &Curve::curveModified, this, &Lightness::curveModified);
}

Lightness::~Lightness() = default;

void Lightness::setCurve(double center, double tolerance, double leftSoftness, double rightSoftness)
{
    setBounds(m_curve, center, tolerance, leftSoftness, rightSoftness);
}

void Lightness::getCurve(double* center, double* tolerance, double* leftSoftness, double* rightSoftness) const
{
    readBounds(m_curve, center, tolerance, leftSoftness, rightSoftness);
}

Curve* Lightness::curve() const
{
    return m_curve;
}

void Lightness::paintEvent(QPaintEvent*)
{
    QLinearGradient gradient(0.0, 0.0, width(), 0.0);
    // When disabled, the dark end is raised to a lighter grey, which flattens the scale; the
    // bright end stays.
    gradient.setColorAt(0.0, isEnabled() ? QColor(62, 62, 62) : QColor(100, 100, 100));
    gradient.setColorAt(1.0, QColor(200, 200, 200));
    QPainter painter(this);
    painter.fillRect(bandOf(this), gradient);
}

HsvChannels::HsvChannels(QWidget* parent)
    : QWidget(parent), m_hue(new Hue(this)), m_saturation(new Saturation(this)), m_lightness(new Lightness(this))
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4_dpy);
    for (QWidget* const strip :
         {static_cast<QWidget*>(m_hue), static_cast<QWidget*>(m_saturation), static_cast<QWidget*>(m_lightness)}) {
        strip->setFixedHeight(24_dpy);
        layout->addWidget(strip);
    }
    // Hue goes through a slot because the saturation tint must follow it; the other two are
    // forwarded signal to signal.
    connect(m_hue, &Hue::curveModified, this, &HsvChannels::onHueCurveModified);
    connect(m_saturation, &Saturation::curveModified, this, &HsvChannels::saturationChanged);
    connect(m_lightness, &Lightness::curveModified, this, &HsvChannels::luminanceChanged);
}

HsvChannels::~HsvChannels() = default;

void HsvChannels::setHue(Filter const& filter)
{
    m_hue->setCurve(filter.center, filter.tolerance, filter.leftSoftness, filter.rightSoftness);
    // Uses the filter's own center, so the tint does not depend on the view offset.
    m_saturation->setHue(filter.center);
}

Filter HsvChannels::hue() const
{
    Filter filter;
    m_hue->getCurve(&filter.center, &filter.tolerance, &filter.leftSoftness, &filter.rightSoftness);
    return filter;
}

void HsvChannels::setSaturation(Filter const& filter)
{
    m_saturation->setCurve(filter.center, filter.tolerance, filter.leftSoftness, filter.rightSoftness);
}

Filter HsvChannels::saturation() const
{
    Filter filter;
    m_saturation->getCurve(&filter.center, &filter.tolerance, &filter.leftSoftness, &filter.rightSoftness);
    return filter;
}

void HsvChannels::setLuminance(Filter const& filter)
{
    m_lightness->setCurve(filter.center, filter.tolerance, filter.leftSoftness, filter.rightSoftness);
}

Filter HsvChannels::luminance() const
{
    Filter filter;
    m_lightness->getCurve(&filter.center, &filter.tolerance, &filter.leftSoftness, &filter.rightSoftness);
    return filter;
}

Hue* HsvChannels::hueStrip() const
{
    return m_hue;
}

Saturation* HsvChannels::saturationStrip() const
{
    return m_saturation;
}

Lightness* HsvChannels::lightnessStrip() const
{
    return m_lightness;
}

void HsvChannels::onHueCurveModified()
{
    Filter const filter = hue();
    // The tint is set before the signal goes out, so directly connected receivers find both strips
    // in agreement.
    m_saturation->setHue(filter.center);
    emit hueChanged();
}

} // namespace ui::tools::virtual_background::chromakey::hsl

#include "moc_channels.cpp"
