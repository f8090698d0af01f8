#pragma once

// The whole main window around a real engine root, as the program builds it: the interface's application object
// with its theme manager and the engine root handed to it, the icons' renderer store, and the animations on a
// clock the test moves, and the interface's settings that the assembly would hand the window. The settings store
// and the default QSettings live in the test's own fresh home folder.

#include "core/facade/facades.h"
#include "core/virtual_device/virtual_device_environment.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/engine_root.h"
#include "tests/ui/common/dialog_fixture.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/application.h"
#include "ui/common/app_settings/app_settings_object.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/main/main_window.h"
#include "ui/shortcuts/shortcut.h"
#include "ui/services.h"
#include "ui/settings/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>

namespace window_test {

using namespace dialog_test;

// The window's state object as the settings tree holds it, read back without the window.
class StoredWindowState : public ui::common::AppSettingsObject
{
public:
    StoredWindowState() { initFromUIRoot(QStringLiteral("main_window")); }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

// The camera extension's installer as the engine root asks it: it counts the activations.
class CountingInstaller : public core::IExtensionRequests
{
public:
    explicit CountingInstaller(std::shared_ptr<std::atomic<int>> installs) : m_installs(std::move(installs)) {}
    void install() override { ++*m_installs; }
    bool checkIsRunning() override { return false; }

private:
    std::shared_ptr<std::atomic<int>> m_installs;
};

// An engine root whose virtual camera has the test's driver and installer.
struct Engine
{
    Engine()
    {
        core::VirtualDevice::Environment environment;
        environment.clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
        environment.pollInterval = std::chrono::milliseconds(20);
        environment.makeOlderDriver = []() -> std::unique_ptr<core::video::driver::IDriver> {
            return std::make_unique<test_support::TestDriver>();
        };
        environment.makeInstaller = [installs = installs](core::video::driver::ISystemExtensionInstallerCallback*) {
            return std::make_unique<CountingInstaller>(installs);
        };
        root = std::make_unique<core::Core>(std::move(environment));
        facades = std::make_unique<core::facade::Facades>(*root);
    }

    core::video::ICore* video() const { return root->videoCore(); }

    std::shared_ptr<std::atomic<int>> installs = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<core::Core> root;
    std::unique_ptr<core::facade::Facades> facades;
};

// The frames the engine composes within the time, counted as changes of the live frame (the frames come from a
// pool, so the same picture object comes back, but never twice in a row).
inline int framesWithin(core::video::ICore* video, int ms)
{
    int changes = 0;
    auto last = video->currentLiveFrame();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QTest::qWait(2);
        auto const now = video->currentLiveFrame();
        if (now != last)
            ++changes;
        last = now;
    }
    return changes;
}

class WindowTest : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        engine = std::make_unique<Engine>();
        // As the program's start does: the window is hidden until it is first shown.
        engine->root->onMainWindowHidden();
        application->setCore(engine->facades.get());
        interfaceSettings = std::make_unique<ui::settings::Settings>();
        services.application = application.get();
        services.settings = interfaceSettings.get();
        shortcuts = std::make_unique<ui::shortcuts::AppShortcutManager>();
        services.shortcuts = shortcuts.get();
        services.hiddenFeatures = ::core::feature::manager()->uiFeatureManager()->hiddenFeatures();
    }

    void TearDown() override
    {
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        services.settings = nullptr;
        if (interfaceSettings)
            interfaceSettings->save(true);
        interfaceSettings.reset();
        services.shortcuts = nullptr;
        shortcuts.reset();
        application->setCore(nullptr);
        engine.reset();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
        SteppedAnimations::TearDown();
    }

    std::unique_ptr<ui::settings::Settings> interfaceSettings;
    // What the program's assembly hands the window; a test fills in what it needs before build().
    ui::Services services;

    void build() { window = std::make_unique<ui::main::MainWindow>(engine->facades.get(), services); }

    QWidget& widget() const { return *window->windowWidget(); }

    template <class Child> Child* child() const
    {
        for (QWidget* const candidate : widget().findChildren<QWidget*>())
            if (auto* const found = dynamic_cast<Child*>(candidate))
                return found;
        return nullptr;
    }

    // The window mapped and painted, its queued work done.
    void showAndSettle()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget()));
        QApplication::processEvents();
        QApplication::processEvents();
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<ui::shortcuts::AppShortcutManager> shortcuts;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ui::main::MainWindow> window;
};

} // namespace window_test
