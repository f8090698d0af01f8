#pragma once

// The first-run hint in the whole main window around a real engine root, on an X display of the test's own, with the
// application's one hint manager over the interface's settings, as the program's assembly makes it; the pointer is
// the X server's (xdotool). The seen hints stay in the store between the tests of a suite: each suite that marks a
// hint seen has its own.

#include "libcore/misc/storage_location.h"
#include "tests/support/sqlite_cli.h"
#include "tests/ui/main/window/window_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/coach_popups/coach_popup_manager.h"
#include "ui/coach_popups/coach_popup_presenter.h"
#include "ui/coach_popups/coach_popup_widget.h"
#include "ui/controls/flat_button.h"
#include "ui/main/empty_video_preset.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"

#include <QTest>

#include <memory>

namespace hint_fixture {

using ui::coach_popups::CoachPopupManager;
using ui::coach_popups::CoachPopupWidget;

class HintWindowTest : public window_test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        makeManager();
    }

    void TearDown() override
    {
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application->setCoachPopupManager(nullptr);
        manager.reset();
        WindowTest::TearDown();
    }

    void makeManager()
    {
        manager = std::make_unique<CoachPopupManager>(interfaceSettings->mainWidgetSettings());
        application->setCoachPopupManager(manager.get());
    }

    void start()
    {
        build();
        widget().move(0, 0);
        ASSERT_NO_FATAL_FAILURE(showAndSettle());
        settleWindow();
    }

    // Everything but the engine made again from the store, as the next run of the program would.
    void restart()
    {
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application->setCoachPopupManager(nullptr);
        manager.reset();
        services.settings = nullptr;
        interfaceSettings->save(true);
        interfaceSettings.reset();
        interfaceSettings = std::make_unique<ui::settings::Settings>();
        services.settings = interfaceSettings.get();
        makeManager();
        ASSERT_NO_FATAL_FAILURE(start());
    }

    static void settleWindow()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QTest::qWait(50);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    ui::main::EmptyVideoPreset* prompt() const { return child<ui::main::EmptyVideoPreset>(); }
    QWidget* templateButton() const { return prompt() ? prompt()->templateButton() : nullptr; }
    CoachPopupWidget* hint() const { return manager->presenter()->currentPopup(); }
    bool hintShown() const { return hint() && hint()->isVisible(); }
    ui::settings::MainWidgetSettings* panelSettings() const { return interfaceSettings->mainWidgetSettings(); }

    // The set of seen hints as the sqlite3 program reads the store: empty while none was ever stored.
    static QString storedViewed()
    {
        return test_support::sqliteQuery(
            core::misc::settingsPath(),
            QStringLiteral("SELECT hex(data) FROM value WHERE name = 'viewed_coach_popups';"));
    }

    static bool click(QWidget* widget)
    {
        QPoint const at = widget->mapToGlobal(widget->rect().center());
        bool const moved =
            test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        bool const clicked = moved && test_support::runXdotool({QStringLiteral("click"), QStringLiteral("1")});
        settleWindow();
        return clicked;
    }

    std::unique_ptr<CoachPopupManager> manager;
};

} // namespace hint_fixture
