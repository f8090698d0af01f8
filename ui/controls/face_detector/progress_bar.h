#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls::face_detector {

// A flat pill-shaped progress bar: a light grey track and a cyan fill that grows from the left.
class ProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent = nullptr);
    ~ProgressBar() override;

    // The fraction done, kept within 0 and 1; the bar repaints before this returns.
    void setProgress(double progress);
    double progress() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawBackGroundProgressLine(QPainter& painter);
    void drawForeGroundProgressLine(QPainter& painter);

    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace ui::controls::face_detector
