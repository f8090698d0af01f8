#include "libcore/settings/settings.h"

#include "libcore/settings/general.h"
#include "libcore/settings/network.h"

namespace core::settings {

struct Settings::Groups
{
    // Built in this order and destroyed in the reverse one.
    General general;
    Network network;
};

Settings::Settings() : d(std::make_unique<Groups>()) {}

Settings::~Settings() = default;

General* Settings::general()
{
    return &d->general;
}

Network* Settings::network()
{
    return &d->network;
}

namespace {
Settings* g_settings = nullptr;
}

void initializeGlobalSettings()
{
    if (!g_settings) {
        // Published only once every group is built: a throwing group leaves no root behind.
        auto root = std::make_unique<Settings>();
        g_settings = root.release();
    }
}

Settings* globalSettings()
{
    initializeGlobalSettings();
    return g_settings;
}

void deinitializeGlobalSettings()
{
    delete g_settings;
    g_settings = nullptr;
}

} // namespace core::settings
