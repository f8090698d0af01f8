#pragma once

// Menus used with the keys, as a person who does not reach for the pointer uses them.

#include <QApplication>
#include <QMenu>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>

namespace test_support {

// The menu window that is open and shown, or null.
inline QMenu* openMenu()
{
    auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() ? menu : nullptr;
}

// Moves the keyboard selection of the menu to the entry with the text; false when no step down reaches it.
inline bool selectByKeys(QMenu* menu, QString const& text)
{
    for (int step = 0; step <= menu->actions().size(); ++step) {
        if (menu->activeAction() && menu->activeAction()->text() == text)
            return true;
        QTest::keyClick(menu, Qt::Key_Down);
    }
    return menu->activeAction() && menu->activeAction()->text() == text;
}

// Whether a popup opened while `act` ran (with whatever events it lets through); one that opens is closed at once,
// so that its modal call returns.
inline bool popupOpenedWhile(std::function<void()> const& act)
{
    bool opened = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&opened] {
        if (QWidget* const popup = QApplication::activePopupWidget()) {
            opened = true;
            popup->close();
        }
    });
    poll.start();
    act();
    return opened;
}

} // namespace test_support
