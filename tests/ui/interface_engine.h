#pragma once

// The interface on a real engine: the icon renderer cache, an interface application object (theme, icons, the
// settings store in the test's fresh home folder), the interface's settings that the widgets are handed, an engine
// root with the test's own virtual-camera driver, handed to the application, and the test's own shortcut manager for
// the widgets to be handed. A fixture derives from it next to its test base (a lone test owns one), starts it in its
// set-up and stops it at the end of its tear-down, once what it made itself is gone; stopping is also left to the
// destructor when a test returns early.

#include "libcore/video/box/i_collection.h"
#include "tests/support/ui_services.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/ui/facaded_root.h"
#include "ui/shortcuts/shortcut.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/services.h"
#include "ui/settings/settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <memory>

namespace test_support {

class InterfaceEngine
{
public:
    // Whether the engine renders as it does while the main window is shown (the previews need its frames).
    enum class Rendering
    {
        Idle,
        AsWhileShown
    };

    InterfaceEngine() = default;
    InterfaceEngine(InterfaceEngine const&) = delete;
    InterfaceEngine& operator=(InterfaceEngine const&) = delete;
    virtual ~InterfaceEngine() { stopInterface(); }

    // What the widgets are handed; the engine root itself is root->root.
    core::facade::Facades* core() const { return &root->facades; }
    core::video::ICore* video() const { return root->video(); }
    core::video::box::ICollection* collection() const { return video()->boxCollection(); }
    // The interface's settings the widgets are handed, as the program's assembly hands its own; null while stopped.
    ui::settings::Settings* interfaceSettings() const { return m_interfaceSettings.get(); }

    // Saves the interface's settings and loads a new object from the store, as the next run would; widgets handed
    // the old one must be gone.
    void reloadInterfaceSettings()
    {
        if (m_interfaceSettings)
            m_interfaceSettings->save(true);
        m_interfaceSettings.reset();
        m_interfaceSettings = std::make_unique<ui::settings::Settings>();
    }

    ui::shortcuts::AppShortcutManager* shortcuts() const { return shortcutManager.get(); }
    // What the program's assembly hands the widgets, as far as this fixture has it: the application object and the
    // build's hidden features, the interface's settings and the shortcut manager; the rest null.
    ui::Services services() const
    {
        ui::Services made = test_support::uiServices();
        made.settings = interfaceSettings();
        made.shortcuts = shortcuts();
        return made;
    }

    // The scene in the slot, made when missing.
    core::video::box::IBox* sceneAt(std::size_t slot) const
    {
        if (collection()->idAtIndex(slot) < 0)
            collection()->createBoxAtIndex(slot);
        return collection()->boxAtIndex(slot);
    }

    // Lets queued signals, deferred deletes and short animations run.
    static void settle(int ms = 0)
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        if (ms > 0)
            QTest::qWait(ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    void startInterface(Rendering rendering = Rendering::Idle)
    {
        ui::common::initSvgIconRendererChacher();
        m_iconsStarted = true;
        application = std::make_unique<ui::Application>();
        m_interfaceSettings = std::make_unique<ui::settings::Settings>();
        root = std::make_unique<FacadedRoot>();
        application->setCore(&root->facades);
        shortcutManager = std::make_unique<ui::shortcuts::AppShortcutManager>();
        if (rendering == Rendering::AsWhileShown)
            root->root->onMainWindowShown();
        settle();
    }

    // In this order: what the widgets left for later goes before the engine, the interface settings before the
    // application lets go of the engine, the engine before the application, the icons last. Safe to call again.
    void stopInterface()
    {
        if (!m_iconsStarted)
            return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (m_interfaceSettings)
            m_interfaceSettings->save(true);
        m_interfaceSettings.reset();
        if (application)
            application->setCore(nullptr);
        root.reset();
        shortcutManager.reset();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
        m_iconsStarted = false;
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<FacadedRoot> root;
    std::unique_ptr<ui::shortcuts::AppShortcutManager> shortcutManager;

private:
    std::unique_ptr<ui::settings::Settings> m_interfaceSettings;
    bool m_iconsStarted = false;
};

} // namespace test_support
