#pragma once

// The set-up the account tests share: the interface's application object with the program's icon store, and a real
// engine root whose web client talks to the web API stand-in on 127.0.0.1, signed out at the start and with short
// request time-outs, so that a test of a server that does not answer ends quickly.

#include "core/facade/facades.h"
#include "core/facade/service.h"
#include "libcore/network/timeouts.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/eventually.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/user_actions.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace test_support {

// The application object and the store of built-in icons that the program makes at its start, made before the
// fixture's own set-up and ended after its tear-down.
template <typename Base> class ApplicationTest : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
    }

    void TearDown() override
    {
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
        Base::TearDown();
    }

    std::unique_ptr<ui::Application> application;
};

// The engine root and the stand-in; a fixture calls startAccount() in its SetUp and stopAccount() in its TearDown
// once the widgets that use the service are gone.
template <typename Base> class WebAccountTest : public Base
{
protected:
    void startAccount()
    {
        core::network::setRequestTimeouts({std::chrono::milliseconds(1500), std::chrono::milliseconds(1500)});
        web_test::forgetSignIn();
        root = std::make_unique<FacadedRoot>();
        service = &root->facades.service();
    }

    void stopAccount()
    {
        root.reset();
        service = nullptr;
        core::network::setRequestTimeouts(savedTimeouts);
    }

    // How many requests of that command word the stand-in has received.
    int requestsOf(QString const& command) const
    {
        int count = 0;
        for (auto const& request : server.requests())
            count += request.command() == command ? 1 : 0;
        return count;
    }

    // The "data" of the first request of that command word; empty when none came.
    QJsonObject dataOf(QString const& command) const
    {
        for (auto const& request : server.requests())
            if (request.command() == command)
                return request.json()["command"].toObject()["data"].toObject();
        return {};
    }

    static bool waitUntil(std::function<bool()> const& condition, int timeoutMs = 10000)
    {
        return eventuallyRunningEvents(condition, timeoutMs);
    }

    bool signedIn() const { return service->accountStatus() == core::facade::AccountStatus::SignedIn; }

    static void type(QWidget* field, QString const& text) { typeAsUser(field, text); }
    static void click(QWidget* widget) { clickAsUser(widget); }

    core::network::RequestTimeouts const savedTimeouts = core::network::requestTimeouts();
    WebApiServer server;
    std::unique_ptr<FacadedRoot> root;
    core::facade::Service* service = nullptr;
};

} // namespace test_support
