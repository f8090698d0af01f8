#include "ui/application.h"
#include "ui/application_p.h"
#include "ui/common/theme/fonts.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/platform/notifications/notification_manager.h"

#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <string>
#include <vector>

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

// The faces a build does not carry are named in one record, by family with their number of faces, and a file Qt
// cannot read in another: a start says it once, not once a face. The others register, in their order.
TEST(FontRegistration, NamesTheMissingFamiliesOnceAndTheUnreadableFilesApart)
{
    test_support::TempFolder folder;
    QString const junk = QString::fromStdString((folder.path() / "Junk-Regular.ttf").string());
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a font at all");
    }
    QStringList const files{QStringLiteral(":/fonts/Gone_Sans/GoneSans-Bold.ttf"),
                            QStringLiteral(":/fonts/Roboto/Roboto-Regular.ttf"),
                            QStringLiteral(":/fonts/Gone_Sans/GoneSans-Regular.ttf"), junk,
                            QStringLiteral(":/fonts/Other/Other-Regular.otf")};
    QList<int> ids;
    auto const records = test_support::recordsLoggedBy([&] { ids = ui::registerFonts(files); });
    ASSERT_EQ(ids.size(), 5);
    EXPECT_EQ(ids[0], -1);
    EXPECT_GE(ids[1], 0);
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(ids[1]), QStringList{QStringLiteral("Roboto")});
    for (int i : {2, 3, 4})
        EXPECT_EQ(ids[i], -1) << i;

    std::vector<std::string> said;
    for (auto const& record : records)
        said.push_back(record.level + " " + record.text);
    EXPECT_EQ(said,
              (std::vector<std::string>{
                  "INFO 3 faces of the program's fonts are not part of this build (no free copy of them is "
                  "packaged for this system), text set in them is drawn in another font: Gone Sans (2), Other (1)",
                  "WARNING Font files that Qt cannot read, left out: " + junk.toStdString()}));
}

} // namespace
