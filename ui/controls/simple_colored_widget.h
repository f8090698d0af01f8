#pragma once

#include <QColor>
#include <QWidget>

namespace ui::controls {

// The base of the plain containers that have a solid background. It paints its colour under everything else; a
// subclass assigns the colour (typically when the theme changes) and calls update() itself, or its owner sets it
// with setColor.
class SimpleColoredWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SimpleColoredWidget(QWidget* parent = nullptr);
    ~SimpleColoredWidget() override;

    // Takes the colour and repaints.
    void setColor(QColor const& value);

protected:
    // A subclass that paints as well calls this first and draws over the background.
    void paintEvent(QPaintEvent* event) override;

    QColor color = Qt::white;
};

} // namespace ui::controls
