/*
 * Turns object identifiers into calls on one settings store shared by the whole process. The
 * instance operations check the identifier before they touch the store, so the -1 of a failed
 * lookup can be wrapped in a StorageObject and passed on: it ends in an empty result or a failure.
 */
#include "libcore/metrics/storage_object.h"

#include "libcore/data_storing/app_settings.h"
#include "libcore/data_storing/object_json.h"
#include "libcore/misc/storage_location.h"

#include <QFile>

namespace core::metrics {

data_storing::AppSettings& metricsStore()
{
    // The language runs this initialisation once, even when several threads make the first call
    // together.
    static data_storing::AppSettings store(misc::metricsPath(), vz::log::Channel::App);
    return store;
}

// Folds every negative identifier into -1; 0 stays valid, as it is the root.
StorageObject::StorageObject(int id) : m_id(id < 0 ? -1 : id) {}

QVariant StorageObject::getValue(QString const& name) const
{
    QVariant value;
    if (!isValid() || !metricsStore().getValue(m_id, name, value))
        return {};
    return value;
}

bool StorageObject::setValue(QString const& name, QVariant const& value)
{
    return isValid() && metricsStore().setValue(m_id, name, value);
}

int StorageObject::emplaceObjectOnArray(QString const& field)
{
    return isValid() ? metricsStore().createAndAppendObject(m_id, field) : -1;
}

int StorageObject::subObject(QStringList const& path)
{
    return isValid() ? data_storing::subobjectID(metricsStore(), m_id, path) : -1;
}

std::map<QString, QList<StorageObject>> StorageObject::subobjects() const
{
    std::map<QString, QList<StorageObject>> result;
    if (!isValid())
        return result;
    for (auto const& [field, ids] : metricsStore().getChildren(m_id)) {
        // Indexing creates the entry before the loop, so a field whose list is empty still appears
        // in the result.
        QList<StorageObject>& children = result[field];
        for (int const id : ids)
            children.append(StorageObject(id));
    }
    return result;
}

std::map<QString, QVariant> StorageObject::values() const
{
    return isValid() ? metricsStore().getValues(m_id) : std::map<QString, QVariant>{};
}

bool StorageObject::deleteFromStorage()
{
    // The root is the store itself, not an object that can go.
    if (m_id <= 0)
        return false;
    return metricsStore().deleteObjects({m_id});
}

StorageObject StorageObject::metricsObject()
{
    // If subObject() answers -1 the result is an invalid object, and applicationObject() built on
    // it is invalid too.
    return StorageObject(StorageObject(0).subObject({QStringLiteral("metrics")}));
}

StorageObject StorageObject::applicationObject()
{
    return StorageObject(metricsObject().subObject({QStringLiteral("application")}));
}

bool StorageObject::resetSettings()
{
    QString const path = misc::metricsPath();
    if (!QFile::exists(path))
        return true;
    if (QFile::remove(path))
        return true;
    return metricsStore().resetSettings();
}

} // namespace core::metrics
