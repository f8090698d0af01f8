// The settings window's edits through a kill -9: a child process runs the whole program as the entry builds it
// (engine, interface, main window) on the test's private profile, turns the Dark Mode switch on, opens the webcam's
// name form and types a name without applying it, then ticks the proxy and types into its fields key by key until it
// is killed. The next start of the whole program on the same profile finds the night theme, the proxy fields as
// they were at the last keystroke heard (or the one after it), the webcam's name untouched, and sound SQLite files.

#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "core/facade/settings.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/application_assembly/assembly_fixture.h"
#include "ui/application.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/check_box.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/panel.h"
#include "ui/main/main_window.h"
#include "ui/settings/page.h"
#include "ui/settings/virtual_webcams/item_form.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>

VZ_USE_TEST_MAIN(interface_application);

namespace {

QString const kUnappliedName = QStringLiteral("Unapplied Cam");

void say(QString const& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

template <typename T> T* shownChild(char const* name)
{
    for (QWidget* const widget : QApplication::allWidgets())
        if (auto* const found = qobject_cast<T*>(widget);
            found && found->objectName() == QLatin1String(name) && found->isVisible())
            return found;
    return nullptr;
}

bool waitFor(std::function<bool()> const& condition, int timeoutMs = 10000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// A click as a person's: the pointer there first, since the program's buttons act on a release over them.
bool clickOn(QWidget* widget)
{
    QPoint const centre = widget->rect().center();
    QPoint const global = widget->mapToGlobal(centre);
    QCursor::setPos(global);
    if (!waitFor([&] { return QCursor::pos() == global; }, 5000))
        return false;
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
    QApplication::processEvents();
    return true;
}

// Each key once its events have run, announced after it: the parent's time of hearing a text is no earlier than
// the store of its last key.
void typeAnnounced(ui::controls::LineEdit* field, QString const& text, QString const& name)
{
    field->setFocus(Qt::MouseFocusReason);
    for (QChar const c : text) {
        QTest::keyClick(field, c.toLatin1());
        QApplication::processEvents();
        say(name + QLatin1Char(' ') + field->text());
    }
}

TEST(Child, DISABLED_SettingsEditsUntilKilled)
{
    assembly_test::DialogAnswerer answerer;
    ui::Application application(ui::Application::WholeProgram{});
    application.setMode(ui::Application::ShowMainWindow);
    qApp->installEventFilter(&application);
    ui::main::MainWindow* const window = application.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->windowWidget()));
    window->windowWidget()->setGeometry(0, 0, 1200, 900);

    window->showSettingsDialog(ui::settings::ViewId::general);
    ui::controls::CheckBox* darkMode = nullptr;
    ASSERT_TRUE(waitFor([&] { return (darkMode = shownChild<ui::controls::CheckBox>("generalDarkMode")) != nullptr; }));
    QTest::qWait(400);
    if (!darkMode->isChecked())
        ASSERT_TRUE(clickOn(darkMode));
    ASSERT_TRUE(waitFor([&] { return application.themeManager()->currentTheme()->name() == "standard-night"; }));
    say(QStringLiteral("night"));

    // The name form opened and typed into, never applied.
    auto* const row = shownChild<ui::controls::Panel>("webcamPanel");
    ASSERT_NE(row, nullptr);
    emit row->editClicked();
    ui::controls::LineEdit* name = nullptr;
    ASSERT_TRUE(waitFor([&] { return (name = shownChild<ui::controls::LineEdit>("cameraName")) != nullptr; }));
    QTest::qWait(400);
    name->setFocus(Qt::MouseFocusReason);
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    typeAnnounced(name, kUnappliedName, QStringLiteral("webcam"));

    window->showSettingsDialog(ui::settings::ViewId::network);
    ui::controls::CheckBox* useProxy = nullptr;
    ASSERT_TRUE(waitFor([&] { return (useProxy = shownChild<ui::controls::CheckBox>("useProxy")) != nullptr; }));
    QTest::qWait(400);
    ASSERT_TRUE(clickOn(useProxy));
    ASSERT_TRUE(useProxy->isChecked());
    auto* const port = shownChild<ui::controls::LineEdit>("proxyPort");
    auto* const user = shownChild<ui::controls::LineEdit>("proxyUsername");
    auto* const password = shownChild<ui::controls::LineEdit>("proxyPassword");
    auto* const address = shownChild<ui::controls::LineEdit>("proxyAddress");
    ASSERT_TRUE(port && user && password && address);
    // The empty port shows 0: a user replaces it.
    port->setFocus(Qt::MouseFocusReason);
    port->selectAll();
    QTest::keyClick(port, Qt::Key_Backspace);
    typeAnnounced(port, QStringLiteral("3128"), QStringLiteral("port"));
    typeAnnounced(user, QStringLiteral("bob"), QStringLiteral("user"));
    typeAnnounced(password, QStringLiteral("s3cret"), QStringLiteral("password"));
    say(QStringLiteral("ready"));
    // The address grows a letter at a time until the kill.
    for (int key = 0;; ++key) {
        typeAnnounced(address, QString(QChar('a' + key % 26)), QStringLiteral("address"));
        QTest::qWait(5);
    }
}

// SQLite files under the folder, by their header.
QStringList sqliteFiles(QString const& folder)
{
    QStringList files;
    QDir const dir(folder);
    for (QFileInfo const& entry : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(entry.filePath());
        if (file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16))
            files << entry.filePath();
    }
    for (QString const& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        files << sqliteFiles(dir.filePath(sub));
    return files;
}

TEST(SettingsKill, EditsTypedBeforeAKillAreKeptAndTheUnappliedNameIsNot)
{
    QProcess child;
    // No camera extension: one the program activated would outlive the test, not being its child.
    test_support::startChild(
        child, "SettingsEditsUntilKilled",
        {{QStringLiteral("VZ_CAMERA_EXTENSION_PROGRAM"), QDir::homePath() + QStringLiteral("/no-camera-extension")}});
    ASSERT_TRUE(child.waitForStarted(10000));

    // The last text heard of each field.
    QMap<QString, QString> heard;
    QElapsedTimer clock;
    clock.start();
    QByteArray pending;
    qint64 readyAt = -1;
    int addressKeys = 0;
    while (child.state() == QProcess::Running && (readyAt < 0 || addressKeys < 12)) {
        if (!child.waitForReadyRead(30000))
            break;
        pending += child.readAllStandardOutput();
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            QString const line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            int const space = line.indexOf(QLatin1Char(' '));
            QString const field = space < 0 ? line : line.left(space);
            if (field == QLatin1String("ready"))
                readyAt = clock.elapsed();
            else if (QStringList({"night", "webcam", "port", "user", "password", "address"}).contains(field)) {
                heard[field] = space < 0 ? QString() : line.mid(space + 1);
                addressKeys += field == QLatin1String("address") ? 1 : 0;
            }
        }
    }
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_GE(readyAt, 0) << child.readAllStandardError().toStdString();
    ASSERT_TRUE(heard.contains(QStringLiteral("night")));
    ASSERT_GE(addressKeys, 12) << "the child ended before the kill";
    EXPECT_EQ(heard.value(QStringLiteral("webcam")), kUnappliedName) << "the form held the typed name";

