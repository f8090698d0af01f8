#include "libcore/settings/settings.h"

#include "libcore/network/i_proxy_settings.h"
#include "libcore/settings/audio.h"
#include "libcore/settings/desktop.h"
#include "libcore/settings/detail/value_writes.h"
#include "libcore/settings/general.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/mobile_connect.h"
#include "libcore/settings/network.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/snapshots.h"
#include "libcore/settings/video.h"

namespace core::settings {

struct Settings::Impl
{
    // Members are built in this order and destroyed in the reverse one; when one throws, those already built are
    // destroyed again before the exception leaves.
    Audio audio;
    Desktop desktop;
    General general;
    MobileConnect mobileConnect;
    IPCamera ipcamera;
    Network network;
    Recordings recordings;
    Rtmp rtmp;
    Snapshots snapshots;
    Video video;
};

Settings::Settings() : d(std::make_unique<Impl>()) {}

Settings::~Settings() = default;

Audio* Settings::audio()
{
    return &d->audio;
}

Desktop* Settings::desktop()
{
    return &d->desktop;
}

General* Settings::general()
{
    return &d->general;
}

MobileConnect* Settings::mobileConnect()
{
    return &d->mobileConnect;
}

IPCamera* Settings::ipcamera()
{
    return &d->ipcamera;
}

Network* Settings::network()
{
    return &d->network;
}

Recordings* Settings::recordings()
{
    return &d->recordings;
}

Rtmp* Settings::rtmp()
{
    return &d->rtmp;
}

Snapshots* Settings::snapshots()
{
    return &d->snapshots;
}

Video* Settings::video()
{
    return &d->video;
}

namespace {

Settings* g_settings = nullptr;

// Asked by the libcurl helpers for every handle, so that they follow the root built after a reset as well.
core::network::IProxySettings const* globalProxySettings()
{
    return globalSettings()->network();
}

} // namespace

void initializeGlobalSettings()
{
    if (g_settings)
        return;
    detail::removeAbandonedNativeLocks();
    // Published only once every group is built.
    auto root = std::make_unique<Settings>();
    g_settings = root.release();
    core::network::setProxySettingsSource(&globalProxySettings);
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
