#pragma once

#include <memory>

class QPainter;
class QRect;
class QRectF;
class QSize;
class QString;

namespace ui::common {
enum class VisualState : int;
}

namespace ui::common::theme {

class ColorMap;

// One themed icon file drawn in one visual state. The file carries placeholders ("&icons&", "&accent::normal&")
// in place of colours; they are filled from the colour map, and filled again after every change of the map, so
// that an icon follows theme switches without being rebuilt.
//
// A file that is missing or cannot be read is logged once, here; such a renderer, like one over a file that is
// not SVG, draws nothing and reports the size (-1, -1).
class SvgRenderer
{
public:
    SvgRenderer(QString const& path, std::shared_ptr<ColorMap> colorMap, VisualState visualState);
    ~SvgRenderer();

    SvgRenderer(SvgRenderer const&) = delete;
    SvgRenderer& operator=(SvgRenderer const&) = delete;

    // The design size of the document; (-1, -1) when the file yields none.
    QSize size() const;
    // Stretches the document over the rectangle through a raster of the last drawing, redrawn only when the
    // colours or the logical size have changed since.
    void render(QPainter* painter, QRect const& rect);
    // Draws the document straight into the fractional rectangle, with no raster in between.
    void renderF(QPainter* painter, QRectF const& rect);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common::theme
