#pragma once

#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace ui {
class PointingToolTip;
}

namespace ui::tools::virtual_background::chromakey::hsl {

// Turns a point's index (0 left softness, 1 lower tolerance bound, 2 upper tolerance bound, 3 right softness) into
// the balloon text shown while that point is dragged.
using TooltipHandler = std::function<QString(int)>;

// The interactive layer of one channel strip: a trapezoid key curve with four points in curve units (0.0 at the
// left end of the usable width, 1.0 at the right end). The two top points bound the fully keyed range, the two
// bottom ones set how far the key fades out below and above it. The points show while the pointer is over the
// control and follow the mouse while dragged; only a drag that changes a value emits curveModified(). A press
// beside the points is passed on to the strip.
class CurveControl : public QWidget
{
    Q_OBJECT

public:
    explicit CurveControl(QWidget* parent = nullptr);
    ~CurveControl() override;

    // The upper bound is capped at 1.0 and the lower one kept in 0.0 to the upper.
    void setTolerance(double lower, double upper);
    void getTolerance(double* lower, double* upper) const;
    // Negative widths become 0.
    void setSoft(double left, double right);
    void getSoft(double* left, double* right) const;
    // An empty handler hides the balloon and keeps it hidden.
    void setTooltipHandler(TooltipHandler handler);

    // The point boxes as drawn and hit-tested, in the order of the point indexes. Two tolerance points closer than
    // a box apart are drawn a box apart around their midpoint; the stored values keep theirs.
    std::array<QRectF, 4> pointBoxes() const;
    // The point under the pointer or being dragged, -1 for none.
    int activePoint() const;
    bool isDragging() const;
    bool isHovering() const;
    // The balloon's text and whether it shows.
    QString toolTipText() const;
    bool isToolTipVisible() const;

signals:
    void curveModified();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// One strip's curve line over the strip's background, with the control that takes the mouse above it; the three
// layers have one size.
class Curve : public QWidget
{
    Q_OBJECT

public:
    explicit Curve(QWidget* parent = nullptr);
    ~Curve() override;

    void setTolerance(double lower, double upper);
    void getTolerance(double* lower, double* upper) const;
    void setSoft(double left, double right);
    void getSoft(double* left, double* right) const;
    void setTooltipHandler(TooltipHandler handler);
    // The radius of a point, 5 dpx.
    double hotpointRadius() const;

    CurveControl* control() const;

signals:
    void curveModified();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CurveControl* const m_control;
};

} // namespace ui::tools::virtual_background::chromakey::hsl
