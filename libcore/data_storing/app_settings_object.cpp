#include "libcore/data_storing/app_settings_object.h"

#include "libcore/data_storing/app_settings.h"
#include "libcore/data_storing/object_json.h"
#include "libcore/misc/storage_location.h"

#include <QFile>

namespace core {

data_storing::AppSettings& settingsStore()
{
    static data_storing::AppSettings store(misc::settingsPath(), QStringLiteral("App Settings"));
    return store;
}

AppSettingsObject::TransactionGuard::TransactionGuard() : open_(settingsStore().beginTransaction()) {}

AppSettingsObject::TransactionGuard::~TransactionGuard()
{
    if (open_)
        settingsStore().rollbackTransaction();
}

bool AppSettingsObject::TransactionGuard::commit()
{
    if (!open_)
        return false;
    open_ = !settingsStore().commitTransaction();
    return !open_;
}

bool AppSettingsObject::TransactionGuard::isOpen() const
{
    return open_;
}

AppSettingsObject::AppSettingsObject() = default;

AppSettingsObject::~AppSettingsObject() = default;

int AppSettingsObject::ID() const
{
    return id_;
}

void AppSettingsObject::setID(int id)
{
    id_ = id;
}

void AppSettingsObject::load(int id)
{
    id_ = id;
    loadFromSettings();
}

bool AppSettingsObject::save(bool full)
{
    if (!bindNew())
        return false;
    return saveToSettings(full);
}

void AppSettingsObject::initIntoSettings()
{
    bindNew();
}

void AppSettingsObject::initFromRoot(QString const& nodeName)
{
    initFromRootTree(QStringList{nodeName});
}

void AppSettingsObject::initFromRootTree(QStringList const& path)
{
    id_ = data_storing::subobjectID(settingsStore(), 0, path);
    loadFromSettings();
}

QVariant AppSettingsObject::getValue(QString const& name, QVariant const& defaultValue, bool* found) const
{
    QVariant value = defaultValue;
    bool const present = isBound() && settingsStore().getValue(id_, name, value);
    if (found)
        *found = present;
    return present ? value : defaultValue;
}

bool AppSettingsObject::setValue(QString const& name, QVariant const& value)
{
    return bindNew() && settingsStore().setValue(id_, name, value);
}

bool AppSettingsObject::deleteValue(QString const& name)
{
    // Unbound, the store finds nothing to delete under -1; no object is made for that.
    return settingsStore().deleteValue(id_, name);
}

int AppSettingsObject::getObjectID(QString const& field) const
{
    return isBound() ? settingsStore().getObjectIDAt(id_, field, 0) : -1;
}

bool AppSettingsObject::setObjectID(QString const& field, int id, bool deleting)
{
    return setObjectsID(field, QVector<int>{id}, deleting);
}

QVector<int> AppSettingsObject::getObjectsID(QString const& field) const
{
    return isBound() ? settingsStore().getObjectsID(id_, field) : QVector<int>();
}

bool AppSettingsObject::setObjectsID(QString const& field, QVector<int> const& ids, bool deleting)
{
    return bindNew() && settingsStore().setObjectsID(id_, field, ids, deleting);
}

std::map<QString, QVector<int>> AppSettingsObject::getChildrens() const
{
    return isBound() ? settingsStore().getChildren(id_) : std::map<QString, QVector<int>>();
}

QByteArray AppSettingsObject::exportObject() const
{
    return isBound() ? data_storing::exportAsJson(settingsStore(), id_) : QByteArray();
}

bool AppSettingsObject::importObject(QByteArray const& json)
{
    int const id = data_storing::importFromJson(settingsStore(), json);
    if (id == -1)
        return false;
    load(id);
    return true;
}

bool AppSettingsObject::deleteObjects(QVector<int> const& ids)
{
    return settingsStore().deleteObjects(ids);
}

bool AppSettingsObject::resetSettings()
{
    QString const path = misc::settingsPath();
    if (!QFile::exists(path))
        return true;
    if (QFile::remove(path))
        return true;
    return settingsStore().resetSettings();
}

bool AppSettingsObject::isBound() const
{
    return id_ >= 0;
}

bool AppSettingsObject::bindNew()
{
    if (!isBound())
        id_ = settingsStore().createObject();
    return isBound();
}

} // namespace core
