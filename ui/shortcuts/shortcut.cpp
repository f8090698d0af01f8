#include "ui/shortcuts/shortcut.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace ui::shortcuts {

struct AppShortcutManager::Impl
{
    std::vector<Shortcut*> clients;
};

AppShortcutManager::AppShortcutManager() : d(std::make_unique<Impl>()) {}

AppShortcutManager::~AppShortcutManager() = default;

AppShortcutManager* AppShortcutManager::instance()
{
    static AppShortcutManager manager;
    return &manager;
}

void AppShortcutManager::trigger(AppShortcut shortcut, int index)
{
    // A slot may destroy shortcut objects, this one included: walk a guarded copy.
    std::vector<QPointer<Shortcut>> matching;
    for (Shortcut* client : d->clients)
        if (client->shortcut() == shortcut && client->index() == index)
            matching.emplace_back(client);
    for (QPointer<Shortcut> const& client : matching)
        if (client)
            emit client->triggered();
}

void AppShortcutManager::add(Shortcut* client)
{
    d->clients.push_back(client);
}

void AppShortcutManager::remove(Shortcut* client)
{
    d->clients.erase(std::remove(d->clients.begin(), d->clients.end(), client), d->clients.end());
}

Shortcut::Shortcut(AppShortcut shortcut, int index) : m_shortcut(shortcut), m_index(index)
{
    AppShortcutManager::instance()->add(this);
}

Shortcut::~Shortcut()
{
    AppShortcutManager::instance()->remove(this);
}

AppShortcut Shortcut::shortcut() const
{
    return m_shortcut;
}

int Shortcut::index() const
{
    return m_index;
}

} // namespace ui::shortcuts
