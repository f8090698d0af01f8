#pragma once

// Typing into a widget as a keyboard layout delivers it: key by key with the typed text, so that letters without a
// key code of their own (accented, CJK) arrive as they would from a person.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace test_support {

inline void typeCharacters(QWidget* widget, QString const& text)
{
    widget->setFocus();
    QApplication::processEvents();
    for (QChar const ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace test_support
