#pragma once

#include <memory>

class QPainter;
class QRect;

namespace ui::common {

// A circular progress mark over a picture: the picture is dimmed, and a light ring with a light pie growing inside
// it shows the progress.
class EllipseProgressRenderer
{
public:
    EllipseProgressRenderer();
    ~EllipseProgressRenderer();

    // progress runs from 0 to 1; the area is dimmed outside the ring and the pie.
    void renderProgress(QPainter& painter, QRect const& area, QRect const& ellipse, double progress) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common
