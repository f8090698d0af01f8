#pragma once

#include <QWidget>

class QMargins;

namespace ui::controls {

// Scrolls one content widget vertically. The content always takes the viewport's width (within its own minimum and
// maximum) and its own height; while it is taller than the viewport, a thin scroll bar is shown over the area's
// right edge, on top of the content. A plain widget, not a QAbstractScrollArea.
class ScrollArea : public QWidget
{
    Q_OBJECT

public:
    explicit ScrollArea(QWidget* parent = nullptr);
    ~ScrollArea() override;

    // The previous content is deleted. The area owns the new one; a content never resized explicitly starts at its
    // size hint, and the view goes back to the top.
    void setWidget(QWidget* widget);
    QWidget* widget() const;
    // The scroll bar's contents margins, which narrow its drawn handle.
    void setScrollBarMargins(QMargins const& margins);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::controls
