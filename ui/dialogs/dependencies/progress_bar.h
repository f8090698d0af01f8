#pragma once

#include <QWidget>

namespace ui::dialogs::dependencies {

// A thin pill-shaped progress bar: a muted track and an accent fill whose length follows a progress in [0, 1]. On
// request a lighter band sweeps across the fill every 1200 ms, without end.
class ProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent = nullptr);
    ~ProgressBar() override;

    // Clamped into [0, 1]; not-a-number counts as 0.
    void setProgress(double progress);
    double progress() const;

    // A second call while the sweep runs changes nothing.
    void startAnimation();
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::dialogs::dependencies
