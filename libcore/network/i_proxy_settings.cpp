/*
 * Keeps one process-wide function pointer and calls it on every query, so no settings object is
 * cached.
 */
#include "libcore/network/i_proxy_settings.h"

#include <atomic>

namespace core::network {

namespace {
std::atomic<ProxySettingsSource> g_source{nullptr};
}

void setProxySettingsSource(ProxySettingsSource source)
{
    g_source.store(source);
}

IProxySettings const* currentProxySettings()
{
    // Loaded once, so the test and the call see the same pointer.
    ProxySettingsSource const source = g_source.load();
    return source ? source() : nullptr;
}

} // namespace core::network
