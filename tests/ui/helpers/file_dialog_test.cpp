#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "ui/application.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::helpers::FileKind;

QString const filter = QStringLiteral("Presentations (*.key *.ppt *.pptx)");

// Answers the dialog as the user would, from inside its modal wait: what it opened as is noted first.
struct User
{
    std::function<void(QFileDialog*)> answer;
    QString openedIn;
    bool qtsOwn = false;
    QColor window;
    QColor base;

    void schedule()
    {
        QTimer::singleShot(0, qApp, [this] { look(); });
    }

    void look()
    {
        auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            schedule();
            return;
        }
        openedIn = dialog->directory().absolutePath();
        qtsOwn = dialog->testOption(QFileDialog::DontUseNativeDialog);
        window = dialog->palette().color(QPalette::Active, QPalette::Window);
        base = dialog->palette().color(QPalette::Active, QPalette::Base);
        answer(dialog);
    }
};

std::function<void(QFileDialog*)> choosing(QString const& path)
{
    return [path](QFileDialog* dialog) {
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

void cancel(QFileDialog* dialog)
{
    dialog->reject();
}

// The folder the dialog of the kind opens in; it is cancelled there.
QString openedIn(FileKind kind)
{
    User user{cancel};
    user.schedule();
    EXPECT_TRUE(ui::helpers::openFileDialog(kind, filter, nullptr).isEmpty());
    return user.openedIn;
}

class FileDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VezmoraTests"));
        QCoreApplication::setApplicationName(QStringLiteral("file_dialog_test"));
        QSettings().clear();
        qunsetenv("QT_QPA_PLATFORMTHEME");
        root = QString::fromStdString(folder.str());
        QDir(root).mkpath(QStringLiteral("talks/2024"));
        QDir(root).mkpath(QStringLiteral("lists"));
        chosen = root + QStringLiteral("/talks/2024/z.key");
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    void TearDown() override { qunsetenv("QT_QPA_PLATFORMTHEME"); }

    test_support::TempFolder folder;
    QString root;
    QString chosen;
};

TEST_F(FileDialogTest, ACancelledDialogStartsAtHomeAndRemembersNothing)
{
    EXPECT_EQ(openedIn(FileKind::Presentations), QDir(QDir::homePath()).absolutePath());
    EXPECT_FALSE(QSettings().contains(ui::helpers::folderKeyOf(FileKind::Presentations)));
}

// The second dialog of a kind starts where the first one's file was, also for a settings object made afresh on the
// same file, as the next run of the program makes it; another kind keeps its own folder.
TEST_F(FileDialogTest, TheNextDialogOfTheKindStartsInTheFolderOfTheLastChoiceAlsoAfterARestart)
{
    User first{choosing(chosen)};
    first.schedule();
    QStringList const paths = ui::helpers::openFilesDialog(FileKind::Presentations, filter, nullptr);
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(QFileInfo(paths.front()).canonicalFilePath(), QFileInfo(chosen).canonicalFilePath());
    QString const folderOfFile = QFileInfo(chosen).absolutePath();

    EXPECT_EQ(openedIn(FileKind::Presentations), folderOfFile);

    // On disk, not only in this process's cache of the settings.
    QString const file = QSettings().fileName();
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << file.toStdString();
    EXPECT_TRUE(QString::fromUtf8(stored.readAll()).contains(folderOfFile));
    QSettings const restarted(file, QSettings().format());
    EXPECT_EQ(restarted.value(ui::helpers::folderKeyOf(FileKind::Presentations)).toString(), folderOfFile);
    EXPECT_EQ(openedIn(FileKind::Presentations), folderOfFile) << "after the restart";

    EXPECT_EQ(openedIn(FileKind::Pdf), QDir(QDir::homePath()).absolutePath()) << "another kind";
}

TEST_F(FileDialogTest, ASavedFilesFolderIsRememberedAndAFolderGoneSinceStartsAtHome)
{
    QString const target = root + QStringLiteral("/lists/evening.mpl4");
    User user{choosing(target)};
    user.schedule();
    EXPECT_EQ(ui::helpers::saveFileDialog(FileKind::Playlists, QStringLiteral("Playlist (*.mpl4)"), nullptr), target);
    EXPECT_EQ(openedIn(FileKind::Playlists), root + QStringLiteral("/lists"));

    // Told by the caller only: a file it could not use leaves the folder as it was.
    User told{choosing(chosen)};
    told.schedule();
    EXPECT_EQ(ui::helpers::openFileDialog(FileKind::Playlists, filter, nullptr, ui::helpers::Remember::WhenTold),
              chosen);
    EXPECT_EQ(openedIn(FileKind::Playlists), root + QStringLiteral("/lists"));

    ASSERT_TRUE(QDir(root + QStringLiteral("/lists")).removeRecursively());
    EXPECT_EQ(openedIn(FileKind::Playlists), QDir(QDir::homePath()).absolutePath());
}

// Without a platform theme named, Qt's own dialog comes in the program's colours (not Qt's light default); with one
// named, the desktop's dialog is asked for.
TEST_F(FileDialogTest, QtsOwnDialogWearsTheProgramsThemeAndADesktopThemeGetsTheDesktopsDialog)
{
    ui::Application application;
    ASSERT_NE(application.themeManager(), nullptr);
    auto const theme = application.themeManager()->currentTheme();
    ASSERT_TRUE(theme);
    struct Case
    {
        char const* name;
        QByteArray platformTheme;
        bool qtsOwn;
    };
    for (Case const& c : {Case{"no platform theme", QByteArray(), true}, Case{"blank", QByteArray("  "), true},
                          Case{"the desktop's", QByteArray("gtk3"), false}}) {
        SCOPED_TRACE(c.name);
        if (c.platformTheme.isNull())
            qunsetenv("QT_QPA_PLATFORMTHEME");
        else
            qputenv("QT_QPA_PLATFORMTHEME", c.platformTheme);
        EXPECT_EQ(ui::helpers::desktopDialogConfigured(), !c.qtsOwn);
        User user{cancel};
        user.schedule();
        EXPECT_TRUE(ui::helpers::openFilesDialog(FileKind::Media, filter, nullptr).isEmpty());
        EXPECT_EQ(user.qtsOwn, c.qtsOwn);
        if (c.qtsOwn) {
            EXPECT_EQ(user.window, theme->backgroundMiddle());
            EXPECT_EQ(user.base, theme->backgroundDark());
        }
    }
}

} // namespace
