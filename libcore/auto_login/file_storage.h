#pragma once

#include "libcore/auto_login/credentials.h"

#include <QByteArray>
#include <QString>

// The auto-login files are kept in the secrets store's protected form (core::settings::protectSecret), readable
// by this user's installation only, with mode 0600 and replaced atomically. Files of the older raw AES-256-CBC
// form (written by the maker's other programs) are read only when the general settings hold their key and
// initialisation vector, and are rewritten in the protected form as soon as they are read.
namespace core::auto_login {

// {"auto_login": {"credentials": {"account": ..., "password": ...}}}, indented, UTF-8.
QByteArray serializeToJSON(Credentials const& credentials);
// Empty credentials for a document of any other shape; a member that is missing or not a string is empty.
Credentials deserializeFromJSON(QByteArray const& json);

// Creates the missing folders of the path, then replaces the file atomically with bytes, mode 0600. False, with
// the previous file left as it was, on any failure.
bool saveToFile(QByteArray const& bytes, QString const& path);

bool saveCredentialsToFileEncrypted(Credentials const& credentials, QString const& path);
// Empty credentials on any failure (missing, unreadable or damaged file, another key, another shape).
Credentials loadCredentialsFromFileEncrypted(QString const& path);

// The empty text is stored too, and reads back as the empty text.
bool saveStringToFileEncrypted(QString const& text, QString const& path);
// The stored text up to its first NUL character; empty on any failure.
QString loadStringFromFileEncrypted(QString const& path);

} // namespace core::auto_login
