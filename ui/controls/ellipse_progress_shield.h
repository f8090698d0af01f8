#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

// A round progress mark of 40 by 40 points in the middle of the widget, over a dimmed area.
class EllipseProgressShield : public QWidget
{
public:
    EllipseProgressShield();
    ~EllipseProgressShield() override;

    // Taken as given; the renderer draws values from 0 to 1.
    void setProgress(double progress);
    double progress() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace ui::controls
