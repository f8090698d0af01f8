#pragma once

// The QR pairing panel and dialog on a real engine root whose web client talks to the web API stand-in on
// 127.0.0.1. Each test starts signed out with no invite token held; the stand-in answers the sign-in, the invite
// token ("get_auth_invite_qr") and the device lists as each test scripts them. The code a panel shows is read back
// from its picture with zbarimg, as a phone's camera would read it from the screen.

#include "core/facade/facades.h"
#include "core/facade/service.h"
#include "libcore/network/timeouts.h"
#include "libcore/settings/mobile_connect.h"
#include "libcore/settings/settings.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_browser.h"
#include "tests/support/temp_folder.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/web_account_fixture.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/qr_code_widget.h"
#include "ui/dialogs/mobile_connect/dialog.h"
#include "ui/dialogs/mobile_connect/qr_connect_widget.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace mobile_connect_test {

using core::facade::AccountStatus;
using ui::dialogs::mobile_connect::MobileQrConnectWidget;

// The name the tests sign in with: '#', '&' and a blank, each of which would break the link unencoded.
inline QString const kUserName = QStringLiteral("Ann#0042 & co");

inline QJsonObject deviceRecord(QString const& name, QString const& id, QString const& type = QStringLiteral("ios"))
{
    return {{"device_name", name}, {"device_id", id}, {"device_type", type}, {"api_version", 15}};
}

// A device list as the service answers it: this computer first, then the others.
inline QJsonObject deviceList(QJsonArray const& others)
{
    return {
        {"my_device", deviceRecord(QStringLiteral("Studio"), QStringLiteral("this-computer"), QStringLiteral("mac"))},
        {"devices", others}};
}

inline QJsonObject success(QJsonValue const& data)
{
    return {{"status", "success"}, {"data", data}};
}

// One answer to a device-list request, used `times` times (unlimited at -1).
inline QJsonObject devicesRule(QJsonObject const& list, int times = 1)
{
    QJsonObject rule{{"command", "get_device_list"}, {"result", success(list)}};
    if (times > 0)
        rule.insert("times", times);
    return rule;
}

inline QJsonObject inviteRule(QString const& token, int times = 1)
{
    QJsonObject data{{"expires", QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate)},
                     {"invite_token", token}};
    QJsonObject rule{{"command", "get_auth_invite_qr"}, {"result", success(data)}};
    if (times > 0)
        rule.insert("times", times);
    return rule;
}

class Pairing : public test_support::WebAccountTest<test_support::ApplicationTest<::testing::Test>>
{
protected:
    void SetUp() override
    {
        WebAccountTest::SetUp();
        mobileConnect()->setExpirationDate(QString());
        mobileConnect()->setInviteGuid(QString());
        startAccount();
    }

    void TearDown() override
    {
        widgets.clear();
        dialog.reset();
        stopAccount();
        WebAccountTest::TearDown();
    }

    static core::settings::MobileConnect* mobileConnect() { return core::settings::globalSettings()->mobileConnect(); }

    // The stand-in's whole script: the sign-in first, then the test's rules in order.
    void script(QJsonArray rules)
    {
        rules.prepend(QJsonObject{{"command", "authorize"}, {"result", success(QJsonObject{{"access_token", "T-1"}})}});
        server.setScript(rules);
    }

    void signIn()
    {
        ASSERT_TRUE(service->signIn(kUserName, QStringLiteral("pw")));
        ASSERT_TRUE(waitUntil([this] { return signedIn(); }));
    }

    MobileQrConnectWidget& makeWidget()
    {
        widgets.push_back(std::make_unique<MobileQrConnectWidget>(service, nullptr));
        widgets.back()->resize(320, 420);
        widgets.back()->show();
        QApplication::processEvents();
        return *widgets.back();
    }

    ui::dialogs::mobile_connect::Dialog& makeDialog()
    {
        dialog = std::make_unique<ui::dialogs::mobile_connect::Dialog>(service, true);
        dialog->show();
        QApplication::processEvents();
        return *dialog;
    }

    static ui::controls::QRCodeWidget* codeOf(QWidget& widget)
    {
        return widget.findChild<ui::controls::QRCodeWidget*>(QStringLiteral("qrCode"));
    }
    static QWidget* spinnerOf(QWidget& widget) { return widget.findChild<QWidget*>(QStringLiteral("qrSpinnerArea")); }
    static bool showsCode(QWidget& widget)
    {
        QWidget* const code = codeOf(widget);
        QWidget* const spinner = spinnerOf(widget);
        return code && spinner && code->isVisibleTo(&widget) && !spinner->isVisibleTo(&widget);
    }
    static bool showsSpinner(QWidget& widget)
    {
        QWidget* const code = codeOf(widget);
        QWidget* const spinner = spinnerOf(widget);
        return code && spinner && !code->isVisibleTo(&widget) && spinner->isVisibleTo(&widget);
    }

    // The text of the code as zbarimg reads it from the panel's picture, enlarged 4 times as a camera close to the
    // screen sees it; empty when it reads none.
    QString readCode(QWidget& widget)
    {
        QApplication::processEvents();
        QImage const shot = codeOf(widget)->grab().toImage();
        QImage const large = shot.scaled(shot.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QString const path = QString::fromStdString(scratch.str()) + QStringLiteral("/code.png");
        if (!large.save(path))
            return QString();
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
        if (!zbar.waitForFinished(20000))
            return QString();
        return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
    }

    // The token and the name the code's link carries, decoded as the phone's app decodes them.
    struct LinkParts
    {
        QString path;
        QString token;
        QString name;
        int items = 0;
    };
    static LinkParts partsOf(QString const& link)
    {
        QUrl const url(link, QUrl::StrictMode);
        QUrlQuery const query(url);
        return {url.path(), query.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded),
                query.queryItemValue(QStringLiteral("description"), QUrl::FullyDecoded),
                int(query.queryItems().size())};
    }

    test_support::TempFolder scratch;
    test_support::FakeBrowser browser;
    std::vector<std::unique_ptr<MobileQrConnectWidget>> widgets;
    std::unique_ptr<ui::dialogs::mobile_connect::Dialog> dialog;
};

} // namespace mobile_connect_test
