#pragma once

// The source menu's "Video Calls" on an engine root signed in to the web API and messaging stand-ins as "me-1",
// whose contact list holds B (contact 7, linked), contacts of the other statuses and a linked one that is offline.

#include "libcore/im/contact.h"
#include "libcore/im/core.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/login_command.h"
#include "tests/libcore/media/video_call/call_stand_ins.h"
#include "tests/libcore/media/video_call/session_recorder.h"
#include "tests/libcore/network/webSocket/messaging_server.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/eventually.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/common/source_menu/source_menu_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

namespace source_menu_test {

class ContactsStandIns
{
protected:
    ContactsStandIns()
    {
        web_test::forgetSignIn();
        web_test::quickMessagingSocket();
        scriptContacts(true);
    }
    ~ContactsStandIns() { core::network::web::setDelayFilter({}); }

    void scriptContacts(bool withB)
    {
        QJsonObject const me{{"contact_id", 1}, {"user_id", "me-1"}, {"username", "ann"}, {"status", "linked"}};
        using call_test::contactOf;
        using call_test::rule;
        using call_test::success;
        QJsonArray contacts{contactOf(8, "u8", "pending_in"), contactOf(9, "u9", "banned"),
                            contactOf(12, "u12", "linked"), contactOf(14, "u14", "linked")};
        if (withB)
            contacts.prepend(contactOf(7, "u7", "linked"));
        api_.setScript(QJsonArray{
            rule("authorize", success(QJsonObject{{"access_token", "TOKEN-MENU"}})),
            rule("ws_authorize", success(QJsonObject{{"url", messaging_.url()}, {"cookie", "COOKIE-MENU"}})),
            rule("get_contact_list",
                 success(QJsonObject{{"revision", withB ? 1 : 2}, {"my_contact", me}, {"contact_list", contacts}})),
            rule("get_stun_hosts", success(QJsonObject{{"hosts", QJsonArray{}}})),
            rule("create_video_call", success(QJsonObject{{"channel", "call-menu-1"}})),
        });
    }

    // Signs the root in and has the messaging socket report who is online: B, 8, 9 and 14; 12 stays offline.
    bool signInRoot(core::Core& root)
    {
        core::im::Core* const im = root.imCore();
        if (!root.webClient()->pushCommand(new core::network::web::api::LoginCommand("ann@example.com", "pw")))
            return false;
        if (!test_support::eventuallyRunningEvents([&] { return im->getStatus() == 1 && im->getContact(14); }, 10000))
            return false;
        QJsonArray actions;
        for (char const* user : {"u7", "u8", "u9", "u14"})
            actions.append(
                QJsonObject{{"send", QJsonObject{{"command", "contact_status"},
                                                 {"data", QJsonObject{{"user_id", user}, {"status", "online"}}}}}});
        messaging_.act(actions);
        return test_support::eventuallyRunningEvents([&] { return im->getContact(14)->isOnline(); }, 10000);
    }

    // The service's contact list changes; the messaging core fetches it again.
    bool listChanged(core::im::Core& im, bool withB)
    {
        scriptContacts(withB);
        messaging_.act(QJsonArray{QJsonObject{{"send", QJsonObject{{"command", "contact_list_changed"}}}}});
        return test_support::eventuallyRunningEvents([&] { return (im.getContact(7) != nullptr) == withB; }, 10000);
    }

    test_support::WebApiServer api_;
    test_support::MessagingServer messaging_;
};

} // namespace source_menu_test
