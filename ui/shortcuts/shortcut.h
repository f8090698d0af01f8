#pragma once

#include "ui/shortcuts/app_shortcut.h"

#include <QObject>

#include <memory>

namespace ui::shortcuts {

class Shortcut;

// The registry of the live shortcut objects, which turns a matched key of a shortcut into their triggers.
class AppShortcutManager
{
public:
    static AppShortcutManager* instance();

    // Triggers every live shortcut object of the shortcut at that key index, in the order they were made.
    void trigger(AppShortcut shortcut, int index);

private:
    AppShortcutManager();
    ~AppShortcutManager();
    friend class Shortcut;
    void add(Shortcut* client);
    void remove(Shortcut* client);

    struct Impl;
    std::unique_ptr<Impl> d;
};

// Binds an action to one key of an application shortcut: triggered() comes when that key is pressed.
class Shortcut : public QObject
{
    Q_OBJECT

public:
    Shortcut(AppShortcut shortcut, int index);
    ~Shortcut() override;

    AppShortcut shortcut() const;
    int index() const;

signals:
    void triggered();

private:
    AppShortcut m_shortcut;
    int m_index;
};

} // namespace ui::shortcuts
