#pragma once

#include <QColor>
#include <QWidget>

namespace ui::dialogs::video_overlay::buttons {

// The audio button's level meter: a thin rounded column that rises from the bottom of the widget by the level (0 to
// 1; other values are kept to it) in its colour. A level below 0.0001 draws nothing. The setters only store; the
// owner repaints.
class EnergyBar : public QWidget
{
public:
    explicit EnergyBar(QWidget* parent = nullptr);
    ~EnergyBar() override;

    void setLevel(double level);
    double level() const;
    void setColor(QColor const& color);
    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_level = 0.0;
    QColor m_color;
};

} // namespace ui::dialogs::video_overlay::buttons
