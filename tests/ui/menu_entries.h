#pragma once

// What an open menu window holds, read from its actions.

#include <QAction>
#include <QStringList>
#include <QWidget>

namespace test_support {

// The entries' texts, an empty text for a separator.
inline QStringList menuTexts(QWidget const* window)
{
    QStringList result;
    for (QAction const* const action : window->actions())
        result << (action->isSeparator() ? QString() : action->text());
    return result;
}

// The entry with that text; null when there is none.
inline QAction* menuEntry(QWidget const* window, QString const& text)
{
    for (QAction* const action : window->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace test_support
