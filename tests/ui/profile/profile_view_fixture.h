#pragma once

// The profile page as the main window shows it, with a real application object for the theme, and the sheet of
// its pictures in its states that both DPI programs keep.

#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/check_box.h"
#include "ui/controls/list.h"
#include "ui/profile/left_menu.h"
#include "ui/profile/left_menu_item.h"
#include "ui/profile/main_widget.h"

#include <QApplication>

#include <memory>
#include <vector>

namespace profile_view_fixture {

using ui::common::theme::StandardTheme;

class ProfileView : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        page.reset();
        test_support::ThemedWidgets::TearDown();
    }

    void loadTheme(StandardTheme theme)
    {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme));
        ASSERT_EQ(currentThemeName(), ui::common::theme::standardThemeName(theme));
    }

    QString currentThemeName() const { return application->themeManager()->currentTheme()->name(); }

    // The page at the size of a small main window, shown, with its parts found.
    void makePage(QSize const& size)
    {
        page = std::make_unique<ui::profile::MainWidget>();
        page->resize(size);
        showTopLevel(page.get());
        menu = page->findChild<ui::profile::LeftMenu*>();
        ASSERT_NE(menu, nullptr);
        list = menu->findChild<ui::controls::List*>();
        ASSERT_NE(list, nullptr);
        darkMode = menu->findChild<ui::controls::CheckBox*>();
        ASSERT_NE(darkMode, nullptr);
        items.clear();
        for (int i = 0; i < list->count(); ++i)
            items.push_back(dynamic_cast<ui::profile::LeftMenuItem*>(list->item(i)));
        ASSERT_EQ(items.size(), 5u);
    }

    // Lets the fades of the switch and the hover looks finish.
    void settle()
    {
        QApplication::processEvents();
        stepAt(m_now + 2000);
        QApplication::processEvents();
    }

    // The page in its states under the current theme, kept as pictures named after the theme and the suffix.
    void keepSheet(QString const& suffix)
    {
        QString const theme = currentThemeName();
        auto keep = [&](QString const& state) {
            settle();
            test_support::keepWidgetPicture(*page, QStringLiteral("profile_%1_%2_%3").arg(theme, state, suffix));
        };
        test_support::moveCursorAway();
        keep(QStringLiteral("initial"));
        test_support::moveCursorTo(items[4]);
        keep(QStringLiteral("plugins_hovered"));
        test_support::pointerClick(items[2]);
        test_support::moveCursorTo(items[0]);
        keep(QStringLiteral("gallery_selected_login_hovered"));
        test_support::pointerClick(darkMode);
        test_support::moveCursorAway();
        keep(QStringLiteral("dark_mode_clicked"));
    }

    std::unique_ptr<ui::profile::MainWidget> page;
    ui::profile::LeftMenu* menu = nullptr;
    ui::controls::List* list = nullptr;
    ui::controls::CheckBox* darkMode = nullptr;
    std::vector<ui::profile::LeftMenuItem*> items;
};

} // namespace profile_view_fixture
