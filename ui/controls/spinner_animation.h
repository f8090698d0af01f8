#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace ui::controls {

// A ring stroked with a colour sweep that fades to nothing, turning clockwise at a set number of rotations per
// minute. It turns only while shown: each showing starts from the same angle.
class SpinnerAnimation : public QWidget
{
public:
    // The caller places it.
    SpinnerAnimation();
    ~SpinnerAnimation() override;

    // Take effect at the next frame.
    void setRotationsPerMinute(double rotationsPerMinute);
    double rotationsPerMinute() const;
    void setLineThickness(double thickness);

    // The time in milliseconds the ring turns by; a monotonic clock unless a test runs it on a clock of its own.
    void setClock(std::function<qint64()> clock);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_rotationsPerMinute = 96.0;
    QColor m_color = QColor(0x40, 0x94, 0xF7);
    double m_lineThickness;
    int m_framesPerSecond = 30;
    QTimer m_timer;
    std::function<qint64()> m_clock;
    // When the present showing began on the clock; negative while hidden.
    qint64 m_shownAt = -1;
};

// The sweep's angle for a ring that has turned for the milliseconds: whole degrees, from 0 to -359.
int spinnerSweepAngle(qint64 elapsedMs, double rotationsPerMinute);

} // namespace ui::controls
