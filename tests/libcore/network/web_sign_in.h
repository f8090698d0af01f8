#pragma once

// What the tests of the web service's clients share: every test starts signed out, with nothing of an earlier
// test in the web API client's store object and no auto-login files.

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"

#include <QFile>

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

} // namespace web_test
