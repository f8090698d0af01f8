#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

// One swatch of a colour store: a small rounded square of its colour that grows while the pointer is over it.
// A removable swatch shows a remove button in its corner while hovered.
class ColorItem : public QWidget
{
    Q_OBJECT

public:
    ColorItem(int id, QColor const& color, bool removable, QWidget* parent = nullptr);
    ~ColorItem() override;

    int id() const;
    QColor color() const;
    bool isRemovable() const;

signals:
    void colorClicked(QColor const& color);
    void needRemoveItem(int id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
