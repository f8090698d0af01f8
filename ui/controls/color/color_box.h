#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

// One colour in a bordered rounded box, translucency shown over a checkerboard; reports every mouse-button release
// over it. Its size and cursor are the user's to set.
class ColorBox : public QWidget
{
    Q_OBJECT

public:
    explicit ColorBox(QWidget* parent = nullptr);
    ~ColorBox() override;

    // Repaints also for the colour already shown.
    void setColor(QColor const& color);
    QColor color() const;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
