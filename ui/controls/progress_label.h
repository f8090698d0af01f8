#pragma once

#include <QWidget>

class QFont;

namespace ui::controls {

// The playing position of a media item as two adjacent texts: the elapsed time, then " / " and the total time,
// each as hours, minutes and seconds ("0:01:05 / 0:03:20").
class ProgressLabel : public QWidget
{
public:
    explicit ProgressLabel(QWidget* parent = nullptr);
    ~ProgressLabel() override;

    // The item's length in milliseconds.
    void setDuration(unsigned int duration);
    unsigned int duration() const;
    // The played share of the item, 0 to 1.
    void setProgress(double progress);
    double progress() const;
    // Both texts take the font; it hides QWidget::setFont, which the texts would not follow.
    void setFont(QFont const& font);

private:
    struct Impl;
    Impl* d;
};

} // namespace ui::controls
