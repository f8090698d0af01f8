#pragma once

#include <functional>

class QNetworkProxy;
class QObject;
class QString;

namespace core::network {

// The user's outgoing proxy as the HTTP layer reads it: the request manager applies qtProxy() and follows its
// changes, the libcurl helpers build their proxy text from the single values each time they prepare a handle.
// The network settings group is the one implementation; the HTTP layer knows nothing else of the settings.
class IProxySettings
{
public:
    virtual ~IProxySettings() = default;

    virtual bool isProxyEnabled() const = 0;
    virtual QString address() const = 0;
    virtual unsigned int port() const = 0;
    virtual QString username() const = 0;
    virtual QString password() const = 0;
    // The proxy for Qt Network: an HTTP proxy with the values when the proxy is enabled and has an address,
    // otherwise the default proxy object.
    virtual QNetworkProxy qtProxy() const = 0;

    // Calls changed after any of the values above changed, on the thread that changed it, for as long as
    // receiver lives.
    virtual void connectChanges(QObject* receiver, std::function<void()> changed) const = 0;
};

// Where the libcurl helpers find the proxy settings. The source is asked again for every handle, so it may hand
// out another object after the settings were built anew; no source, or a null answer, means no proxy. Safe to
// set and read from any thread.
using ProxySettingsSource = IProxySettings const* (*)();
void setProxySettingsSource(ProxySettingsSource source);
// What the source answers now; null without a source.
IProxySettings const* currentProxySettings();

} // namespace core::network
