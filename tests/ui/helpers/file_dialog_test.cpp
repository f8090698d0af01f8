#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "ui/helpers/file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::helpers::openFileDialog;

QString const key = QStringLiteral("ui/open_presentation_detection");
QString const filter = QStringLiteral("Presentations (*.key *.ppt *.pptx)");

// Answers the dialog as the user would, from inside its modal wait: the folder it opened in is noted first.
struct User
{
    QString openedIn;
    std::function<void(QFileDialog*)> answer;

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
        answer(dialog);
    }
};

class FileDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VezmoraTests"));
        QCoreApplication::setApplicationName(QStringLiteral("file_dialog_test"));
        QSettings().remove(key);
        QDir(QString::fromStdString(folder.str())).mkpath(QStringLiteral("x/y"));
        chosen = QString::fromStdString(folder.str()) + QStringLiteral("/x/y/z.key");
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    test_support::TempFolder folder;
    QString chosen;
};

TEST_F(FileDialogTest, ACancelledDialogReturnsNothingAndRemembersNothing)
{
    User user{{}, [](QFileDialog* dialog) { dialog->reject(); }};
    user.schedule();
    EXPECT_TRUE(openFileDialog(key, filter, nullptr).isEmpty());
    EXPECT_EQ(user.openedIn, QDir(QDir::homePath()).absolutePath());
    EXPECT_FALSE(QSettings().contains(key));
}

TEST_F(FileDialogTest, TheFolderOfTheChosenFileIsRememberedAndOpenedNextTime)
{
    User first{{}, [this](QFileDialog* dialog) {
                   dialog->selectFile(chosen);
                   QMetaObject::invokeMethod(dialog, "accept");
               }};
    first.schedule();
    QStringList const paths = openFileDialog(key, filter, nullptr);
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(QFileInfo(paths.front()).canonicalFilePath(), QFileInfo(chosen).canonicalFilePath());
    QString const folderOfFile = QFileInfo(chosen).absolutePath();
    EXPECT_EQ(QSettings().value(key).toString(), folderOfFile);

    User second{{}, [](QFileDialog* dialog) { dialog->reject(); }};
    second.schedule();
    EXPECT_TRUE(openFileDialog(key, filter, nullptr).isEmpty());
    EXPECT_EQ(second.openedIn, folderOfFile);
    EXPECT_EQ(QSettings().value(key).toString(), folderOfFile);
}

} // namespace
