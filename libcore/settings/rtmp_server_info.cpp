/*
 * Reads and writes one custom RTMP server as an object of the settings store, and defines how
 * entries are compared. Loading accepts both protected secrets and the older encodings, picking
 * the reader by the form of the stored value. Saving sends the two secrets through protectSecret,
 * so an entry loaded from an older store changes to the new form at its next full save. Failed
 * reads yield an empty secret and a log line, while failed writes are reported to the caller as
 * false.
 */
#include "libcore/settings/rtmp_server_info.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/settings/detail/value_writes.h"
#include "libcore/settings/secrets.h"

#include <QTextStream>

#include <iterator>

namespace core::media::rtmp {

namespace {

QString const kUid = QStringLiteral("uid");
QString const kName = QStringLiteral("name");
QString const kUrl = QStringLiteral("url");
QString const kStreamKey = QStringLiteral("stream_key");
QString const kIsAccessRequired = QStringLiteral("is_access_required");
QString const kLogin = QStringLiteral("login");
QString const kPassword = QStringLiteral("password");

// Log lines name a server by its name only; a secret never reaches the log.
void logUnreadableSecret(P7::SourceLocation const& where, QString const& serverName, QString const& what)
{
    VZ_LOG_AT(P7::Error, vz::log::Channel::Settings, where)
        << "The " << what << " of the RTMP server \"" << serverName
        << "\" cannot be read (damaged, or protected under another key)";
}

// An unreadable secret becomes an empty string after the log line, so the rest of the entry still
// loads.
QString readProtected(QVariant const& stored, QString const& serverName, QString const& what)
{
    std::optional<QString> secret = core::settings::unprotectSecret(stored.toByteArray());
    if (!secret) {
        logUnreadableSecret(VZ_HERE, serverName, what);
        return QString();
    }
    return *secret;
}

// Older versions kept the key as the hexadecimal digits of its UTF-8 bytes, ended by the first NUL.
QString readStreamKey(QVariant const& stored, QString const& serverName)
{
    QByteArray const bytes = stored.toByteArray();
    // The protected prefix contains characters that are not hexadecimal digits, so an old key
    // can't be mistaken for a protected one.
    if (core::settings::isProtectedSecret(bytes))
        return readProtected(stored, serverName, QStringLiteral("stream key"));
    QByteArray key = QByteArray::fromHex(bytes);
    // For example, "61620063" decodes to the bytes 61 62 00 63; the NUL is at index 2, so the key
    // is "ab".
    int const end = key.indexOf('\0');
    if (end >= 0)
        key.truncate(end);
    return QString::fromUtf8(key);
}

// Older versions kept the password as plain text.
QString readPassword(QVariant const& stored, QString const& serverName)
{
    // The type is checked as well as the prefix: a password stored as text stays clear text even
    // if the user chose one that begins like a protected value.
    if (stored.userType() == QMetaType::QByteArray && core::settings::isProtectedSecret(stored.toByteArray()))
        return readProtected(stored, serverName, QStringLiteral("password"));
    return stored.toString();
}

// An empty secret is written as an empty value, which is how a key or password gets cleared.
bool writeSecret(core::AppSettingsObject& object, QString const& key, QString const& secret)
{
    QByteArray const stored = core::settings::protectSecret(secret);
    // Protection that failed gives nothing; storing that would silently lose the secret.
    if (stored.isEmpty() && !secret.isEmpty())
        return false;
    return core::settings::detail::writeStoredValue(object, key, stored);
}

} // namespace

ServerInfo::ServerInfo(QString uid_, QString name_, QString url_, QString streamKey_, bool isAccessRequired_,
                       QString login_, QString password_)
    : uid(std::move(uid_)), name(std::move(name_)), url(std::move(url_)), streamKey(std::move(streamKey_)),
      isAccessRequired(isAccessRequired_), login(std::move(login_)), password(std::move(password_))
{}

ServerInfo::~ServerInfo() = default;

bool ServerInfo::operator==(ServerInfo const& other) const
{
    return uid.compare(other.uid, Qt::CaseInsensitive) == 0;
}

bool ServerInfo::operator<(ServerInfo const& other) const
{
    // Field by field rather than the strings joined: joined, "ab" + "c" and "a" + "bc" would be one key.
    QString const* const mine[] = {&uid, &name, &url, &streamKey, &login, &password};
    QString const* const theirs[] = {&other.uid,       &other.name,  &other.url,
                                     &other.streamKey, &other.login, &other.password};
    // The first differing field decides. Both arrays must list the same fields in the same order,
    // or unrelated fields would be compared.
    for (std::size_t i = 0; i < std::size(mine); ++i) {
        int const order = mine[i]->compare(*theirs[i], Qt::CaseSensitive);
        if (order != 0)
            return order < 0;
    }
    return false;
}

void ServerInfo::loadFromSettings()
{
    uid = getValue(kUid, QString()).toString();
    name = getValue(kName, QString()).toString();
    url = getValue(kUrl, QString()).toString();
    // The name has to be loaded before this, because a secret that can't be read is logged under
    // it.
    streamKey = readStreamKey(getValue(kStreamKey, QByteArray()), name);
    isAccessRequired = getValue(kIsAccessRequired, false).toBool();
    login = getValue(kLogin, QString()).toString();
    password = readPassword(getValue(kPassword, QString()), name);
}

bool ServerInfo::saveToSettings(bool full)
{
    if (!full)
        return true;
    using core::settings::detail::writeStoredValue;
    // The chain stops at the first write that fails; the fields before it have been written by
    // then.
    return writeStoredValue(*this, kUid, uid) && writeStoredValue(*this, kName, name) &&
           writeStoredValue(*this, kUrl, url) && writeSecret(*this, kStreamKey, streamKey) &&
           writeStoredValue(*this, kIsAccessRequired, isAccessRequired) && writeStoredValue(*this, kLogin, login) &&
           writeSecret(*this, kPassword, password);
}

} // namespace core::media::rtmp
