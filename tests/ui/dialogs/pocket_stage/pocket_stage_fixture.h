#pragma once

// The phone-app device list and dialog on a real engine root whose web client talks to the web API stand-in on
// 127.0.0.1 (the Account page tests' fixture), reached through the service facade as the program does. Each test
// starts signed out; signIn() signs in with a password through the facade.

#include "core/facade/facades.h"
#include "core/facade/service.h"
#include "libcore/misc/identity.h"
#include "libcore/network/timeouts.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_browser.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "tests/ui/settings/account/account_pages_fixture.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/list.h"
#include "ui/dialogs/pocket_stage/device_list.h"

#include <QApplication>
#include <QCursor>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pocket_stage_test {

using core::facade::AccountDevice;
using core::facade::AccountStatus;
using ui::controls::FlatButton;
using ui::dialogs::pocket_stage::Device;
using ui::dialogs::pocket_stage::DeviceListWidget;

// The service sends the protocol version as a decimal text.
inline QJsonObject deviceRecord(QString const& name, QString const& id, QString const& type, int version = 15)
{
    return {{"device_name", name}, {"device_id", id}, {"device_type", type}, {"api_version", QString::number(version)}};
}

// The account of the issue: this computer (with this installation's id), another computer and a phone.
inline QJsonObject twoComputersAndAPhone()
{
    return {
        {"my_device", deviceRecord(QStringLiteral("Studio"), core::misc::userId(), QStringLiteral("mac"))},
        {"devices", QJsonArray{deviceRecord(QStringLiteral("Office"), QStringLiteral("pc-1"), QStringLiteral("win")),
                               deviceRecord(QStringLiteral("Ann's phone"), QStringLiteral("ph-1"),
                                            QStringLiteral("android"), 17)}}};
}

inline QJsonObject success(QString const& command, QJsonValue const& data)
{
    return {{"command", command}, {"result", QJsonObject{{"status", "success"}, {"data", data}}}};
}

// The Account page tests' engine root, stand-in and browser, with the device list of this folder.
class PocketStage : public account_pages_test::AccountPages
{
protected:
    void TearDown() override
    {
        list.reset();
        AccountPages::TearDown();
    }

    // The stand-in answers the sign-in, and the device lists with the account of the issue, besides the extra rules.
    void signIn(QString const& name = QStringLiteral("anna"), QJsonArray const& extra = {})
    {
        QJsonArray rules = extra;
        rules.append(success(QStringLiteral("authorize"), QJsonObject{{"access_token", "T-1"}}));
        rules.append(success(QStringLiteral("get_device_list"), twoComputersAndAPhone()));
        server.setScript(rules);
        ASSERT_TRUE(service->signIn(name, QStringLiteral("pw")));
        ASSERT_TRUE(waitUntil([this] { return service->accountStatus() == AccountStatus::SignedIn; }));
    }

    // Made signed in, the list asks for the devices at once: that first answer is in before the test goes on, so
    // that no answer of an earlier request lands in the middle of a later step.
    DeviceListWidget& listWidget()
    {
        if (!list) {
            QSignalSpy answers(service, &core::facade::Service::deviceListReceived);
            bool const signedIn = service->accountStatus() == AccountStatus::SignedIn;
            list = std::make_unique<DeviceListWidget>(service);
            list->resize(304, 300);
            list->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
            QApplication::processEvents();
            if (signedIn)
                EXPECT_TRUE(waitUntil([&] { return answers.count() > 0; }, 20000)) << "no first answer";
        }
        return *list;
    }

    FlatButton* button(QWidget& widget, char const* name)
    {
        return widget.findChild<FlatButton*>(QString::fromLatin1(name));
    }
    FlatButton* refreshButton() { return button(listWidget(), "refreshButton"); }
    FlatButton* connectButton() { return button(listWidget(), "connectButton"); }

    // Answers the list with the account's devices and makes the widget show the answer.
    void showList(QJsonObject const& answer)
    {
        server.answerSuccess(QStringLiteral("get_device_list"), answer);
        int const before = requestsOf(QStringLiteral("get_device_list"));
        listWidget().refreshList();
        ASSERT_TRUE(waitUntil([&] { return refreshButton()->isEnabled(); }, 20000));
        ASSERT_GT(requestsOf(QStringLiteral("get_device_list")), before);
    }

    QStringList texts()
    {
        QStringList shown;
        for (Device* const row : listWidget().rows())
            shown << row->text();
        return shown;
    }

    // A click on the row as the list receives it (the rows lie over the list).
    void clickRow(int index)
    {
        auto* const rows = listWidget().findChild<ui::controls::List*>(QStringLiteral("deviceList"));
        ASSERT_NE(rows, nullptr);
        ASSERT_NE(rows->item(index), nullptr);
        QPoint const centre = rows->item(index)->geometry().center();
        QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, centre);
        QApplication::processEvents();
    }

    std::unique_ptr<DeviceListWidget> list;
};

} // namespace pocket_stage_test
