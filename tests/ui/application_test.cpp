#include "ui/application.h"
#include "ui/common/theme/fonts.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/platform/notifications/notification_manager.h"

#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

VZ_USE_TEST_MAIN(gui_application);

namespace {

TEST(Application, HoldsTheThemeManagerForItsLifeAndHasTheFontsRegistered)
{
    EXPECT_EQ(ui::app(), nullptr);
    {
        ui::Application application;
        EXPECT_EQ(ui::app(), &application);
        ui::common::theme::ThemeManager* const manager = application.themeManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(ui::app()->themeManager(), manager);
        ASSERT_TRUE(manager->currentTheme());
        EXPECT_EQ(manager->currentTheme()->name(), QStringLiteral("standard-night"));

        // Every face the theme fonts ask for by style is there before the first theme is read.
        QStringList const styles = QFontDatabase().styles(QStringLiteral("Roboto"));
        for (char const* face : {"Thin", "Light", "Regular", "Medium", "Italic"})
            EXPECT_TRUE(styles.contains(QString(face))) << face;
        QFontInfo const medium(ui::common::theme::fonts::boldPx(14));
        EXPECT_EQ(medium.family(), QStringLiteral("Roboto"));
        EXPECT_EQ(medium.styleName(), QStringLiteral("Medium"));

        // No engine and no window of its own: the whole program is another library's.
        EXPECT_EQ(application.core(), nullptr);
        EXPECT_EQ(application.window(), nullptr);
        EXPECT_EQ(application.mainMenu(), nullptr);
        EXPECT_EQ(application.presentationManager(), nullptr);
        application.setMode(ui::Application::ShowMainWindow);
        EXPECT_EQ(application.getMode(), ui::Application::ShowMainWindow);

        // One notification manager for the whole run.
        ui::platform::NotificationManager* const notifications = application.notificationManager();
        ASSERT_NE(notifications, nullptr);
        EXPECT_EQ(ui::app()->notificationManager(), notifications);
    }
    EXPECT_EQ(ui::app(), nullptr);
}

} // namespace
