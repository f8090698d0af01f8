#pragma once

#include <QWidget>

#include <memory>

namespace ui::common {

// A thin progress line in the theme's colours that shows its tooltip in a balloon above its middle while the
// pointer is over it, and reports clicks.
class ProgressWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressWidget(QWidget* parent = nullptr);
    ~ProgressWidget() override;

    // Clamped to 0 to 1.
    void setProgress(double progress);
    double progress() const;
    // The new text shows from the next pointer move.
    void setTooltip(QString const& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common
