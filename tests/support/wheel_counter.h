#pragma once

#include <QWheelEvent>
#include <QWidget>

namespace test_support {

// A parent that counts the wheel turns its children leave to it (a scroll area, a list or a field that does not
// take the turn passes it on).
class WheelCounter : public QWidget
{
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        event->accept();
    }
};

} // namespace test_support
