#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace test_support {

// Counts the paint events of the widgets it filters, for tests of what repaints a widget and what leaves it alone.
class PaintCounter : public QObject
{
public:
    PaintCounter() = default;
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }

    int paints = 0;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace test_support
