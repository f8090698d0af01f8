#pragma once

#include "ui/shortcuts/shortcut.h"

namespace test_shortcuts {

// A shortcut client that counts its triggers, registered by the test itself.
class CountingClient : public ui::shortcuts::IShortcutClient
{
public:
    CountingClient(ui::shortcuts::AppShortcut shortcut, int index) : m_shortcut(shortcut), m_index(index) {}

    ui::shortcuts::AppShortcut shortcut() const override { return m_shortcut; }
    int index() const override { return m_index; }
    void trigger() override { ++triggers; }

    int triggers = 0;

private:
    ui::shortcuts::AppShortcut m_shortcut;
    int m_index;
};

} // namespace test_shortcuts
