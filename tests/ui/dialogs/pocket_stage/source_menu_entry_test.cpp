// The source menu's "Mobile Device" on the whole main window over a real engine root against the web API stand-in:
// signed out it asks for the login first and, left signed out, offers no phone and no device dialog; signed in
// through that login, the device dialog follows, and Connect with the marked phone hands the phone back as the
// layer's new source.

#include "core/facade/service.h"
#include "core/facade/sources.h"
#include "libcore/network/timeouts.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/fake_browser.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/main/main_menu/menu_fixture.h"
#include "tests/ui/main/window/window_fixture.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/list.h"
#include "ui/dialogs/login/login_dialog.h"
#include "ui/dialogs/pocket_stage/device_list.h"
#include "ui/dialogs/pocket_stage/dialog.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace pocket_stage_menu_test {

using core::facade::SourceChoice;

// Builds one scripted reply: the command it answers, and a result whose status is "success" around
// the given data. SetUp() strings two of these together as the server's script.
QJsonObject answered(QString const& command, QJsonValue const& data)
{
    return {{"command", command}, {"result", QJsonObject{{"status", "success"}, {"data", data}}}};
}

// The version is fixed at the text "17" for each device built here, which is where the number 17
// expected of the chosen phone comes from.
QJsonObject device(QString const& name, QString const& id, QString const& type)
{
    return {{"device_name", name}, {"device_id", id}, {"device_type", type}, {"api_version", "17"}};
}

// Drives a menu entry whose dialogs wait in event loops of their own. The answers to those dialogs
// are therefore queued with whenShown() first, and chooseMobileDevice() is called afterwards.
class MobileDeviceEntry : public window_test::WindowTest
{
protected:
    void SetUp() override
    {
        // Set before the engine root is built. TearDown() puts the saved values back, because the
        // setting is global and would outlast this test.
        core::network::setRequestTimeouts({std::chrono::milliseconds(1500), std::chrono::milliseconds(1500)});
        // Comes before the root is built, so that both tests begin signed out.
        web_test::forgetSignIn();
        WindowTest::SetUp();
        build();
        // The menu reaches the login through the application's main window, as in the program.
        application->setWindow(window.get());
        showAndSettle();
        // The list holds this computer, under this installation's own id, and one phone. The
        // dialog shows them as two rows, with the phone at index 1.
        server.setScript(QJsonArray{
            answered(QStringLiteral("authorize"), QJsonObject{{"access_token", "T-1"}}),
            answered(QStringLiteral("get_device_list"),
                     QJsonObject{{"my_device", device(QStringLiteral("Studio"), core::misc::userId(), "mac")},
                                 {"devices", QJsonArray{device(QStringLiteral("Ann's phone"), "ph-1", "android")}}})});
    }

    void TearDown() override
    {
        // A poll still waiting for a dialog that never came ends with its test.
        pollContext.reset();
        // The application is given no window before the base class tears down, so it does not keep
        // a pointer to a window that is going away.
        application->setWindow(nullptr);
        WindowTest::TearDown();
        core::network::setRequestTimeouts(savedTimeouts);
    }

    // Runs the answer once a dialog of that class shows and ready() holds, from a timer of the dialog's own wait.
    template <typename Shown> void whenShown(std::function<bool(Shown&)> ready, std::function<void(Shown&)> answer)
    {
        // The pending timer owns the poll. The function itself holds only a weak pointer to
        // itself, since a shared one would form a cycle and never be freed. Each retry locks it
        // into the next timer, and once no timer is left the poll goes away.
        auto poll = std::make_shared<std::function<void()>>();
        QObject* const context = pollContext.get();
        *poll = [ready, answer, context, self = std::weak_ptr<std::function<void()>>(poll),
                 started = QTime::currentTime()] {
            Shown* dialog = nullptr;
            // Goes through all widgets of the application, as the test has no pointer to a dialog
            // that the menu opens by itself. With several visible ones of the class, the last one
            // found is taken.
            for (QWidget* const candidate : QApplication::allWidgets())
                if (auto* const found = qobject_cast<Shown*>(candidate); found && found->isVisible())
                    dialog = found;
            if (!dialog || !ready(*dialog)) {
                // Looks again every 50 ms for up to 20 seconds and then gives up without a failure
                // of its own. The tests notice a missing dialog through the flags that their
                // answers set.
                if (started.msecsTo(QTime::currentTime()) < 20000)
                    QTimer::singleShot(50, context, [again = self.lock()] { (*again)(); });
                return;
            }
            // The dialog may be deleted before the check three seconds later. The guarded pointer
            // is null by then, and the check does nothing.
            QPointer<Shown> const guarded(dialog);
            answer(*dialog);
            // A dialog the answer did not close would keep the test waiting.
            QTimer::singleShot(3000, context, [guarded] {
                if (guarded && guarded->isVisible()) {
                    ADD_FAILURE() << guarded->metaObject()->className() << " stayed open";
                    // Rejecting ends the dialog's wait, so a dialog left open becomes a reported
                    // failure and the test still comes to its end.
                    guarded->reject();
                }
            });
        };
        // The first look is queued too, so nothing happens until an event loop turns, which lets a
        // test set up several answers before it triggers the menu.
        QTimer::singleShot(0, context, [poll] { (*poll)(); });
    }

