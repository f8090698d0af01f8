#pragma once

// The streaming dialog shown for real on the offscreen screen (over a main window where it runs modally), on a real
// engine root whose facades keep the custom servers and the encoder's bit rates in the test's own settings store;
// clicked and typed into as a person does. At 72 DPI a design point is a pixel.

#include "core/core/core.h"
#include "core/facade/encoder.h"
#include "core/facade/facades.h"
#include "core/facade/rtmp_servers.h"
#include "core/facade/settings.h"
#include "libcore/settings/encoder.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "tests/support/typing.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/stacked_widget.h"
#include "ui/controls/tabs/tab_bar.h"
#include "ui/dialogs/header.h"
#include "ui/dialogs/rtmp_connect/bottom_panel.h"
#include "ui/dialogs/rtmp_connect/custom_server_item.h"
#include "ui/dialogs/rtmp_connect/rtmp_connect_dialog.h"
#include "ui/dialogs/rtmp_connect/rtmp_servers.h"
#include "ui/dialogs/rtmp_connect/tab_view_widget.h"

#include <QApplication>
#include <QCursor>
#include <QProcess>
#include <QTest>

#include <memory>

namespace connect_dialog_test {

using ui::dialogs::RTMPConnectDialog;
using ui::dialogs::rtmp_connect::BottomPanel;
using ui::dialogs::rtmp_connect::RTMPServers;
using ServerInfo = core::media::rtmp::ServerInfo;

inline QString settingsFile()
{
    return qEnvironmentVariable("VEZMORA_DATA_HOME") + QStringLiteral("/Vezmora/settings");
}

// What sqlite3 dumps of the settings file.
inline QByteArray settingsDump()
{
    QProcess dump;
    dump.start(QStringLiteral("sqlite3"), {settingsFile(), QStringLiteral(".dump value")});
    if (!dump.waitForFinished(20000))
        return QByteArray();
    return dump.readAllStandardOutput();
}

// Whether the dump holds the text as the store keeps strings: UTF-16, big-endian, in hexadecimal digits.
inline bool dumpHolds(QByteArray const& dump, QString const& text)
{
    QByteArray utf16;
    for (QChar const ch : text) {
        utf16.append(char(ch.unicode() >> 8));
        utf16.append(char(ch.unicode() & 0xff));
    }
    return dump.contains(utf16.toHex());
}

// Its parts are public, for the tables' steps.
class ConnectDialogTest : public dialog_kit::DialogKitTest
{
public:
    void SetUp() override
    {
        // The compatible-applications tab loads the web site's page when it first shows: without a site of the
        // test's own, a closed port on loopback, so that nothing leaves the machine.
        if (!qEnvironmentVariableIsSet("VZ_WEB_SITE"))
            qputenv("VZ_WEB_SITE", "http://127.0.0.1:9");
        DialogKitTest::SetUp();
        root = std::make_unique<test_support::FacadedRoot>();
        rtmp().unlock();
        rtmp().setServers({});
        rtmp().getEncoderSettings()->resetToDefaults();
    }

    void TearDown() override
    {
        shownDialog.reset();
        settle();
        root.reset();
        DialogKitTest::TearDown();
    }

    core::facade::Facades& facades() const { return root->facades; }
    core::settings::Rtmp& rtmp() const { return *root->root->settings()->rtmp(); }
    core::facade::Encoder& encoder() const { return facades().settings().broadcastEncoder(); }

    // The services' accounts in the order the live view hands them.
    QVector<core::facade::StreamingAccount*> accounts() const { return RTMPConnectDialog::listedAccounts(facades()); }

    // A dialog as its own window, for the tests that look at its pages.
    RTMPConnectDialog& open()
    {
        shownDialog = std::make_unique<RTMPConnectDialog>(facades(), accounts());
        shownDialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shownDialog.get()));
        settle();
        return *shownDialog;
    }

    // Queued slots run, the slides end, and what was deleted later is gone.
    void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
        advance(2000);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    RTMPServers* servers() const { return shownDialog->servers(); }
    ui::dialogs::Header* header() const { return shownDialog->streamingTab()->header(); }
    BottomPanel* panel() const { return static_cast<BottomPanel*>(shownDialog->streamingTab()->bottomWidget()); }
    ui::controls::FlatButton* action() const { return panel()->actionButton(); }
    ui::controls::FlatButton* cancel() const { return panel()->cancelButton(); }
    ui::controls::FlatButton* settingsLink() const { return panel()->settingsButton(); }
    ui::controls::IconedButton* backButton() const
    {
        return test_support::descendantOfType<ui::controls::IconedButton>(header());
    }
    // The title bar's help link, by its text; null while it has none.
    ui::controls::FlatButton* helpLink() const
    {
        return dialog_kit::buttonWithText(*header(), QStringLiteral("How to use RTMP"));
    }

    template <class T> static T* part(QWidget* parent, char const* name)
    {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }

    QWidget* form() const { return part<QWidget>(servers(), "customServerForm"); }
    ui::controls::LineEdit* formField(char const* name) const { return part<ui::controls::LineEdit>(form(), name); }

    // A press and release in the middle of the widget, with the pointer there.
    void clickOn(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        QPoint const centre = widget->rect().center();
        QCursor::setPos(widget->mapToGlobal(centre));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
        settle();
    }

    void retype(ui::controls::LineEdit* field, QString const& text)
    {
        ASSERT_NE(field, nullptr);
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        test_support::typeCharacters(field, text);
        settle();
    }

    void fillForm(QString const& name, QString const& url, QString const& key)
    {
        retype(formField("serverName"), name);
        retype(formField("serverUrl"), url);
        retype(formField("streamKey"), key);
    }

    ui::dialogs::rtmp_connect::CustomServerItem* row(int index) const
    {
        QVector<QWidget*> const rows = servers()->customServerRows();
        return index < rows.size() ? static_cast<ui::dialogs::rtmp_connect::CustomServerItem*>(rows[index]) : nullptr;
    }

    QStringList rowNames() const
    {
        QStringList names;
        for (QWidget* const row : servers()->customServerRows())
            names << part<ui::controls::PlainText>(row, "serviceName")->text();
        return names;
    }

    // Hovers the row so that its buttons show, then clicks one.
    void clickRowButton(int index, char const* name)
    {
        ui::dialogs::rtmp_connect::CustomServerItem* const item = row(index);
        ASSERT_NE(item, nullptr);
        QCursor::setPos(item->mapToGlobal(item->rect().center()));
        item->setAttribute(Qt::WA_UnderMouse, true);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(item, &enter);
        QApplication::processEvents();
        clickOn(part<QWidget>(item, name));
    }

    static ServerInfo stored(char const* uid, char const* name, char const* url = "rtmp://127.0.0.1/live")
    {
        return ServerInfo(QString::fromUtf8(uid), QString::fromUtf8(name), QString::fromUtf8(url),
                          QStringLiteral("key"), false, QString(), QString());
    }

    QStringList storedNames() const
    {
        QStringList names;
        for (ServerInfo const& server : rtmp().servers())
            names << server.name;
        return names;
    }

    std::unique_ptr<test_support::FacadedRoot> root;
    std::unique_ptr<RTMPConnectDialog> shownDialog;
};

} // namespace connect_dialog_test
