#pragma once

// The General settings page on a real engine root with the interface's application object and settings, shown in
// a window of its own; its controls found by name.

#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/combo_box_choice.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "tests/ui/interface_engine.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/main/main_window.h"
#include "ui/settings/view/general/settings_page.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace general_page_fixture {

using ui::common::theme::StandardTheme;
using ui::controls::CheckBox;
using ui::controls::ComboBox;

// The visible message dialog (the warning that asks for the restart is one), or null.
inline ui::dialogs::StandardDialog* shownWarning()
{
    for (QWidget* const widget : QApplication::allWidgets())
        if (auto* const dialog = qobject_cast<ui::dialogs::StandardDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

class GeneralPage : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface();
        makeDialogHost();
    }

    // The window the restart question shows over, beside the page.
    void makeDialogHost()
    {
        dialogHost = ui::main::MainWindow::createDialogHost();
        dialogHost->windowWidget()->setGeometry(520, 40, 700, 600);
        dialogHost->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialogHost->windowWidget()));
    }
    void TearDown() override
    {
        page.reset();
        dialogHost.reset();
        stopInterface();
    }

    core::settings::General* general() const { return root->root->settings()->general(); }

    // Tall enough to show every control without scrolling.
    void makePage(QSize const& size = QSize(480, 1300))
    {
        page = std::make_unique<ui::settings::view::general::SettingsPage>(core(), services());
        page->resize(size);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        settle();
    }

    // Ends the page, the engine and the interface's settings and starts them again on the same home, as the next
    // run of the program would.
    void restartEverything()
    {
        page.reset();
        dialogHost.reset();
        stopInterface();
        startInterface();
        makeDialogHost();
        makePage();
    }

    void loadTheme(StandardTheme theme)
    {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme));
        settle();
    }

    template <class T> T* control(char const* name) const { return page->findChild<T*>(QString::fromLatin1(name)); }
    // The data of the entry shown; invalid when none is.
    static QVariant currentData(ComboBox const* box)
    {
        return box->currentIndex() >= 0 ? box->itemData(box->currentIndex()) : QVariant();
    }

    CheckBox* box(char const* name) const { return control<CheckBox>(name); }
    ComboBox* combo(char const* name) const { return control<ComboBox>(name); }

    // Chooses the entry as a person does: the popup opened from the keyboard and the entry's row clicked.
    static void choose(ComboBox* box, int index) { test_support::chooseInComboBox(box, index); }

    std::unique_ptr<ui::main::MainWindow> dialogHost;
    std::unique_ptr<ui::settings::view::general::SettingsPage> page;
};

} // namespace general_page_fixture
