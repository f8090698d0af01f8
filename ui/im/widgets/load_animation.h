#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace ui::im {

// A small busy indicator: a coloured quarter arc turning over a light ring, one turn in 0.9 s. It turns only while
// shown and starts again from the top each time it is shown.
class LoadAnimation : public QWidget
{
    Q_OBJECT

public:
    LoadAnimation(QColor const& color, QWidget* parent);
    ~LoadAnimation() override;

    // The arc's angle in degrees, clockwise from three o'clock; for the tests and pictures.
    int angle() const;
    bool isTurning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void onTimeout();

private:
    QColor m_color;
    QTimer m_timer;
    int m_angle = 0;
};

} // namespace ui::im
