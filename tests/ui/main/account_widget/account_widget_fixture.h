/*
 * Puts one account widget through a scripted sign-in and tells which of its two faces is up.
 * script() comes before signIn(), whose requests it answers; makeWidget() may come before
 * signIn(), to watch the face change, or after it, to open on the account. The face queries
 * dereference widget, so they need makeWidget() first.
 */
#pragma once

// The account control on a real engine root, signed in against the web API stand-in; the messaging core asks for
// the contact list at sign-in, whose "my_contact" gives the first name.

#include "core/facade/facades.h"
#include "core/facade/messaging.h"
#include "core/facade/service.h"
#include "libcore/network/timeouts.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/eventually.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/web_account_fixture.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/flat_button.h"
#include "ui/main/account_widget.h"

#include <QApplication>
#include <QCursor>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace account_widget_test {

using core::facade::AccountStatus;
using ui::main::AccountWidget;
using ui::main::account::AccountButton;
using ui::main::account::LoginWidget;

// Wraps data as a reply: success("x") gives {"status": "success", "data": "x"}.
inline QJsonObject success(QJsonValue const& data)
{
    return {{"status", "success"}, {"data", data}};
}

class AccountControl : public test_support::WebAccountTest<test_support::ApplicationTest<::testing::Test>>
{
protected:
    void SetUp() override
    {
        WebAccountTest::SetUp();
        startAccount();
    }

    void TearDown() override
    {
        // The widget was given pointers to the messaging facade and the service, so it goes before
        // the account stops.
        widget.reset();
        stopAccount();
        WebAccountTest::TearDown();
    }

    // The sign-in answer and, when firstName is given, a contact list whose own record carries it.
    void script(QString const& firstName)
    {
        QJsonArray rules{
            QJsonObject{{"command", "authorize"}, {"result", success(QJsonObject{{"access_token", "T-1"}})}}};
        // Null and empty differ here: QString() leaves the rule out, while QStringLiteral("")
        // still sends the record, with an empty first name.
        if (!firstName.isNull())
            rules.append(
                QJsonObject{{"command", "get_contact_list"},
                            {"result", success(QJsonObject{{"my_contact", QJsonObject{{"id", 1},
                                                                                      {"user_id", "me"},
                                                                                      {"username", "ann#0042"},
                                                                                      {"first_name", firstName},
                                                                                      {"last_name", "Lee"}}},
                                                           {"contact_list", QJsonArray{}}})}});
        server.setScript(rules);
    }

    AccountWidget& makeWidget()
    {
        // A second call builds the new widget before the old one is destroyed; references from the
        // earlier call then dangle.
        widget = std::make_unique<AccountWidget>(&root->facades.messaging(), service);
        widget->resize(240, 56);
        widget->show();
        QApplication::processEvents();
        return *widget;
    }

    // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    void signIn(QString const& name)
    {
        ASSERT_TRUE(service->signIn(name, QStringLiteral("pw")));
        ASSERT_TRUE(waitUntil([this] { return signedIn(); }));
    }

    // isVisibleTo() looks no higher than the widget, so the answer does not depend on its window
    // being shown.
    bool showsLogin() { return loginFace() && loginFace()->isVisibleTo(widget.get()); }
    bool showsAccount() { return accountButton() && accountButton()->isVisibleTo(widget.get()); }
    LoginWidget* loginFace() { return widget->findChild<LoginWidget*>(); }
    AccountButton* accountButton() { return widget->findChild<AccountButton*>(); }

    std::unique_ptr<AccountWidget> widget;
};

} // namespace account_widget_test
