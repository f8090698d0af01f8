#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

// A divider line: the whole widget in the background colour, its contents rectangle in the fill colour, so that
// the contents margins decide the line's length and thickness. The setters only store the colour; it shows at the
// next repaint.
class Separator : public QWidget
{
public:
    explicit Separator(QWidget* parent = nullptr);
    ~Separator() override;

    QColor backgroundColor() const;
    void setBackgroundColor(QColor const& color);
    QColor fillColor() const;
    void setFillColor(QColor const& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
