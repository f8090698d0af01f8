#pragma once

#include "libcore/auto_login/credentials.h"

#include <QString>

namespace core::auto_login {

// The two auto-login files at their usual places: the credentials in the common application-data folder and
// the access token shared with the maker's other programs in the per-user folder of the maker. No state of its
// own: callers make a temporary instance. UI thread.
class Storage
{
public:
    bool saveCredentials(Credentials const& credentials);
    Credentials loadCredentials() const;

    QString loadSharedAuthToken() const;
    bool saveSharedAuthToken(QString const& token);
    void clearSharedAuthToken();
};

} // namespace core::auto_login
