#pragma once

class QPainter;
class QRect;
class QRectF;
class QSize;

namespace ui::common {

class State;

// What a control draws its icon through, whichever kind of icon stands behind it: a theme's icon or one of the
// program's older built-in multi-state icons.
class ISvgIconRenderer
{
public:
    virtual ~ISvgIconRenderer() = default;

    // The number of logical states (ids) the icon has.
    virtual int availableStateCount() const = 0;
    // The icon's design size.
    virtual QSize size() const = 0;
    // Degrees, clockwise as QPainter rotates.
    virtual void setRotation(double degrees) = 0;
    virtual void render(QPainter* painter, QRect const& rect, State const& state) const = 0;
    virtual void renderF(QPainter* painter, QRectF const& rect, State const& state) const = 0;
};

} // namespace ui::common
