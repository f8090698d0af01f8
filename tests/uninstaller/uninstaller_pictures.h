#pragma once

// Pictures of every page of the uninstaller's window for a person to look at, in the light and the dark look (the
// desktop's palette decides) at the entry's scale: the welcome page, the options, the options after a refusal, the
// progress page while the administrator step runs, and the finished page with and without items that stayed.

#include "tests/support/pictures.h"
#include "ui/helpers/run_guard.h"
#include "uninstaller/locations.h"
#include "uninstaller/wizard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

#include <memory>

namespace uninstaller_pictures {

inline QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor("#1f2228"));
    palette.setColor(QPalette::WindowText, QColor("#e6e9ee"));
    palette.setColor(QPalette::Base, QColor("#2b2f36"));
    palette.setColor(QPalette::Text, QColor("#e6e9ee"));
    palette.setColor(QPalette::Button, QColor("#343a43"));
    palette.setColor(QPalette::ButtonText, QColor("#e6e9ee"));
    palette.setColor(QPalette::Highlight, QColor("#2f7ed8"));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor("#7a808a"));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor("#7a808a"));
    return palette;
}

inline void writeExecutable(QString const& path, QByteArray const& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), 0755);
}

inline void keep(QWidget& window, QString const& page, QString const& theme, QString const& scale)
{
    // The layouts settle on posted events, as they would before the page is painted on the screen.
    QCoreApplication::sendPostedEvents();
    test_support::keepWidgetPicture(window, QStringLiteral("uninstaller_%1_%2_%3").arg(page, theme, scale));
}

// The application object of one test.
struct Application
{
    int argc = 1;
    char name[20] = "uninstaller_tests";
    char* argv[2] = {name, nullptr};
    QApplication application{argc, argv};
};

// An installation with root's main program, whose administrator step holds until release(), and the application
// object for the window.
struct WizardHome
{
    WizardHome()
    {
        install = folder.path() + QStringLiteral("/install");
        QDir().mkpath(install);
        QDir().mkpath(folder.path() + QStringLiteral("/bin"));
        writeExecutable(
            folder.path() + QStringLiteral("/bin/pkexec"),
            ("#!/bin/sh\nwhile [ ! -e '" + folder.path() + "/go' ]; do sleep 0.02; done\nexec \"$@\"\n").toUtf8());
        QFile::copy(qEnvironmentVariable("VZ_UNINSTALL_SCRIPT"), install + QStringLiteral("/uninstall.sh"));
        qputenv("PATH", (folder.path() + QStringLiteral("/bin:/usr/bin:/bin")).toUtf8());
        qputenv("VZ_CAMERA_EXTENSION_ID", "test.Vezmora.uninstallerWizard");
        qunsetenv("VEZMORA_DATA_HOME");
        where = uninstaller::locate(install);
    }

    // A main program of root's: the removal waits in the administrator step until release().
    void holdAdministratorStep()
    {
        writeExecutable(install + QStringLiteral("/vezmora"), "#!/bin/sh\n");
        QFile::remove(folder.path() + QStringLiteral("/go"));
    }

    void release()
    {
        QFile go(folder.path() + QStringLiteral("/go"));
        go.open(QIODevice::WriteOnly);
    }

    QTemporaryDir folder;
    QString install;
    uninstaller::Locations where;
};

inline void drawAll(char const* scaleName)
{
    Application application;
    WizardHome setup;
    uninstaller::Locations const& where = setup.where;
    QString const scale = QString::fromLatin1(scaleName);
    QPalette const light = QApplication::palette();

    for (auto const& [look, palette] :
         {std::pair{QStringLiteral("light"), light}, std::pair{QStringLiteral("dark"), darkPalette()}}) {
        QString const theme = look;
        SCOPED_TRACE(theme.toStdString());
        QApplication::setPalette(palette);
        setup.holdAdministratorStep();
        QDir().mkpath(where.dataFolder + QStringLiteral("/Backgrounds"));

        auto* wizard = new uninstaller::Wizard(where);
        wizard->setAttribute(Qt::WA_DeleteOnClose, false);
        wizard->show();
        auto* forward = wizard->findChild<QPushButton*>(QStringLiteral("forwardButton"));
        ASSERT_NE(forward, nullptr);
        keep(*wizard, QStringLiteral("welcome"), theme, scale);
        forward->click();
        keep(*wizard, QStringLiteral("options"), theme, scale);
        {
            ui::helpers::RunGuard vezmora(QStringLiteral("VezmoraGuard"));
            ASSERT_TRUE(vezmora.acquare());
            forward->click();
            keep(*wizard, QStringLiteral("options_refused"), theme, scale);
        }
        QTimer::singleShot(0, wizard, [&] {
            keep(*wizard, QStringLiteral("progress"), theme, scale);
            setup.release();
        });
        forward->click();
        EXPECT_EQ(wizard->step(), uninstaller::Wizard::Finished);
        EXPECT_FALSE(wizard->findChild<QLabel*>(QStringLiteral("finishedList"))->text().isEmpty());
        keep(*wizard, QStringLiteral("finished_with_items_left"), theme, scale);
        delete wizard;

        // Nothing left the second time.
        QDir(where.dataFolder).removeRecursively();
        uninstaller::Wizard clean(where);
        clean.show();
        auto* cleanForward = clean.findChild<QPushButton*>(QStringLiteral("forwardButton"));
        cleanForward->click();
        cleanForward->click();
        EXPECT_EQ(clean.step(), uninstaller::Wizard::Finished);
        EXPECT_TRUE(clean.findChild<QLabel*>(QStringLiteral("finishedList"))->text().isEmpty());
        keep(clean, QStringLiteral("finished"), theme, scale);
    }
    QApplication::setPalette(light);
}

} // namespace uninstaller_pictures
