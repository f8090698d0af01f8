#pragma once

#include "libcore/data_storing/app_settings_object.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace core::api::json {

// The MD5 digest of the text's Latin-1 bytes as 32 lower-case hexadecimal digits: the form in which the
// remote-control server holds and compares access keys.
QString calculateMd5Hash(QString const& text);

} // namespace core::api::json

namespace core::settings {

// What the remote-control server starts with: the address and port to listen on, the hashed access key that
// clients must present, and whether the server is to run. Owned by the General group, which neither loads nor
// saves it, so an instance serves its defaults unless something binds it to a store object.
class Api : public core::AppSettingsObject
{
public:
    Api();
    ~Api() override;
    Api(Api const&) = delete;
    Api& operator=(Api const&) = delete;

    QString bindingAddress() const;
    void setBindingAddress(QString const& address);
    // Kept, like the stored value, to its low 32 bits.
    unsigned long port() const;
    void setPort(unsigned long port);
    QString hashedAccessKey() const;
    void setHashedAccessKey(QString const& hashedKey);
    bool isServerStarted() const;
    // The web pages (their Origin) whose scripts may open the server; none by default, since any page the user
    // visits could otherwise drive the program.
    QStringList allowedOrigins() const;
    void setAllowedOrigins(QStringList const& origins);
    // Takes the flag even when it equals the one held; writes it only when `persist` is true.
    void setServerStarted(bool started, bool persist);

    // The group has no place in the settings tree of its own: this links it under the application's node, the
    // first time, and loads it, so that a profile keeps whether the server runs and with what. Until then an
    // instance serves its defaults.
    void initFromStore();

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings
