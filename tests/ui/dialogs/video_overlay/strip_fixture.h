#pragma once

// The Overlay Mode strip as the program shows it, on the test's own X display (one screen of 1280 x 1024, no window
// manager, no compositor, so the strip window is opaque and exactly the strip): the interface's application object
// with a real engine root behind the facades, the animations on their real clock, and the pointer moved through the
// X server with xdotool. At 72 DPI a design point is a pixel.

#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "libcore/feature/config.h"
#include "libcore/feature/hidden_features.h"
#include "tests/main/x_windows.h"
#include "tests/support/eventually.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/x_keys.h"
#include "ui/application.h"
#include "ui/common/app_settings/app_settings_object.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/dialogs/video_overlay/drag_handle.h"
#include "ui/dialogs/video_overlay/overlay.h"
#include "ui/dialogs/video_overlay/tabs.h"
#include "ui/helpers/animation/animation_manager.h"
#include "ui/services.h"
#include "ui/shortcuts/shortcut.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace strip_test {

// The strip's stored state, read and written without the strip.
class StoredStrip : public ui::common::AppSettingsObject
{
public:
    StoredStrip() { initFromUIRoot(QStringLiteral("video_overlay_tools")); }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

inline QString const positionField = QStringLiteral("position");
inline QString const questionField = QStringLiteral("open_overlay_on_main_closed_has_been_shown");

// The build's features with some of the interface's parts hidden.
inline core::feature::Config hiding(std::initializer_list<core::feature::UIHiddenFlag> flags)
{
    core::feature::Config config;
    for (core::feature::UIHiddenFlag const flag : flags)
        config.uiHidden[flag] = true;
    return config;
}

// The strip around a real engine root, on whatever display the entry has.
class StripWidgets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::helpers::animation::initializeAnimationManager();
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        engine = std::make_unique<test_support::FacadedRoot>();
        application->setCore(&engine->facades);
        shortcuts = std::make_unique<ui::shortcuts::AppShortcutManager>();
        services.application = application.get();
        services.shortcuts = shortcuts.get();
        services.hiddenFeatures = &features;
        // Every test starts from no stored place and no question asked.
        StoredStrip stored;
        stored.deleteValue(positionField);
        stored.deleteValue(questionField);
    }

    void TearDown() override
    {
        application->setVideoOverlay(nullptr);
        overlay.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shortcuts.reset();
        application->setCore(nullptr);
        engine.reset();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
        ui::helpers::animation::deinitializeAnimationManager();
    }

    ui::dialogs::video_overlay::Overlay& make()
    {
        overlay = std::make_unique<ui::dialogs::video_overlay::Overlay>(&engine->facades, services);
        application->setVideoOverlay(overlay.get());
        return *overlay;
    }

    // Shows the strip and waits until the X server maps it.
    void show()
    {
        if (!overlay)
            make();
        overlay->showTools();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay->stripWindow()));
    }

    ui::dialogs::video_overlay::Tabs& tabs() const { return *overlay->tabs(); }

    // The strip's whole size, as the window places it.
    QSize stripSize() const { return QLayout::closestAcceptableSize(overlay->tabs(), QSize(-1, -1)); }

    // Where the X server has the strip window now.
    QRect placed() const
    {
        return x_windows::windowInfo(static_cast<xcb_window_t>(overlay->stripWindow()->winId())).geometry;
    }

    bool placedAt(QRect const& expected, int timeoutMs = 5000) const
    {
        return x_windows::waitUntil(
            [&] {
                QApplication::processEvents();
                return placed() == expected;
            },
            timeoutMs);
    }

    // The strip revealed, or collapsed to its outer 5 points, at the left edge (x 0) or the right edge of the screen.
    QRect dockedLeft(int y, bool revealed) const
    {
        return QRect(0, y, revealed ? stripSize().width() : 5, stripSize().height());
    }
    QRect dockedRight(int y, bool revealed) const
    {
        int const width = revealed ? stripSize().width() : 5;
        return QRect(1280 - width, y, width, stripSize().height());
    }
    int centredY() const { return 1023 / 2 - stripSize().height() / 2; }

    // The pointer at the edge of the strip docked left and centred, which slides out under it.
    void revealUnderPointer()
    {
        movePointer(QPoint(1, centredY() + stripSize().height() / 2));
        ASSERT_TRUE(placedAt(dockedLeft(centredY(), true)));
    }

    static void movePointer(QPoint const& to)
    {
        ASSERT_TRUE(
            test_support::runXdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())}));
    }

    static void clickAt(QPoint const& at)
    {
        ASSERT_TRUE(test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                                              QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
    }

    static QPoint centreOf(QWidget const* widget) { return widget->mapToGlobal(widget->rect().center()); }

    // Presses the grip, drags it in steps to the point and lets it go there.
    void dragGripTo(QPoint const& to)
    {
        QPoint const from = centreOf(tabs().dragHandle());
        QStringList arguments{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                              QStringLiteral("mousedown"), QStringLiteral("1")};
        for (int step = 1; step <= 8; ++step) {
            QPoint const at = from + (to - from) * step / 8;
            arguments << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
                      << QString::number(at.x()) << QString::number(at.y());
        }
        arguments << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mouseup")
                  << QStringLiteral("1");
        ASSERT_TRUE(test_support::runXdotoolRunningEvents(arguments));
        QTest::qWait(100);
    }

    core::feature::HiddenFeatures features{core::feature::Config{}};
    std::unique_ptr<ui::Application> application;
    std::unique_ptr<test_support::FacadedRoot> engine;
    std::unique_ptr<ui::shortcuts::AppShortcutManager> shortcuts;
    ui::Services services;
    std::unique_ptr<ui::dialogs::video_overlay::Overlay> overlay;
};

// On the X display: the pointer starts far from the strip.
class StripTest : public StripWidgets
{
protected:
    void SetUp() override
    {
        StripWidgets::SetUp();
        movePointer(QPoint(900, 700));
    }
};

} // namespace strip_test
