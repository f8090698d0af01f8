#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Secrets the settings keep (IP-camera passwords, streaming-service tokens, custom RTMP stream keys and
// passwords) are stored protected: AES-256-GCM under a random key of the user's own, kept in the file
// "secrets.key" of the data folder (core::misc::dataLocation()) with mode 0600 and made on first use.
namespace core::settings {

// The stored form of a secret: "vzsecret1:" followed by the Base64 of nonce, cipher text and tag. An empty
// secret is stored as an empty value. Empty (and logged) when the key file cannot be made or read.
QByteArray protectSecret(QString const& secret);

// Whether stored bytes are in the protected form; values written by older stores (clear text, or whatever
// encoding the group used) are not, and the group reads them its own old way.
bool isProtectedSecret(QByteArray const& stored);

// The secret of a protected value; nothing when the value is damaged or was made under another key.
std::optional<QString> unprotectSecret(QByteArray const& stored);

// A secret as a settings value holds it, for groups whose older versions stored it as clear text: a protected value
// is unprotected (nothing when damaged or made under another key); a text, or bytes not in the protected form, are
// that clear text (bytes as UTF-8).
std::optional<QString> storedSecret(QVariant const& stored);

} // namespace core::settings
