#include "core/core/core.h"
#include "core/facade/settings.h"
#include "libcore/misc/language/language.h"
#include "libcore/misc/shutdown.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/video/metal/render_engine.h"

namespace core::facade {

namespace {

core::settings::General* generalOf(core::Core& root)
{
    core::settings::Settings* const store = root.settings();
    return store ? store->general() : nullptr;
}

} // namespace

void Settings::connectGeneral()
{
    core::settings::General* const general = generalOf(m_root);
    connect(general, &core::settings::General::autoStartEnabledChanged, this, &Settings::autoStartEnabledChanged);
    connect(general, &core::settings::General::isRightToLeftTextEnabledChanged, this,
            &Settings::rightToLeftTextEnabledChanged);
    connect(general, &core::settings::General::notificationAboutNewVersionEnabledChanged, this,
            [this] { emit notificationAboutNewVersionEnabledChanged(isNotificationAboutNewVersionEnabled()); });
    connect(general, &core::settings::General::videoRenderTypeChanged, this, &Settings::storedRenderTypeChanged);
    connect(general, &core::settings::General::videoRenderingDeviceChanged, this,
            [this] { emit renderingDeviceChanged(renderingDevice()); });
}

QList<Settings::Language> Settings::languages() const
{
    QList<Language> list;
    for (core::misc::language::Type const type : core::misc::language::types())
        list.append({core::misc::language::typeToInt(type), core::misc::language::nativeName(type)});
    return list;
}

void Settings::setLanguage(int language)
{
    if (core::settings::General* const general = generalOf(m_root))
        general->setLanguage(core::misc::language::intToType(language));
}

bool Settings::isRightToLeftTextEnabled() const
{
    core::settings::General const* const general = generalOf(m_root);
    return general && general->isRightToLeftTextEnabled();
}

void Settings::setRightToLeftTextEnabled(bool enabled)
{
    if (core::settings::General* const general = generalOf(m_root))
        general->setIsRightToLeftTextEnabled(enabled);
}

bool Settings::isAutoStartEnabled() const
{
    core::settings::General const* const general = generalOf(m_root);
    return general && general->isAutoStartEnabled();
}

void Settings::setAutoStartEnabled(bool enabled)
{
    if (core::settings::General* const general = generalOf(m_root))
        general->setAutoStartEnabled(enabled);
}

bool Settings::isNotificationAboutNewVersionEnabled() const
{
    core::settings::General const* const general = generalOf(m_root);
    return general && general->isNotificationAboutNewVersionEnabled();
}

void Settings::setNotificationAboutNewVersionEnabled(bool enabled)
{
    if (core::settings::General* const general = generalOf(m_root))
        general->enableNotificationAboutNewVersion(enabled);
}

void Settings::setHtmlNotificationsEnabled(bool enabled)
{
    if (core::settings::General* const general = generalOf(m_root))
        general->enableHtmlNotifications(enabled);
}

bool Settings::isShowOverlayWhenHiddenEnabled() const
{
    core::settings::General const* const general = generalOf(m_root);
    return general && general->isShowOverlayWhenHiddenEnabled();
}

void Settings::setShowOverlayWhenHiddenEnabled(bool enabled)
{
    if (core::settings::General* const general = generalOf(m_root))
        general->setShowOverlayWhenHiddenEnabled(enabled);
}

bool Settings::isAsynchronousTransmission() const
{
    core::settings::General const* const general = generalOf(m_root);
    return general && general->isAsynchronous();
}

void Settings::setAsynchronousTransmission(bool enabled)
{
    if (core::settings::General* const general = generalOf(m_root))
        general->setAsynchronous(enabled);
}

bool Settings::isForceDriverOutputResolution() const
{
    core::settings::General const* const general = generalOf(m_root);
    return general && general->isForceDriverOutputResolution();
}

void Settings::setForceDriverOutputResolution(bool enabled)
{
    if (core::settings::General* const general = generalOf(m_root))
        general->setForceDriverOutputResolution(enabled);
}

int Settings::gpuBuffersCount() const
{
    core::settings::General const* const general = generalOf(m_root);
    return general ? general->gpuBuffersCount() : 0;
}

void Settings::setGpuBuffersCount(int count)
{
    core::settings::General* const general = generalOf(m_root);
    // The group signals even a count it already holds; the page's choice stores only what changes.
    if (general && general->gpuBuffersCount() != count)
        general->setGpuBuffersCount(count);
}

core::video::RenderType Settings::storedRenderType() const
{
    core::settings::General const* const general = generalOf(m_root);
    return general ? general->videoRenderType() : core::video::RenderType::Automatic;
}

void Settings::setStoredRenderType(core::video::RenderType type)
{
    if (core::settings::General* const general = generalOf(m_root))
        general->setVideoRenderType(type);
}

QString Settings::renderingDevice() const
{
    core::settings::General const* const general = generalOf(m_root);
    return general ? general->videoRenderingDevice() : QString();
}

void Settings::setRenderingDevice(QString const& device)
{
    if (core::settings::General* const general = generalOf(m_root))
        general->setVideoRenderingDevice(device);
}

QList<Settings::RenderDevice> Settings::renderDevices() const
{
    if (m_renderDevices)
        return *m_renderDevices;
    QList<RenderDevice> list;
    for (core::video::metal::RenderDevice const& device : core::video::metal::renderDeviceList())
        if (!device.name.isEmpty())
            list.append({device.name, device.isDefault, device.isRemovable});
    m_renderDevices = list;
    return list;
}

void Settings::restartProgram()
{
    core::misc::shutdownVezmora(core::misc::ShutdownCode::Restart);
}

} // namespace core::facade
