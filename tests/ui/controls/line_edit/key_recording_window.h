#pragma once

#include <QKeyEvent>
#include <QWidget>

#include <vector>

namespace test_support {

// A window that records the keys its fields leave alone; modifier keys pressed on their own (QTest presses them
// too) are left out.
class KeyRecordingWindow : public QWidget
{
public:
    std::vector<int> unusedKeys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        int const key = event->key();
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
            unusedKeys.push_back(key);
    }
};

} // namespace test_support
