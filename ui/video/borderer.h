#pragma once

#include <QColor>
#include <QSize>

#include <memory>

class QPainter;
class QPixmap;
class QRect;

namespace ui::video {

// Paints the outline of a scene box: a thin border with rounded corners, and the corner areas outside the rounded
// rectangle in the fill colour, so the picture below shows rounded corners on the panel's background. The picture
// depends only on the size and the two colours, so it comes from a process-wide cache shared by every outline of
// that size and colour pair, and leaves the cache with its last holder.
class Borderer
{
public:
    Borderer();
    ~Borderer();
    Borderer(Borderer const&);
    Borderer& operator=(Borderer const&);

    void apply(QPainter* painter, QRect const& rect, QColor const& border, QColor const& fill);
    // The fill is the current theme's middle background.
    void apply(QPainter* painter, QRect const& rect, QColor const& border);

    // The pixmap held since the last drawing; empty before it or after a size that cannot be drawn.
    std::shared_ptr<QPixmap> pixmap() const;

    // Number of pixmaps the process-wide cache holds at the moment.
    static int cachedPixmapCount();

private:
    QColor borderColor;
    QColor fillColor;
    QSize size{-1, -1};
    std::shared_ptr<QPixmap> current;
};

} // namespace ui::video
