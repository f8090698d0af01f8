#include "libcore/settings/detail/value_writes.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/helpers/string_conversions.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTextStream>

#include <memory>

namespace core::settings::detail {

namespace {

std::unique_ptr<QSettings> nativeSettings()
{
    auto const* features = core::feature::manager();
    return std::make_unique<QSettings>(core::misc::helpers::wtoq(features->companyNameSystem()),
                                       core::misc::helpers::wtoq(features->appNameSystem()));
}

void removeAbandonedLock(QString const& settingsFile)
{
    QString const path = settingsFile + QStringLiteral(".lock");
    if (!QFileInfo::exists(path))
        return;
    qint64 pid = 0;
    QString host;
    QString application;
    if (QLockFile(path).getLockInfo(&pid, &host, &application))
        return;
    if (QFile::remove(path))
        VZ_LOG(P7::Warning, vz::log::Channel::Settings)
            << "Removed the empty lock a killed run left beside " << settingsFile;
}

void logRefused(P7::SourceLocation const& where, QString const& key)
{
    VZ_LOG_AT(P7::Error, vz::log::Channel::Settings, where)
        << "The value \"" << key << "\" could not be stored; it keeps its old value";
}

} // namespace

void removeAbandonedNativeLocks()
{
    removeAbandonedLock(QSettings().fileName());
    if (core::feature::manager())
        removeAbandonedLock(nativeSettings()->fileName());
}

bool writeStoredValue(core::AppSettingsObject& object, QString const& key, QVariant const& value)
{
    if (object.setValue(key, value))
        return true;
    logRefused(VZ_HERE, key);
    return false;
}

bool writeNativeValue(QString const& prefix, QString const& key, QVariant const& value)
{
    auto s = nativeSettings();
    s->setValue(prefix + key, value);
    s->sync();
    if (s->status() == QSettings::NoError)
        return true;
    logRefused(VZ_HERE, prefix + key);
    return false;
}

QVariant readNativeValue(QString const& prefix, QString const& key, QVariant const& defaultValue)
{
    return nativeSettings()->value(prefix + key, defaultValue);
}

} // namespace core::settings::detail