    // The menu's entry triggered as a click on it does; what the menu handed back.
    QList<QList<SourceChoice>> chooseMobileDevice()
    {
        ui::common::SourceMenu menu(engine->facades.get(), false, false, false, {}, QVariant(), services, nullptr);
        // One outer entry per signal, holding the choices that signal carried. An empty list means
        // that the menu never handed anything back.
        QList<QList<SourceChoice>> heard;
        QObject::connect(&menu, &ui::common::SourceMenu::itemTriggeredCreateSources,
                         [&](QVariant const&, QList<SourceChoice> const& choices) { heard << choices; });
        QAction* const entry = main_menu_fixture::entryAt(menu, {QStringLiteral("Mobile Device")});
        EXPECT_NE(entry, nullptr);
        // The null check is an if because a fatal assertion cannot be used in a function that
        // returns a value.
        if (entry) {
            EXPECT_TRUE(entry->isEnabled());
            // The callers read the result straight away, so the dialogs opened by the entry have
            // to be finished when trigger() returns.
            entry->trigger();
        }
        return heard;
    }

    core::facade::Service& service() { return engine->facades->service(); }

    // Context of all the poll timers: destroying it cancels those still pending.
    std::unique_ptr<QObject> pollContext = std::make_unique<QObject>();
    // Initialised when the fixture is constructed, thus before SetUp() shortens the timeouts.
    core::network::RequestTimeouts const savedTimeouts = core::network::requestTimeouts();
    test_support::FakeBrowser browser;
    test_support::WebApiServer server;
};

TEST_F(MobileDeviceEntry, SignedOutTheLoginComesFirstAndNoPhoneWithoutIt)
{
    bool loginShown = false;
    bool devicesShown = false;
    whenShown<ui::dialogs::LoginDialog>([](auto&) { return true; },
                                        [&](ui::dialogs::LoginDialog& dialog) {
                                            loginShown = true;
                                            dialog.reject();
                                        });
    // Should never fire. It is there so that a device dialog shown by mistake is closed and
    // reported through the flag.
    whenShown<ui::dialogs::pocket_stage::Dialog>([](auto&) { return true; },
                                                 [&](ui::dialogs::pocket_stage::Dialog& dialog) {
                                                     devicesShown = true;
                                                     dialog.reject();
                                                 });
    EXPECT_TRUE(chooseMobileDevice().isEmpty());
    EXPECT_TRUE(loginShown);
    EXPECT_FALSE(devicesShown) << "the device dialog came without a sign-in";
    EXPECT_EQ(service().accountStatus(), core::facade::AccountStatus::SignedOut);
}

TEST_F(MobileDeviceEntry, TheLoginLeadsToTheDevicesAndConnectHandsThePhoneBack)
{
    bool devicesShown = false;
    whenShown<ui::dialogs::LoginDialog>(
        [](auto&) { return true; },
        [](ui::dialogs::LoginDialog& dialog) {
            dialog.findChild<ui::controls::LineEdit*>(QStringLiteral("userNameEdit"))->setText(QStringLiteral("anna"));
            dialog.findChild<ui::controls::LineEdit*>(QStringLiteral("passwordEdit"))->setText(QStringLiteral("pw"));
            // Emits the button's signal directly, so the login does not depend on the mouse
            // position or on the button being exposed.
            emit dialog.findChild<ui::controls::FlatButton*>(QStringLiteral("loginButton"))->clicked(Qt::NoModifier);
        });
    using ui::dialogs::pocket_stage::DeviceListWidget;
    whenShown<ui::dialogs::pocket_stage::Dialog>(
        [](ui::dialogs::pocket_stage::Dialog& dialog) {
            // The dialog can be visible before the device list is answered. Waiting for both rows
            // makes sure that row 1 exists when it is clicked.
            return dialog.findChild<DeviceListWidget*>()->rows().size() == 2;
        },
        [&](ui::dialogs::pocket_stage::Dialog& dialog) {
            devicesShown = true;
            auto* const list = dialog.findChild<DeviceListWidget*>();
            auto* const rows = list->findChild<ui::controls::List*>(QStringLiteral("deviceList"));
            // Row 0 is this computer and row 1 the phone. The row is chosen first, because Connect
            // hands back the marked device.
            emit rows->itemClicked(1);
            emit list->findChild<ui::controls::FlatButton*>(QStringLiteral("connectButton"))->clicked(Qt::NoModifier);
        });
    QList<QList<SourceChoice>> const heard = chooseMobileDevice();
    EXPECT_EQ(service().accountStatus(), core::facade::AccountStatus::SignedIn) << "the login did not sign in";
    EXPECT_TRUE(devicesShown) << "no device dialog after the login";
    // Both sizes are fatal checks, as the lines below index into the lists.
    ASSERT_EQ(heard.size(), 1);
    ASSERT_EQ(heard[0].size(), 1);
    SourceChoice const& phone = heard[0][0];
    EXPECT_EQ(phone.kind, core::video::source::info::Type::PocketStage);
    EXPECT_EQ(phone.id, QStringLiteral("ph-1"));
    EXPECT_EQ(phone.title, QStringLiteral("Ann's phone"));
    // The version arrived as the text "17" and must come out as a number.
    EXPECT_EQ(phone.number, 17u);
    EXPECT_TRUE(engine->facades->sources().isOnOffer(phone));
}

} // namespace pocket_stage_menu_test
