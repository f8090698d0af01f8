#include "libcore/settings/general.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/misc/helpers/string_conversions.h"

#include <QSettings>

namespace core::settings {

namespace {

QString const kPrefix = QStringLiteral("/core/settings/general/");
QString const kVersionNotification = QStringLiteral("version_notification");

// Every read and write opens the native settings afresh, so other processes' changes are seen.
std::unique_ptr<QSettings> nativeSettings()
{
    auto const* features = core::feature::manager();
    return std::make_unique<QSettings>(core::misc::helpers::wtoq(features->companyNameSystem()),
                                       core::misc::helpers::wtoq(features->appNameSystem()));
}

QVariant readValue(QString const& key, QVariant const& defaultValue)
{
    return nativeSettings()->value(kPrefix + key, defaultValue);
}

void writeValue(QString const& key, QVariant const& value)
{
    auto s = nativeSettings();
    s->setValue(kPrefix + key, value);
    s->sync();
}

} // namespace

struct General::Impl
{
    bool versionNotification = true;
};

General::General() : d(std::make_unique<Impl>())
{
    d->versionNotification = readValue(kVersionNotification, true).toBool();
}

General::~General() = default;

bool General::isNotificationAboutNewVersionEnabled() const
{
    return d->versionNotification;
}

void General::setNotificationAboutNewVersionEnabled(bool enabled)
{
    if (d->versionNotification == enabled)
        return;
    writeValue(kVersionNotification, enabled);
    d->versionNotification = enabled;
    emit notificationAboutNewVersionEnabledChanged();
}

} // namespace core::settings
