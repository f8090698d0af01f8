#pragma once

// The shortcut controllers on a real engine root and the test's own shortcut manager, their shortcuts pressed
// through that manager as a key would, and the engine looked at afterwards.

#include "tests/ui/facaded_root.h"
#include "ui/shortcuts/controllers/core.h"
#include "ui/shortcuts/controllers/video/core.h"
#include "ui/shortcuts/shortcut.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace controllers_fixture {

class EngineShortcuts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shortcuts = std::make_unique<ui::shortcuts::AppShortcutManager>();
        root = std::make_unique<test_support::FacadedRoot>();
        controllers = std::make_unique<ui::shortcuts::controllers::Core>(&root->facades, shortcuts.get());
    }

    void TearDown() override
    {
        controllers.reset();
        root.reset();
        shortcuts.reset();
    }

    // As a key press of the shortcut: its clients are triggered, and the controllers' queued slots run once the
    // event loop turns. Whether any client took it.
    bool press(ui::shortcuts::AppShortcut shortcut, int index = 0)
    {
        bool const taken = shortcuts->trigger(shortcut, index);
        QCoreApplication::processEvents();
        return taken;
    }

    // The key's clients are triggered and the queued calls of one receiver alone are delivered: nothing else the
    // engine posted to the UI thread (a recorder's state report) runs in between.
    void pressAndDeliverTo(QObject* receiver, ui::shortcuts::AppShortcut shortcut)
    {
        shortcuts->trigger(shortcut, 0);
        QCoreApplication::sendPostedEvents(receiver, QEvent::MetaCall);
    }

    std::unique_ptr<ui::shortcuts::AppShortcutManager> shortcuts;
    std::unique_ptr<test_support::FacadedRoot> root;
    std::unique_ptr<ui::shortcuts::controllers::Core> controllers;
};

} // namespace controllers_fixture
