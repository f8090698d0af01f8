#pragma once

#include <memory>

class QColor;
class QFont;
class QPainter;
class QRect;
class QSize;
class QString;

namespace ui::common {

// A one-line text wider than its place, shown through a window that the owner moves along it: at 0 the text's
// start shows, at 1 its end. A text that fits shows whole at the left edge.
class RunningTextRenderer
{
public:
    RunningTextRenderer();
    ~RunningTextRenderer();

    RunningTextRenderer(RunningTextRenderer const&) = delete;
    RunningTextRenderer& operator=(RunningTextRenderer const&) = delete;

    void setText(QString const& text);
    QString text() const;
    void setFont(QFont const& font);
    QFont font() const;
    void setTextColor(QColor const& color);
    QColor textColor() const;

    // The scroll position, held within 0 to 1; the owner repaints.
    void setValue(double value);

    // The whole text's size.
    QSize boundingSize() const;
    void render(QPainter& painter, QRect const& rect);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common
