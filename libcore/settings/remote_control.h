#pragma once

#include "libcore/data_storing/app_settings_object.h"

#include <QString>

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
    // Takes the flag even when it equals the one held; writes it only when `persist` is true.
    void setServerStarted(bool started, bool persist);

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings
