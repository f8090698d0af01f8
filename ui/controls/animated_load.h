#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

// A waiting mark: a ring that fades from the accent colour to transparent and turns once a second while it is
// visible. It has nothing to set; showing and hiding it starts and stops it.
class AnimatedLoad : public QWidget
{
    Q_OBJECT

public:
    explicit AnimatedLoad(QWidget* parent = nullptr);
    ~AnimatedLoad() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