    for (QString const& file : sqliteFiles(QDir::homePath())) {
        auto const result = test_support::sqlite3CliResult(file.toStdString(), "PRAGMA integrity_check;");
        EXPECT_EQ(QString::fromStdString(result.output).trimmed(), QStringLiteral("ok")) << file.toStdString();
    }

    // The next start of the whole program on the same profile.
    assembly_test::DialogAnswerer answerer;
    ui::Application application(ui::Application::WholeProgram{});
    EXPECT_EQ(application.themeManager()->currentTheme()->name(), QStringLiteral("standard-night"));
    core::facade::Facades* const core = application.core();
    ASSERT_NE(core, nullptr);
    core::facade::Settings& settings = core->settings();
    EXPECT_TRUE(settings.isProxyEnabled());
    EXPECT_EQ(settings.proxyPort(), 3128u);
    EXPECT_EQ(settings.proxyUsername(), QStringLiteral("bob"));
    EXPECT_EQ(settings.proxyPassword(), QStringLiteral("s3cret"));
    // The last keystroke heard is stored; the child may have typed one more before the kill reached it.
    QString const address = settings.proxyAddress();
    QString const last = heard.value(QStringLiteral("address"));
    EXPECT_TRUE(address.startsWith(last) && address.size() <= last.size() + 1)
        << "stored " << address.toStdString() << ", last heard " << last.toStdString();
    EXPECT_EQ(core->outputs().cameraName(), QStringLiteral("Vezmora Virtual Webcam")) << "the form stored nothing";
}

} // namespace
