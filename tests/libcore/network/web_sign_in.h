#pragma once

// What the tests of the web service's clients share: every test starts signed out, with nothing of an earlier
// test in the web API client's store object and no auto-login files.

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "libcore/network/web/delay_filter.h"

#include <QFile>

#include <string>

namespace web_test {

// The web API client's object of the settings store, read and written as it is.
class StoredClientValues : public core::AppSettingsObject
{
public:
    StoredClientValues() { initFromRootTree({"network", "web", "api_client"}); }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

inline void forgetSignIn()
{
    StoredClientValues values;
    for (char const* key : {"access_token", "last_user_name_used_to_login", "authorization_type", "facebook_token",
                            "twitter_token", "google_plus_token"})
        values.deleteValue(key);
    QFile::remove(core::misc::autologinCredentialsLocation());
    QFile::remove(core::misc::autologinSharedTokenLocation());
}

// The messaging socket's waits cut short for a test: it reconnects after 20 ms and sends no ping in the way of the
// frames a test counts; with answerMs it waits that long for an answer. setDelayFilter({}) undoes it.
inline void quickMessagingSocket(int answerMs = -1)
{
    core::network::web::setDelayFilter([answerMs](char const* what, int ms) {
        std::string const name(what);
        if (name == "messaging back-off")
            return 20;
        if (name == "messaging ping")
            return 1 << 30;
        if (name == "messaging answer" && answerMs >= 0)
            return answerMs;
        return ms;
    });
}

} // namespace web_test
