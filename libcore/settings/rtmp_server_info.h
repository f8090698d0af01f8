#pragma once

#include "libcore/data_storing/app_settings_object.h"

#include <QMetaType>
#include <QString>

namespace core::media::rtmp {

// One custom RTMP server of the user, kept as one object of the settings tree. A copy keeps the store id, so a
// list of entries can be handed around and saved back over the same objects.
class ServerInfo : public core::AppSettingsObject
{
public:
    ServerInfo() = default;
    ServerInfo(QString uid, QString name, QString url, QString streamKey, bool isAccessRequired, QString login,
               QString password);
    ServerInfo(ServerInfo const&) = default;
    ServerInfo& operator=(ServerInfo const&) = default;
    ~ServerInfo() override;

    // The stream key and the password are read whether they were stored protected or the way older versions
    // stored them (the key as hexadecimal digits of its UTF-8 bytes, the password in the clear).
    void loadFromSettings() override;
    // With `full`, writes every field; the stream key and the password only in protected form.
    bool saveToSettings(bool full) override;

    // Entries are the same destination when their uids are, whatever the letter case; nothing else counts.
    bool operator==(ServerInfo const& other) const;
    bool operator!=(ServerInfo const& other) const { return !(*this == other); }
    // A total order for keys of ordered maps: uid, name, URL, stream key, login and password, one after the other,
    // each compared by UTF-16 code units with letter case significant; the access flag takes no part. Entries equal
    // under == may still be different keys here.
    bool operator<(ServerInfo const& other) const;

    QString uid;
    QString name;
    QString url;
    QString streamKey;
    bool isAccessRequired = false;
    QString login;
    QString password;
};

} // namespace core::media::rtmp

Q_DECLARE_METATYPE(core::media::rtmp::ServerInfo)
