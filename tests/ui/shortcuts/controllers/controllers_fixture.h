#pragma once

// The shortcut controllers on a real engine root, their shortcuts pressed through the shortcut manager as a key
// would, and the engine looked at afterwards.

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
        root = std::make_unique<test_support::FacadedRoot>();
        controllers = std::make_unique<ui::shortcuts::controllers::Core>(&root->facades);
    }

    void TearDown() override
    {
        controllers.reset();
        root.reset();
    }

    // As a key press of the shortcut: its clients are triggered, and the controllers' queued slots run once the
    // event loop turns. Whether any client took it.
    static bool press(ui::shortcuts::AppShortcut shortcut, int index = 0)
    {
        bool const taken = ui::shortcuts::AppShortcutManager::instance()->trigger(shortcut, index);
        QCoreApplication::processEvents();
        return taken;
    }

    // The key's clients are triggered and the queued calls of one receiver alone are delivered: nothing else the
    // engine posted to the UI thread (a recorder's state report) runs in between.
    static void pressAndDeliverTo(QObject* receiver, ui::shortcuts::AppShortcut shortcut)
    {
        ui::shortcuts::AppShortcutManager::instance()->trigger(shortcut, 0);
        QCoreApplication::sendPostedEvents(receiver, QEvent::MetaCall);
    }

    std::unique_ptr<test_support::FacadedRoot> root;
    std::unique_ptr<ui::shortcuts::controllers::Core> controllers;
};

} // namespace controllers_fixture
