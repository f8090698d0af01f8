/*
 * Sets up one account service per test and builds the login and devices pages on it only when a
 * test first asks for them. Every control accessor goes through loginPage() or devicesPage(), so
 * asking for a control can itself create and show its page. Tests script an answer on the server,
 * act on a control, then wait with waitUntil(), as signIn() does. TearDown() drops the pages
 * before it stops the account.
 */
#pragma once

// The Account page's sign-in and devices contents on a real engine root whose web client talks to the web API
// stand-in on 127.0.0.1, with a browser that only notes what it is asked to open. Each test starts signed out.

#include "core/facade/facades.h"
#include "core/facade/service.h"
#include "libcore/network/timeouts.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/notification/client.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_browser.h"
#include "tests/support/files_holding.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "tests/ui/web_account_fixture.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/settings/account/devices_page.h"
#include "ui/settings/account/login_page.h"

#include <QApplication>
#include <QCursor>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace account_pages_test {

using test_support::filesHolding;

using core::facade::AccountStatus;
using ui::controls::FlatButton;
using ui::controls::LineEdit;
using ui::controls::PlainText;
using ui::settings::view::account::DevicesPage;
using ui::settings::view::account::Item;
using ui::settings::view::account::LoginPage;

// One entry of a get_device_list answer, used both for "my_device" and inside "devices"; the
// api_version is the same for each record.
inline QJsonObject deviceRecord(QString const& name, QString const& id, QString const& type)
{
    return {{"device_name", name}, {"device_id", id}, {"device_type", type}, {"api_version", 15}};
}

class AccountPages : public test_support::WebAccountTest<test_support::ApplicationTest<test_support::SteppedAnimations>>
{
protected:
    void SetUp() override
    {
        WebAccountTest::SetUp();
        startAccount();
    }

    void TearDown() override
    {
        // Both pages were built on service, so they go before stopAccount(); the rest undoes
        // SetUp() in reverse order.
        devices.reset();
        login.reset();
        stopAccount();
        WebAccountTest::TearDown();
    }

    LoginPage& loginPage()
    {
        // After login.reset() the next call builds a new page on the current service, so
        // references and control pointers taken earlier must not be kept across a reset.
        if (!login) {
            login = std::make_unique<LoginPage>(service, nullptr);
            login->resize(360, 560);
            login->show();
            QApplication::processEvents();
        }
        return *login;
    }

    DevicesPage& devicesPage()
    {
        if (!devices) {
            devices = std::make_unique<DevicesPage>(service, nullptr);
            devices->resize(360, 400);
            devices->show();
            QApplication::processEvents();
        }
        return *devices;
    }

    template <typename T> T* part(QWidget& page, char const* name)
    {
        // Null when the page has no child of that name and type; tests use this to check that a
        // button is absent.
        return page.findChild<T*>(QString::fromLatin1(name));
    }
    LineEdit* userName() { return part<LineEdit>(loginPage(), "userNameField"); }
    LineEdit* password() { return part<LineEdit>(loginPage(), "passwordField"); }
    FlatButton* loginButton() { return part<FlatButton>(loginPage(), "loginButton"); }
    PlainText* errorText() { return part<PlainText>(loginPage(), "errorText"); }
    FlatButton* refreshLink() { return part<FlatButton>(devicesPage(), "refreshLink"); }

    // Signs in with a password through the page, as the user does.
    void signIn(QString const& name = QStringLiteral("anna"), QString const& secret = QStringLiteral("pw"))
    {
        // The answer is set before the click, so it is ready when the request arrives.
        server.answerSuccess(QStringLiteral("authorize"), QJsonObject{{"access_token", "T-1"}});
        userName()->clear();
        password()->clear();
        type(userName(), name);
        type(password(), secret);
        click(loginButton());
        // A failed ASSERT leaves signIn() only, and the calling test runs on.
        ASSERT_TRUE(waitUntil([this] { return signedIn(); }));
    }

    // Moves the animation clock on and steps the running colour animations.
    void advance(qint64 ms) { stepAt(m_now + ms); }

    // Searched anew on each call, so the list follows the rows the page has at that moment.
    QList<Item*> items() { return devicesPage().findChildren<Item*>(); }

    // Constructed with the fixture, before SetUp() runs, so it exists before any page can open an
    // address.
    test_support::FakeBrowser browser;
    std::unique_ptr<LoginPage> login;
    std::unique_ptr<DevicesPage> devices;
};

} // namespace account_pages_test
