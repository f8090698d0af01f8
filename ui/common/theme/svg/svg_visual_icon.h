#pragma once

#include <QMap>

#include <memory>

class QPainter;
class QRect;
class QRectF;
class QSize;

namespace ui::common {
enum class VisualState : int;
}

namespace ui::common::theme {

class SvgRenderer;

// One logical state of a themed icon: a renderer for each visual state, and the visual state it draws in.
class SvgVisualIcon
{
public:
    explicit SvgVisualIcon(QMap<VisualState, std::shared_ptr<SvgRenderer>> const& renderers);
    ~SvgVisualIcon();

    SvgVisualIcon(SvgVisualIcon const&) = delete;
    SvgVisualIcon& operator=(SvgVisualIcon const&) = delete;

    // The current visual state's size; (-1, -1) when there is no renderer for it.
    QSize size() const;
    VisualState visualState() const;
    void setVisualState(VisualState visualState);
    // The current visual state's renderer draws; nothing is drawn when there is none for it.
    void render(QPainter* painter, QRect const& rect);
    void renderF(QPainter* painter, QRectF const& rect);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common::theme
