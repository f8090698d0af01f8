/*
 * Ties the credentials and the shared token each to its own file location and leaves encryption
 * and atomic replacement to the file functions. The locations are asked for on every call, so
 * nothing is cached between calls.
 */
#include "libcore/auto_login/storage.h"

#include "libcore/auto_login/file_storage.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/storage_location.h"

#include <QFile>
#include <QTextStream>

namespace core::auto_login {

bool Storage::saveCredentials(Credentials const& credentials)
{
    bool const saved = saveCredentialsToFileEncrypted(credentials, core::misc::autologinCredentialsLocation());
    if (!saved)
        VZ_LOG(P7::Error, vz::log::Channel::Settings) << "Failure to write credentials";
    return saved;
}

Credentials Storage::loadCredentials() const
{
    // Empty credentials may mean a missing file as well as an unreadable one; the caller cannot
    // tell them apart.
    return loadCredentialsFromFileEncrypted(core::misc::autologinCredentialsLocation());
}

QString Storage::loadSharedAuthToken() const
{
    return loadStringFromFileEncrypted(core::misc::autologinSharedTokenLocation());
}

bool Storage::saveSharedAuthToken(QString const& token)
{
    bool const saved = saveStringToFileEncrypted(token, core::misc::autologinSharedTokenLocation());
    if (!saved)
        VZ_LOG(P7::Error, vz::log::Channel::Settings) << "Failure to write shared auth token";
    return saved;
}

void Storage::clearSharedAuthToken()
{
    // The result is ignored: with no file there is nothing to clear, and a later load gives the
    // empty text.
    QFile::remove(core::misc::autologinSharedTokenLocation());
}

} // namespace core::auto_login
