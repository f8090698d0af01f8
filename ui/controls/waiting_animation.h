#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class QPainter;
class QRect;

namespace ui::controls {

// Twelve spokes of graded opacity around a centre; the strongest moves on one place every 70 ms while shown, and a
// hidden indicator keeps its place until shown again.
class WaitingAnimation : public QWidget
{
public:
    WaitingAnimation(QColor const& color, QWidget* parent = nullptr);
    ~WaitingAnimation() override;

    void setColor(QColor const& color);
    // Moves the spokes on by one place.
    void onTimeout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    QTimer m_timer;
    int m_step = 0;
};

// The spokes of the waiting indicator at a step (0 to 11) in the rectangle, for any painter: the spoke at the step
// is the faintest, the one before it the strongest.
void drawWaitingAnimation(QPainter* painter, QRect const& rect, int step, QColor const& color);

} // namespace ui::controls
