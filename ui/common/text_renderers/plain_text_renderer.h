#pragma once

#include <Qt>

#include <memory>

class QColor;
class QFont;
class QPainter;
class QRect;
class QSize;
class QString;

namespace ui::common {

// One text in one colour, painted into a rectangle from a pixmap that is remade only when the text, its look or
// the room it gets change; the text is laid out again only when it, its font, wrapping, alignment or width change. Text
// wider than the room is faded out at the edge it overflows, or elided; text taller than the room is faded out at the
// bottom or top.
class PlainTextRenderer
{
public:
    enum HUnboundMode
    {
        Fade = 0,
        Elide = 1,
    };

    PlainTextRenderer();
    ~PlainTextRenderer();

    PlainTextRenderer(PlainTextRenderer const&) = delete;
    PlainTextRenderer& operator=(PlainTextRenderer const&) = delete;

    void setText(QString const& text);
    QString text() const;
    void setFont(QFont const& font);
    QFont font() const;
    void setColor(QColor const& color);
    QColor color() const;
    void setWordWrap(bool wordWrap);
    bool wordWrap() const;
    // Left is added when no horizontal flag is given, top when no vertical one is.
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const;
    void setHUnboundMode(HUnboundMode mode);

    // The text's size when it may take maxWidth (no limit when negative).
    QSize boundingSize(int maxWidth) const;

    void render(QPainter* painter, QRect const& rect);
    // Whether the picture last made shows the text cut short with an ellipsis.
    bool isRenderedTextElided() const;
    // How many times render() laid the text out so far: once per text, font, wrapping, alignment and width, not
    // once per paint.
    int layouts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common
